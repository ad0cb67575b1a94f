// The gameplay library's scene utilities.
#include "tests/support/LevelFixture.h"

#include "level/SceneHelper.h"

using GVGameplay::SceneHelper;
using TestSupport::LevelFixture;

// Drives the static scene calls against the fixture's world and checks both what each call returns
// and which scenes the world holds afterwards. Accepted requests take effect only as the world is
// stepped, so every check on a scene's presence comes after a Step.
class SceneHelperTest : public LevelFixture {};

TEST_F(SceneHelperTest, LoadsOnlyKnownScenesAndUnloadsOnlyLoadedOnes) {
    // Opened ahead of the first call so that the refused requests are covered as well: a refusal
    // returns false and must not log an error.
    Engine::LogCapture log;
    EXPECT_TRUE(SceneHelper::IsSceneValid("NoChunk"));
    EXPECT_FALSE(SceneHelper::IsSceneValid("../NoChunk"));
    EXPECT_FALSE(SceneHelper::LoadSceneByName("Missing", Engine::LoadSceneMode::Additive));
    EXPECT_FALSE(World().HasPendingSceneOperations());
    EXPECT_FALSE(SceneHelper::UnloadScene("NoChunk"));

    EXPECT_TRUE(SceneHelper::LoadSceneByName("NoChunk", Engine::LoadSceneMode::Additive));
    Step();
    ASSERT_NE(World().FindScene("NoChunk"), nullptr);
    EXPECT_TRUE(SceneHelper::UnloadScene("NoChunk"));
    Step(2);
    EXPECT_EQ(World().FindScene("NoChunk"), nullptr);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0);
}

TEST_F(SceneHelperTest, SingleLoadReplacesAndReloadLoadsTheActiveSceneAgain) {
    SceneHelper::LoadSceneByName("NoChunk", Engine::LoadSceneMode::Additive);
    SceneHelper::LoadSceneByName("EndSix", Engine::LoadSceneMode::Single);
    Step();
    EXPECT_EQ(World().FindScene("NoChunk"), nullptr);
    ASSERT_EQ(World().ActiveScene().Name(), "EndSix");
    // Refers to the object of the first load. The reload destroys it, so this reference then
    // compares equal to null, while a lookup by the same name finds its replacement.
    Engine::Ref<Engine::GameObject> before = World().FindObject("EndSix");
    ASSERT_NE(before, nullptr);
    SceneHelper::ReloadScene();
    Step();
    EXPECT_EQ(before, nullptr);
    EXPECT_NE(World().FindObject("EndSix"), nullptr);
    EXPECT_EQ(World().ActiveScene().Name(), "EndSix");
}
