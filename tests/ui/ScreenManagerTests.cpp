// The screen stack: push, replace, replace at a level, pop, drawing order, deferred destruction, and
// the refusals that leave the stack unchanged.
#include "tests/support/ScreenFixture.h"

#include "ui/GameOverScreen.h"
#include "ui/GameScreenManager.h"
#include "ui/Screen.h"
#include "ui/StartScreen.h"

#include <stdexcept>

namespace ScreenTest {

using namespace TestSupport;
namespace {

// Checks what the screen manager's calls do to the stack, to the drawing order under the canvas
// and to the screens they remove. Two orders are kept apart: the stack decides which screen is
// current, while the place among the canvas's children decides what is drawn on top. A removed
// screen is switched off at once but destroyed only at the end of the frame, so tests call Step
// before they expect it to be gone. Refused calls must leave both the stack and the canvas as they
// were.
const std::string A = "Prefabs/Test/ScreenA";
const std::string B = "Prefabs/Test/ScreenB";
const std::string C = "Prefabs/Test/ScreenC";

class ScreenStackTest : public UiFixture {
protected:
    // Bottom screen first, current screen last. Plain pointers let a test compare the whole stack
    // with a list of the screens it pushed.
    std::vector<UI::Screen*> Stack() {
        std::vector<UI::Screen*> out;
        for (const auto& s : Screens().GetScreenStack())
            out.push_back(s.Get());
        return out;
    }
    // Hidden screens and those still waiting for their destruction count as well, so a test that
    // expects removed screens to be gone has to step first.
    size_t CanvasChildren() const { return m_canvas->Owner().ChildCount(); }
};

TEST_F(ScreenStackTest, PushOntoAnEmptyStackShowsTheOnlyScreenUnderTheCanvas) {
    EXPECT_EQ(Screens().GetCurrentScreen(), nullptr);
    UI::Screen* a = Screens().PushScreen(A, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Screens().GetScreenStackCount(), 1);
    EXPECT_EQ(Screens().GetCurrentScreen(), a);
    EXPECT_TRUE(a->Owner().ActiveInHierarchy());
    EXPECT_EQ(a->Owner().Parent(), &m_canvas->Owner());
    EXPECT_EQ(a->Owner().Name(), "ScreenA (copy)");
}

TEST_F(ScreenStackTest, PushCoversTheTopWhichStaysOnTheStackDeactivated) {
    UI::Screen* a = Screens().PushScreen(A, false);
    UI::Screen* b = Screens().PushScreen(B, false);
    EXPECT_EQ(Stack(), (std::vector<UI::Screen*>{a, b}));
    EXPECT_EQ(Screens().GetCurrentScreen(), b);
    EXPECT_TRUE(b->Owner().ActiveSelf());
    EXPECT_FALSE(a->Owner().ActiveSelf());
    // Drawn over A: the later child.
    EXPECT_LT(a->Owner().SiblingIndex(), b->Owner().SiblingIndex());
    Step();
    EXPECT_TRUE(a->IsAlive()) << "a covered screen is not destroyed";
}

TEST_F(ScreenStackTest, PushBehindTakesTheCoveredScreensDrawingPlace) {
    UI::Screen* a = Screens().PushScreen(A, false);
    // True puts the new screen behind the old one in drawing order only. B takes index 0 from A,
    // which moves to 1, yet B is on top of the stack and is the current screen.
    UI::Screen* b = Screens().PushScreen(B, true);
    EXPECT_EQ(Screens().GetCurrentScreen(), b);
    EXPECT_EQ(b->Owner().SiblingIndex(), 0u);
    EXPECT_EQ(a->Owner().SiblingIndex(), 1u) << "A is drawn over B";
    EXPECT_FALSE(a->Owner().ActiveSelf()) << "the swap still hides A";
}

TEST_F(ScreenStackTest, ReplaceDestroysTheOldTopAtTheEndOfTheFrame) {
    UI::Screen* a = Screens().PushScreen(A, false);
    // The reference turns null when the screen is destroyed. The plain pointer does not, so it
    // must not be used after the Step below.
    Engine::Ref<UI::Screen> aRef(a);
    UI::Screen* b = Screens().ReplaceScreen(B, false);
    EXPECT_EQ(Stack(), (std::vector<UI::Screen*>{b}));
    EXPECT_FALSE(a->Owner().ActiveSelf()) << "deactivated at once";
    EXPECT_NE(aRef.Get(), nullptr) << "destroyed only at the end of the frame";
    Step();
    EXPECT_EQ(aRef.Get(), nullptr);
    EXPECT_EQ(CanvasChildren(), 1u);
}

TEST_F(ScreenStackTest, ReplaceBehindTakesTheReplacedScreensPlace) {
    Screens().PushScreen(A, false);
    UI::Screen* b = Screens().PushScreen(B, false);
    UI::Screen* c = Screens().ReplaceScreen(C, true);
    // Before the call A is at 0 and B at 1. C takes 1 and moves B to 2, where B is still a child
    // because its destruction waits for the end of the frame.
    EXPECT_EQ(c->Owner().SiblingIndex(), 1u);
    EXPECT_EQ(b->Owner().SiblingIndex(), 2u);
}

TEST_F(ScreenStackTest, ReplaceAtStackLevelRemovesTheScreensAboveIt) {
    UI::Screen* a = Screens().PushScreen(A, false);
    UI::Screen* b = Screens().PushScreen(B, false);
    Engine::Ref<UI::Screen> bRef(b);
    // Levels count from 0 at the bottom, so level 1 is B itself: it is removed along with whatever
    // lies above, and C takes its place. This overload takes a template that is already loaded
    // instead of a path.
    UI::Screen* c = Screens().ReplaceScreenAtStackLevel(*Screens().GetScreenModel(C), 1);
    EXPECT_EQ(Stack(), (std::vector<UI::Screen*>{a, c}));
    EXPECT_FALSE(b->Owner().ActiveSelf()) << "deactivated before its destruction";
    EXPECT_FALSE(a->Owner().ActiveSelf()) << "A stays covered";
    Step();
    EXPECT_EQ(bRef.Get(), nullptr);
    EXPECT_TRUE(a->IsAlive());
}

TEST_F(ScreenStackTest, ReplaceAllScreensLeavesOnlyTheNewOne) {
    std::vector<Engine::Ref<UI::Screen>> old;
    // A is pushed twice on purpose: the same template may be on the stack more than once, with a
    // separate copy for each push.
    for (const std::string& path : {A, B, A})
        old.emplace_back(Screens().PushScreen(path, false));
    UI::Screen* c = Screens().ReplaceAllScreens(C);
    EXPECT_EQ(Stack(), (std::vector<UI::Screen*>{c}));
    Step();
    for (const auto& s : old)
        EXPECT_EQ(s.Get(), nullptr);
    EXPECT_EQ(CanvasChildren(), 1u);
    EXPECT_TRUE(c->Owner().ActiveSelf());
}

TEST_F(ScreenStackTest, ANegativeStackLevelRemovesEveryScreen) {
    Screens().PushScreen(A, false);
    Screens().PushScreen(B, false);
    // A level below 0 has the same effect as 0: both screens go and C is left alone on the stack.
    Screens().ReplaceScreenAtStackLevel(C, -3);
    ASSERT_EQ(Screens().GetScreenStackCount(), 1);
    EXPECT_EQ(Screens().GetCurrentScreen()->Owner().Name(), "ScreenC (copy)");
}

TEST_F(ScreenStackTest, PopDestroysTheTopAndLeavesTheUncoveredScreenHidden) {
    UI::Screen* a = Screens().PushScreen(A, false);
    Engine::Ref<UI::Screen> bRef(Screens().PushScreen(B, false));
    Screens().PopScreen();
    EXPECT_EQ(Stack(), (std::vector<UI::Screen*>{a}));
    EXPECT_FALSE(a->Owner().ActiveSelf()) << "a pop does not show the screen again";
    Step();
    EXPECT_EQ(bRef.Get(), nullptr);
}

TEST_F(ScreenStackTest, BackAndBackgroundActionsPopTheTopScreen) {
    Screens().PushScreen(A, false);
    UI::Screen* b = Screens().PushScreen(B, false);
    // The handler is called by name, so renaming it would show up here and not when compiling.
    // Both handlers take the stack from two screens back to one.
    EXPECT_TRUE(Engine::InvokeMethod(*b, "OnBackPressed"));
    EXPECT_EQ(Screens().GetScreenStackCount(), 1);
    UI::Screen* c = Screens().PushScreen(C, false);
    EXPECT_TRUE(Engine::InvokeMethod(*c, "OnBlackClicked"));
    EXPECT_EQ(Screens().GetScreenStackCount(), 1);
}

TEST_F(ScreenStackTest, ReplacingOnAnEmptyStackOrPoppingTheLastScreenLogsAndChangesNothing) {
    Engine::LogCapture log;
    // Replacing needs a screen to replace. On an empty stack these calls return null or do nothing
    // instead of throwing, and the four refused calls log one error each.
    EXPECT_EQ(Screens().ReplaceScreen(A, false), nullptr);
    EXPECT_EQ(Screens().ReplaceAllScreens(A), nullptr);
    Screens().ReplaceScreenAtStackLevel(A, 1);
    Screens().PopScreen();
    EXPECT_EQ(log.Count(Engine::LogType::Error), 4);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "the screen stack is empty"));
    EXPECT_EQ(Screens().GetScreenStackCount(), 0);
    EXPECT_EQ(CanvasChildren(), 0u) << "no screen was created";

    // Cleared so that the next check can only be met by the message of the pop that follows.
    log.Clear();
    UI::Screen* a = Screens().PushScreen(A, false);
    Screens().PopScreen();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "must keep one"));
    EXPECT_EQ(Stack(), (std::vector<UI::Screen*>{a}));
    EXPECT_TRUE(a->Owner().ActiveSelf());
    // Destruction is deferred, so only a further frame shows that the refused pop did not mark the
    // screen for it.
    Step();
    EXPECT_TRUE(a->IsAlive());
}

TEST_F(ScreenStackTest, APathThatIsNotAScreenTemplateFailsBeforeAnythingChanges) {
    UI::Screen* a = Screens().PushScreen(A, false);
    // The third path names ScreenA again but goes through "..", and is refused like the other two.
    for (const std::string& path :
         {std::string("Prefabs/Test/Missing"), std::string("Prefabs/Test/NotAScreen"),
          std::string("../resources/Prefabs/Test/ScreenA")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(Screens().PushScreen(path, false), std::invalid_argument);
        EXPECT_THROW(Screens().ReplaceScreen(path, false), std::invalid_argument);
        EXPECT_THROW(Screens().ReplaceAllScreens(path), std::invalid_argument);
        EXPECT_THROW(Screens().ReplaceScreenAtStackLevel(path, 0), std::invalid_argument);
    }
    // The path is checked before the old screen is hidden or a copy made, so after twelve failed
    // calls A is still active and the canvas's only child.
    EXPECT_EQ(Stack(), (std::vector<UI::Screen*>{a}));
    EXPECT_TRUE(a->Owner().ActiveSelf());
    EXPECT_EQ(CanvasChildren(), 1u);
}

TEST_F(ScreenStackTest, CreatingAScreenWithoutARootCanvasFails) {
    // Taken straight from Instance, because Screens() would hand over the canvas whose absence is
    // tested here.
    UI::ScreenManager* manager = UI::ScreenManager::Instance();
    EXPECT_EQ(manager->GetCanvas(), nullptr);
    EXPECT_THROW(manager->PushScreen(A, false), std::logic_error);
    EXPECT_EQ(manager->GetScreenStackCount(), 0);
    EXPECT_THROW(manager->GetCanvasRefResolution(), std::logic_error);
    EXPECT_THROW(manager->GetCanvasResolution(), std::logic_error);
}

TEST_F(ScreenStackTest, CanvasResolutionsComeFromTheRootCanvasAndItsScaler) {
    // Set by the test itself, so the value read back below must come from this scaler.
    m_scaler->SetReferenceResolution({720, 1280});
    EXPECT_EQ(Screens().GetCanvas(), m_canvas);
    EXPECT_EQ(Screens().GetCanvasRefResolution(), (Engine::Vec2{720, 1280}));
    EXPECT_EQ(Screens().GetCanvasResolution(), m_canvas->Size());
}

TEST_F(ScreenStackTest, TheGameTableNamesEveryScreenTemplateExactly) {
    using Id = GameScreenManager::ScreenID;
    const std::vector<std::pair<Id, std::string>> table = {
        {Id::NONE, "NONE"},
        {Id::START_SCREEN, "Prefabs/Screens/StartScreen"},
        {Id::GAMEPLAY_SCREEN, "Prefabs/Screens/GameScreen"},
        {Id::LEVEL_COMPLETE, "Prefabs/Screens/LevelCompleteScreen"},
        {Id::GAME_OVER, "Prefabs/Screens/GameOverScreenn"},
        {Id::LEVEL_SELECT, "Prefabs/Screens/LevelSelectScreen"},
        {Id::PAUSE, "Prefabs/Screens/PauseScreen"},
        {Id::SETTINGS, "Prefabs/Screens/SettingsScreen"},
        {Id::ABOUT, "Prefabs/Screens/AboutScreen"},
    };
    for (const auto& [id, path] : table)
        EXPECT_EQ(GameScreenManager::GetScreenName(id), path);
    // The table above has nine entries, so 9 is just past its end and -1 just before its start.
    // Both must throw rather than read outside the table.
    EXPECT_THROW(GameScreenManager::GetScreenName(static_cast<Id>(9)), std::out_of_range);
    EXPECT_THROW(GameScreenManager::GetScreenName(static_cast<Id>(-1)), std::out_of_range);
}

TEST_F(ScreenStackTest, TheGameOverScreenGoesBackToTheStartScreen) {
    // Called only for its side effect: it gives the manager the root canvas, without which the
    // push below would throw.
    Screens();
    UI::Screen* over = GameScreenManager::PushScreen(GameScreenManager::ScreenID::GAME_OVER, false);
    ASSERT_NE(dynamic_cast<GameOverScreen*>(over), nullptr);
    // The start screen replaces this one instead of covering it, hence the count of 1 below.
    EXPECT_TRUE(Engine::InvokeMethod(*over, "ResetGame"));
    auto* start = dynamic_cast<StartScreen*>(Screens().GetCurrentScreen());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetScreenID(), UI::ScreenID::START_SCREEN);
    EXPECT_EQ(Screens().GetScreenStackCount(), 1);
    Engine::LogCapture log;
    GameScreenManager::PopScreen(); // the last screen stays
    EXPECT_EQ(Screens().GetScreenStackCount(), 1);
}

} // namespace
} // namespace ScreenTest
