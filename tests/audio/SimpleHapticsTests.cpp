// The haptics facade: the saved switch, the once-only support check and the fireworks burst.
#include "audio/SimpleHaptics.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

using GVGameplay::SimpleHaptics;

namespace {

class SimpleHapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::StaticResets::ResetAll();
        Engine::Prefs::Install(store.get());
    }
    void TearDown() override {
        Engine::Prefs::Install(nullptr);
        Engine::StaticResets::ResetAll();
    }
    std::unique_ptr<Engine::PrefsStore> store = Engine::PrefsStore::InMemory();
};

TEST_F(SimpleHapticsTest, OnThisPlatformEnabledIsFalseButTheSwitchIsStillSaved) {
    Engine::Prefs::SetInt("HAPTICS", 1);
    EXPECT_FALSE(SimpleHaptics::Enabled());
    SimpleHaptics::Enabled(true);
    EXPECT_EQ(Engine::Prefs::GetInt("HAPTICS", -1), 1);
    EXPECT_FALSE(SimpleHaptics::Enabled());
    SimpleHaptics::Enabled(false);
    EXPECT_EQ(Engine::Prefs::GetInt("HAPTICS", -1), 0);
    EXPECT_FALSE(SimpleHaptics::DeviceSupportsHaptic());
}

// The switch as read from "HAPTICS" on a device that supports haptics.
TEST_F(SimpleHapticsTest, TheSavedSwitchIsOnOnlyForOne) {
    struct Case {
        std::optional<int> saved;
        bool enabled;
    };
    for (const Case c : {Case{std::nullopt, true}, Case{1, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "missing");
        Engine::StaticResets::ResetAll();
        SimpleHaptics::SetDeviceSupportForTests([] { return true; });
        Engine::Prefs::DeleteAll();
        if (c.saved)
            Engine::Prefs::SetInt("HAPTICS", *c.saved);
        EXPECT_EQ(SimpleHaptics::Enabled(), c.enabled);
    }
}

TEST_F(SimpleHapticsTest, TheSwitchIsReadOnceAndTheSupportCheckRunsOnce) {
    bool answer = false;
    SimpleHaptics::SetDeviceSupportForTests([&] { return answer; });
    EXPECT_FALSE(SimpleHaptics::Enabled());
    answer = true; // a later "yes" is never asked for: the first "no" is final for the run
    SimpleHaptics::SupportCheck();
    EXPECT_FALSE(SimpleHaptics::Enabled());
    EXPECT_EQ(SimpleHaptics::SupportQueries(), 1);

    // The preference is read at the first read only; later writes of the store directly are not seen.
    Engine::StaticResets::ResetAll();
    SimpleHaptics::SetDeviceSupportForTests([] { return true; });
    SimpleHaptics::Enabled(false); // written before any read: the first read loads the same value
    EXPECT_FALSE(SimpleHaptics::Enabled());
    Engine::Prefs::SetInt("HAPTICS", 1);
    EXPECT_FALSE(SimpleHaptics::Enabled());
    SimpleHaptics::Enabled(true);
    EXPECT_TRUE(SimpleHaptics::Enabled());
    EXPECT_EQ(SimpleHaptics::SupportQueries(), 1);
}

class Runner : public Engine::Component {};

TEST_F(SimpleHapticsTest, FireworksWaitARandomShareOfTheGapAfterEachFeedback) {
    // The same draws as the routine's own generator give the expected total wait.
    Engine::Rng draws(SimpleHaptics::FIREWORKS_SEED);
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        const double wait = 0.2 * draws.Value01();
        EXPECT_GE(wait, 0.0);
        EXPECT_LT(wait, 0.2);
        total += wait;
    }
    Engine::World world;
    auto* runner = world.CreateObject("Runner")->AddComponent<Runner>();
    auto handle = runner->StartRoutine(SimpleHaptics::PlayFireworksHaptics(3, 0.2f));
    int frames = 0;
    while (handle.IsRunning() && frames < 1000) {
        world.Step(0.001);
        ++frames;
    }
    EXPECT_FALSE(handle.IsRunning());
    // Each wait resumes in the first frame at which it has passed, so a frame of slack per wait.
    EXPECT_NEAR(world.Time(), total, 3 * 0.001 + 1e-6);

    EXPECT_FALSE(runner->StartRoutine(SimpleHaptics::PlayFireworksHaptics(0, 0.2f)).IsRunning());
    EXPECT_FALSE(runner->StartRoutine(SimpleHaptics::PlayFireworksHaptics(-2, 0.2f)).IsRunning());
}

TEST_F(SimpleHapticsTest, TypesKeepTheirValuesAndTriggersAreHarmless) {
    EXPECT_EQ(static_cast<int>(SimpleHaptics::Type::SELECTION), 0);
    EXPECT_EQ(static_cast<int>(SimpleHaptics::Type::HEAVU), 3);
    EXPECT_EQ(static_cast<int>(SimpleHaptics::Type::BURST), 8);
    SimpleHaptics::Trigger(SimpleHaptics::Type::HEAVU);
    GVGameplay::HapticFeedback feedback(7);
    EXPECT_EQ(feedback.Id(), 7);
    feedback.Trigger();
}

} // namespace
