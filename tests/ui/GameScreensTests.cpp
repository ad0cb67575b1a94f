// The game's screens: the level label, the tutorial prompts and their timing, the start screen's exit
// into play, and the level-complete screen's way to the next level, with the real game flow controller.
#include "engine/assets/Json.h"
#include "tests/support/ScreenFixture.h"

#include "puzzle/PlayerRotator.h"
#include "ui/GameScreen.h"
#include "ui/GameScreenManager.h"
#include "ui/LevelCompleteScreen.h"
#include "ui/StartScreen.h"

#include "engine/ui/Text.h"

namespace ScreenTest {

using namespace TestSupport;
namespace {

// A rotation puzzle that only answers its tutorial flag: it never turns, so the tests need no body.
class StillRotator : public PlayerRotator {
public:
    // Empty overrides keep the base puzzle's start and update code from running.
    void OnStart() override {}
    void OnUpdate() override {}
    // Passing on the base's fields lets a scene document set m_alignedEulers and m_tutorialLevel
    // on this type.
    static void Describe(Engine::Fields<StillRotator>& f) { f.Base<PlayerRotator>(); }
};

// Counts how often an event fires, as a plain subscriber outside the world.
struct EventCounter {
    int count = 0;
    void On() { ++count; }
};

// Throws instead of returning null, so that a broken fixture ends the test with a clear reason.
Engine::Animator& AnimatorOf(const UI::Screen& screen) {
    auto* animator = screen.Owner().GetComponent<Engine::Animator>();
    if (!animator)
        throw std::logic_error("the screen fixture has no animator");
    return *animator;
}

// Reads the first Text found under the screen. The placeholder turns a missing label into a
// readable mismatch instead of a null access.
std::string LevelTextOf(const UI::Screen& screen) {
    const auto* text = screen.Owner().GetComponentInChildren<Engine::Text>();
    return text ? text->GetText() : "<no text>";
}

// ---- The in-game screen on its own: the game flow controller only answers the level number ----

class TutorialTest : public UiFixture {
protected:
    // The component type is registered after the base has set up the world and before any test
    // adds a StillRotator.
    void SetUp() override {
        UiFixture::SetUp();
        Engine::TypeRegistry::Global().RegisterComponent<StillRotator>("Test.StillRotator");
        World().CreateObject("Game")->AddComponent<GameManager>();
        GameManager::Instance()->SetEnabled(false); // registered, never started: level number -1
    }
    // Puts a puzzle with the given tutorial flag into the world, pushes the in-game screen and
    // steps one frame. GameStarted is left to the test, which can then prepare input or a log
    // capture first.
    GameScreen& Start(bool tutorialLevel) {
        auto* rotator = World().CreateObject("Level")->AddComponent<StillRotator>();
        rotator->m_tutorialLevel = tutorialLevel;
        auto* screen = dynamic_cast<GameScreen*>(Screens().PushScreen("Prefabs/Screens/GameScreen", false));
        if (!screen)
            throw std::logic_error("the in-game screen template has no GameScreen");
        Step();
        return *screen;
    }
    Engine::InputState& Input() { return Engine::Input::State(); }
};

// Brackets the four-second delay: at 3.9 seconds only "idle" has been seen, and 0.2 seconds later,
// at 4.1, the prompt is up. The label reads "Level 0" because the controller's level number is -1
// and the label counts from one.
TEST_F(TutorialTest, WithoutATouchTheFourDirectionPromptShowsAfterFourSecondsThenStopOnTouch) {
    GameScreen& screen = Start(false);
    std::vector<std::string> seen;
    GameplayEvents::SendGameStartedEvent();
    StepRecording(3.9, AnimatorOf(screen), seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"idle"}));
    StepRecording(0.2, AnimatorOf(screen), seen);
    EXPECT_EQ(seen.back(), "tut_4_directions");
    Input().SetButton(true);
    StepRecording(0.1, AnimatorOf(screen), seen);
    EXPECT_EQ(seen.back(), "tut_stop");
    EXPECT_EQ(LevelTextOf(screen), "Level 0") << "the controller has loaded no level yet";
}

TEST_F(TutorialTest, ATouchAfterTwoSecondsShowsStopAndTheDelayedPromptNever) {
    GameScreen& screen = Start(false);
    std::vector<std::string> seen;
    GameplayEvents::SendGameStartedEvent();
    EXPECT_TRUE(screen.m_tutorialDelayRoutine.IsRunning());
    StepRecording(2.0, AnimatorOf(screen), seen);
    Input().BeginTouch(0, {100, 100});
    StepRecording(0.1, AnimatorOf(screen), seen);
    EXPECT_EQ(seen.back(), "tut_stop");
    EXPECT_FALSE(screen.m_tutorialDelayRoutine.IsRunning());
    Input().EndTouch(0);
    StepRecording(4.0, AnimatorOf(screen), seen);
    EXPECT_FALSE(Saw(seen, "tut_4_directions"));
}

// The extra frame before GameStarted makes the button one that is held, not one newly pressed. Two
// frames of play are enough for the prompt to change to "tut_stop", and the 5 seconds after that
// run past the four-second mark.
TEST_F(TutorialTest, APointerAlreadyDownStopsTheDelayedPromptAtTheFirstCheck) {
    GameScreen& screen = Start(false);
    Input().SetButton(true);
    Step(); // latched: held when play starts
    std::vector<std::string> seen;
    GameplayEvents::SendGameStartedEvent();
    StepRecording(2.0 / 60, AnimatorOf(screen), seen);
    EXPECT_EQ(seen.back(), "tut_stop");
    EXPECT_FALSE(screen.m_tutorialDelayRoutine.IsRunning());
    StepRecording(5.0, AnimatorOf(screen), seen);
    EXPECT_FALSE(Saw(seen, "tut_4_directions"));
}

// The level number is -1 here, so the tutorial flag is set but neither of the first two levels'
// prompts applies. The button stays down for 5 seconds and the record must still hold the single
// entry "idle".
TEST_F(TutorialTest, ATutorialLevelOtherThanTheFirstTwoShowsNothing) {
    GameScreen& screen = Start(true);
    Engine::LogCapture log;
    std::vector<std::string> seen;
    GameplayEvents::SendGameStartedEvent();
    EXPECT_EQ(log.Count(Engine::LogType::Message), 0) << "nothing stray on the console";
    EXPECT_FALSE(screen.m_tutorialDelayRoutine.IsRunning());
    Input().SetButton(true);
    StepRecording(5.0, AnimatorOf(screen), seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"idle"}));
}

// Pushes the screen without calling Start, so that no rotator exists in the world. The capture
// begins just before GameStarted and the error must come from that event.
TEST_F(TutorialTest, ALevelWithoutARotationPuzzleLogsAndShowsNothing) {
    auto* screen = dynamic_cast<GameScreen*>(Screens().PushScreen("Prefabs/Screens/GameScreen", false));
    ASSERT_NE(screen, nullptr);
    Step();
    Engine::LogCapture log;
    GameplayEvents::SendGameStartedEvent();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "no PlayerRotator"));
    EXPECT_FALSE(screen->m_tutorialDelayRoutine.IsRunning());
}

// The count is taken while the screen is subscribed and again a frame after its replacement. It
// must fall by exactly one, which shows that the old screen let go and that the new one did not
// subscribe.
TEST_F(TutorialTest, AReplacedInGameScreenNoLongerListens) {
    Start(false);
    const size_t listeners = GameplayEvents::GameStarted.Count();
    Screens().ReplaceScreen("Prefabs/Test/ScreenA", false);
    Step();
    EXPECT_EQ(GameplayEvents::GameStarted.Count(), listeners - 1);
}

// ---- The screens with a booted game flow controller over a one-route fixture level ----

Engine::Json LevelScene(bool tutorialLevel) {
    // The chunk ends at x = 2 and its only route has one point at x = 1. Test.StillRotator must be
    // registered before this scene is loaded.
    Engine::Json doc = Engine::Json::parse(R"({"objects": [
        {"id": 1, "name": "Chunk", "components": [{"type": "GVGameplay.Chunk", "fields": {"m_endPoint": [2, 0, 0]}}]},
        {"id": 2, "name": "Rotator", "parent": 1, "components": [{"type": "Test.StillRotator",
            "fields": {"m_alignedEulers": [[0, 90, 0]]}}]},
        {"id": 3, "name": "Routes", "parent": 1, "components": [{"type": "PathRoutes"}]},
        {"id": 4, "name": "Route", "parent": 3, "components": [{"type": "PathRoute"}]},
        {"id": 5, "name": "Point", "parent": 4, "position": [1, 0, 0], "components": [{"type": "PathPoint"}]}
    ]})");
    // Index 1 is the Rotator object and its component 0 the StillRotator, so the order of the
    // objects above matters.
    doc["objects"][1]["components"][0]["fields"]["m_tutorialLevel"] = tutorialLevel;
    return doc;
}

// Runs the real controller from a stored level number to the start screen and on into play. Two
// counters listen to GameStarted and LevelLoaded, so a test can tell when play begins and how many
// levels were loaded.
class GameFlowTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Engine::TypeRegistry::Global().RegisterComponent<StillRotator>("Test.StillRotator");
        // Some tests run SetUp again on the same fixture object, so the counts of the previous
        // round have to be cleared by hand.
        m_started.count = 0;
        m_loaded.count = 0;
        // Subscribed after the base SetUp, because that resets the process-wide state.
        GameplayEvents::GameStarted.Subscribe(&m_started, &EventCounter::On);
        GameplayEvents::LevelLoaded.Subscribe(&m_loaded, &EventCounter::On);
    }
    // Boots the game with `storedLevel` in the preference store; the first two levels are made of the
    // fixture chunk.
    StartScreen& Boot(int storedLevel, bool tutorialLevel) {
        // Stored before the controller exists, so that its start finds the level number.
        Engine::Prefs::SetInt(std::string(GVGameplay::GameProgressManager::LEVEL_KEY), storedLevel);
        World().Assets().AddSceneDocument("Template", LevelScene(tutorialLevel));
        auto* game = World().CreateObject("Game")->AddComponent<GameManager>();
        // The canvas and the player model are assigned before the first frame is stepped, ahead of
        // the controller's start.
        game->m_canvas = m_canvas;
        game->m_playerModel = World().Assets().LoadTemplate("Prefabs/Test/Player");
        Step(4); // start, level request, chunk scenes, the generator's call back
        auto* start = dynamic_cast<StartScreen*>(UI::ScreenManager::Instance()->GetCurrentScreen());
        if (!start)
            throw std::logic_error("the game did not push the start screen");
        return *start;
    }
    // Looks before each step and once more after the last, so a limit of 60 allows 60 frames and
    // 61 looks. The result is null if no screen of type S came to the top.
    template <class S> S* StepUntilTop(int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (auto* s = dynamic_cast<S*>(UI::ScreenManager::Instance()->GetCurrentScreen()))
                return s;
            Step();
        }
        return dynamic_cast<S*>(UI::ScreenManager::Instance()->GetCurrentScreen());
    }

    EventCounter m_started, m_loaded;
};

// A stored 0 must read "Level 1" and a stored 1 "Level 2".
TEST_F(GameFlowTest, TheStartScreenShowsTheStoredLevelCountedFromOne) {
    for (auto [stored, label] : std::vector<std::pair<int, std::string>>{{0, "Level 1"}, {1, "Level 2"}}) {
        SCOPED_TRACE(label);
        // The test framework has already run SetUp once, so each case first tears that world down
        // and builds a new one with an empty store. The framework's own TearDown ends the last
        // case.
        TearDown();
        SetUp();
        StartScreen& start = Boot(stored, false);
        EXPECT_EQ(LevelTextOf(start), label);
        EXPECT_EQ(start.GetScreenID(), UI::ScreenID::START_SCREEN);
        EXPECT_EQ(m_started.count, 0) << "the first level waits for the tap";
    }
}

TEST_F(GameFlowTest, TheTapPlaysTheExitOnceThenTheInGameScreenReplacesItBeforePlayStarts) {
    StartScreen& start = Boot(0, false);
    // The plain reference `start` must not be used once the screen is replaced. This Ref becomes
    // null when the screen is destroyed, which the end of the test checks.
    Engine::Ref<StartScreen> startRef(&start);
    EXPECT_TRUE(Engine::InvokeMethod(start, "StartGame"));
    Step(10);
    // Taken 10 frames into the exit. If the second tap restarted the clip, the time one frame
    // later would be smaller than this.
    const float halfway = AnimatorOf(start).GetCurrentAnimatorStateInfo(0).normalizedTime;
    start.StartGame(); // a second tap during the exit animation
    Step();
    EXPECT_EQ(AnimatorOf(start).CurrentStateName(), "start_screen_out");
    EXPECT_GT(AnimatorOf(start).GetCurrentAnimatorStateInfo(0).normalizedTime, halfway) << "not restarted";
    EXPECT_EQ(m_started.count, 0) << "nothing starts before the exit animation ends";

    GameScreen* game = StepUntilTop<GameScreen>(60);
    ASSERT_NE(game, nullptr);
    // The count is already 1 when the in-game screen is first seen on top.
    EXPECT_EQ(m_started.count, 1);
    EXPECT_TRUE(game->m_tutorialDelayRoutine.IsRunning()) << "the new screen heard GameStarted";
    EXPECT_EQ(UI::ScreenManager::Instance()->GetScreenStackCount(), 1);
    Step();
    EXPECT_EQ(startRef.Get(), nullptr);
    EXPECT_EQ(LevelTextOf(*game), "Level 1");
}

// Level 0 must show the left-right prompt and level 1 the up-down prompt. The 5 seconds recorded
// also cover the moment at which the four-second prompt would appear.
TEST_F(GameFlowTest, TheFirstTwoTutorialLevelsShowTheirOwnPromptAndNoDelayedOne) {
    for (auto [level, prompt] :
         std::vector<std::pair<int, std::string>>{{0, "tut_left_right"}, {1, "tut_up_down"}}) {
        SCOPED_TRACE(prompt);
        TearDown();
        SetUp();
        StartScreen& start = Boot(level, true);
        Engine::LogCapture log;
        start.StartGame();
        GameScreen* game = StepUntilTop<GameScreen>(60);
        ASSERT_NE(game, nullptr);
        // A message containing the bare level number, such as "0", would fail the case.
        EXPECT_FALSE(log.Contains(Engine::LogType::Message, std::to_string(level)));
        EXPECT_FALSE(game->m_tutorialDelayRoutine.IsRunning());
        std::vector<std::string> seen;
        StepRecording(5.0, AnimatorOf(*game), seen);
        EXPECT_TRUE(Saw(seen, prompt));
        EXPECT_FALSE(Saw(seen, "tut_4_directions"));
    }
}

// Plays through the first level's start, then puts the level-complete screen up directly instead
// of solving the puzzle. The button is triggered twice, 10 frames apart, and only one further
// level may load.
TEST_F(GameFlowTest, TheLevelCompleteButtonPlaysItsExitOnceAndItsEndBringsTheNextLevel) {
    Boot(0, false).StartGame();
    ASSERT_NE(StepUntilTop<GameScreen>(60), nullptr);
    ASSERT_EQ(m_started.count, 1);
    // Loads are compared with this baseline, since booting may already have raised the count.
    const int loadsBefore = m_loaded.count;

    auto* complete = dynamic_cast<LevelCompleteScreen*>(
        GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::LEVEL_COMPLETE, false));
    ASSERT_NE(complete, nullptr);
    Step();
    EXPECT_TRUE(Engine::InvokeMethod(*complete, "ResetGame"));
    EXPECT_TRUE(complete->m_clicked);
    Step(10);
    const float halfway = AnimatorOf(*complete).GetCurrentAnimatorStateInfo(0).normalizedTime;
    complete->ResetGame();
    Step();
    // A restarted clip would be back near its beginning and fall below the earlier value.
    EXPECT_GT(AnimatorOf(*complete).GetCurrentAnimatorStateInfo(0).normalizedTime, halfway) << "played once";

    // The clip's last event asks for the next level and brings back the in-game screen.
    GameScreen* next = StepUntilTop<GameScreen>(60);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(m_started.count, 1) << "the next GameStarted comes at least two frames later";
    // Stops at the first new GameStarted, or gives up after 30 frames, half a second of game time.
    for (int i = 0; i < 30 && m_started.count == 1; ++i)
        Step();
    EXPECT_EQ(m_started.count, 2) << "later levels start without a tap";
    // Exactly one more load shows that the second click did not ask for a level of its own.
    EXPECT_EQ(m_loaded.count, loadsBefore + 1);
    EXPECT_TRUE(next->m_tutorialDelayRoutine.IsRunning());
}

} // namespace
} // namespace ScreenTest
