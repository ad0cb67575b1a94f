// The one frame loop of every front end, driven through a platform that records what it is asked to
// do; and the pointer mapping the window and the page share.
#include "app/runner/FrameLoop.h"
#include "app/runner/PointerInput.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "tests/support/GameRun.h"
#include "ui/GameScreen.h"
#include "ui/GameScreenManager.h"
#include "ui/PauseScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Vantage;
using TestSupport::CORE_ASSETS;

namespace {

// A front end whose clock the test sets and whose calls are written down in order.
class RecordingPlatform final : public Platform {
public:
    Pacing pacing;
    double now = 0;
    std::vector<std::string> calls;
    std::function<void(FrameLoop&)> onPoll;

    Pacing FramePacing() const override { return pacing; }
    double Now() const override { return now; }
    void Attach(Engine::World&) override { calls.push_back("attach"); }
    void Detach(Engine::World&) override { calls.push_back("detach"); }
    void PollEvents(FrameLoop& loop) override {
        calls.push_back("poll");
        if (onPoll)
            onPoll(loop);
    }
    void Present(Engine::World&, const FrameInfo& frame) override {
        calls.push_back(std::string(frame.last ? "present last" : "present") +
                        (frame.paused ? " paused" : ""));
    }
    void StorageSaved() override { calls.push_back("saved"); }
    void Finished(int code) override { calls.push_back("finished " + std::to_string(code)); }
};

class FrameLoopTest : public TestSupport::DataFolderTest {
protected:
    Options RunOptions(long long frames) const {
        Options o;
        o.dataDir = m_dir.string();
        o.assetsDir = CORE_ASSETS.string();
        o.frames = frames;
        return o;
    }
};

} // namespace

TEST_F(FrameLoopTest, CallsThePlatformInOrderAndSavesOnce) {
    RecordingPlatform platform;
    {
        FrameLoop loop(platform, RunOptions(3));
        EXPECT_EQ(loop.Run(), 0);
        EXPECT_FALSE(loop.Frame()); // the run has ended
    }
    const std::vector<std::string> expected = {"attach", "poll",         "present", "poll",       "present",
                                               "poll",   "present last", "saved",   "finished 0", "detach"};
    EXPECT_EQ(platform.calls, expected);
}

// --seed starts the shared generator on every front end, not only headless: a windowed run repeats.
TEST_F(FrameLoopTest, TheSharedGeneratorStartsFromTheSeed) {
    Options options = RunOptions(1);
    options.seed = 4242;
    Engine::Random::InitState(7);
    RecordingPlatform platform;
    FrameLoop loop(platform, options);
    std::vector<float> drawn;
    for (int i = 0; i < 3; ++i)
        drawn.push_back(Engine::Random::Value());
    Engine::Random::InitState(4242);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(drawn[static_cast<size_t>(i)], Engine::Random::Value()) << "draw " << i;
}

// Real-time steps take the time since the last frame, at most a third of a second; paused frames do not
// step (and count toward --frames); the time away is not game time.
TEST_F(FrameLoopTest, RealTimeStepsAreCappedAndPausedFramesDoNotStep) {
    RecordingPlatform platform;
    platform.pacing = Pacing{false, 0};
    FrameLoop loop(platform, RunOptions(6));
    const auto frameAt = [&](double t) {
        platform.now = t;
        return loop.Frame();
    };
    ASSERT_TRUE(frameAt(0.25));
    EXPECT_NEAR(loop.World().Time(), 0.25, 1e-6);
    ASSERT_TRUE(frameAt(5.0)); // a stall of 4.75 s
    EXPECT_NEAR(loop.World().Time(), 0.25 + 1.0 / 3.0, 1e-6);
    loop.SetPaused(true);
    ASSERT_TRUE(frameAt(6.0));
    EXPECT_NEAR(loop.World().Time(), 0.25 + 1.0 / 3.0, 1e-6);
    platform.now = 9.0;
    loop.SetPaused(false);
    ASSERT_TRUE(frameAt(9.1));
    EXPECT_NEAR(loop.World().Time(), 0.25 + 1.0 / 3.0 + 0.1, 1e-6);
    ASSERT_TRUE(frameAt(9.2));
    EXPECT_FALSE(frameAt(9.3)); // six frames, the paused one among them
    EXPECT_EQ(loop.Finish(), 0);
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "present paused"), 1);
}

// A closed window ends the run before the next step, with a clean quit.
TEST_F(FrameLoopTest, AClosedWindowEndsTheRunBeforeTheNextStep) {
    RecordingPlatform platform;
    platform.onPoll = [&](FrameLoop& loop) {
        if (loop.World().Time() > 0)
            loop.RequestQuit();
    };
    FrameLoop loop(platform, RunOptions(100));
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_NEAR(loop.World().Time(), 1.0 / 60, 1e-9);
    const std::vector<std::string> expected = {"attach", "poll", "present", "poll", "saved", "finished 0"};
    EXPECT_EQ(platform.calls, expected);
}

// The window losing the focus (the page hidden) in the middle of a level opens the pause screen, which
// stays when the player comes back: game time goes on only once they resume. The bot's runs are left
// alone.
TEST_F(FrameLoopTest, LosingTheFocusInALevelOpensThePauseScreen) {
    for (const bool autoplay : {false, true}) {
        SCOPED_TRACE(autoplay ? "the bot plays" : "a player");
        Engine::StaticResets::ResetAll();
        std::filesystem::remove_all(m_dir / "prefs.sqlite3");
        Options options = RunOptions(2000);
        options.assetsDir = Game::DefaultAssetsDir().string();
        options.openScreen = autoplay ? "" : "play";
        options.autoplay = autoplay;
        RecordingPlatform platform;
        FrameLoop loop(platform, options);
        for (int i = 0; i < 400 && !dynamic_cast<GameScreen*>(GameScreenManager::CurrentScreen()); ++i)
            ASSERT_TRUE(loop.Frame());
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(loop.Frame());
        ASSERT_NE(dynamic_cast<GameScreen*>(GameScreenManager::CurrentScreen()), nullptr);
        loop.Input().SetKey(Engine::Key::Right, true);
        loop.SetPaused(true);
        ASSERT_TRUE(loop.Frame());
        loop.SetPaused(false);
        ASSERT_TRUE(loop.Frame());
        // The key held when the focus went is let go.
        EXPECT_FALSE(loop.Input().GetKey(Engine::Key::Right));
        if (autoplay) {
            EXPECT_EQ(PauseScreen::Current(), nullptr);
            continue;
        }
        PauseScreen* pause = dynamic_cast<PauseScreen*>(GameScreenManager::CurrentScreen());
        ASSERT_NE(pause, nullptr);
        const double time = loop.World().Time();
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(loop.Frame());
        EXPECT_EQ(loop.World().Time(), time);
        pause->Resume();
        ASSERT_TRUE(loop.Frame());
        EXPECT_GT(loop.World().Time(), time);
    }
}

// A loop whose game is built part by part (the page's start) builds one part a frame, touching neither
// the platform nor game time meanwhile, and then runs exactly as the one built at once: the same calls
// and the same gameplay events for the same seed, though its steps that build scenes take a Frame a
// part.
TEST_F(FrameLoopTest, AGameBuiltPartByPartRunsAsOneBuiltAtOnce) {
    Options options = RunOptions(1500);
    options.assetsDir = Game::DefaultAssetsDir().string();
    options.autoplay = true;
    options.events = true;
    options.seed = 7;
    std::vector<std::string> calls[2];
    std::string events[2];
    int parts = 0;
    long long frames[2] = {0, 0};
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "part by part" : "at once");
        Engine::StaticResets::ResetAll();
        std::filesystem::remove_all(m_dir / "prefs.sqlite3");
        RecordingPlatform platform;
        testing::internal::CaptureStdout();
        {
            std::optional<FrameLoop> loop;
            if (staged) {
                loop.emplace(platform, options, Game::Staged{});
                while (!loop->Ready()) {
                    ASSERT_LT(parts, 40);
                    ASSERT_TRUE(loop->Frame());
                    ++parts;
                    if (!loop->Ready()) {
                        EXPECT_TRUE(platform.calls.empty());
                    }
                }
            } else {
                loop.emplace(platform, options);
            }
            EXPECT_NEAR(loop->World().Time(), 0, 1e-12);
            while (loop->Frame())
                ++frames[staged];
            EXPECT_EQ(loop->Finish(), 0);
        }
        events[staged] = testing::internal::GetCapturedStdout();
        // Saves are written on a thread of their own: when the platform hears of each depends on it.
        for (const std::string& call : platform.calls)
            if (call != "saved")
                calls[staged].push_back(call);
    }
    EXPECT_GT(parts, 1);
    EXPECT_NE(events[0].find("LevelLoaded"), std::string::npos) << events[0];
    EXPECT_EQ(events[0], events[1]);
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_GT(frames[1], frames[0]) << "no step ran in parts";
}

// Built part by part, a data folder where saves cannot work is still refused before anything is
// built on it or played: the store's part throws naming the store, and the platform was never
// attached.
TEST_F(FrameLoopTest, AGameBuiltPartByPartRefusesAStoreThatCannotBeWritten) {
    std::filesystem::create_directory(m_dir / "prefs.sqlite3-journal");
    RecordingPlatform platform;
    FrameLoop loop(platform, RunOptions(10), Game::Staged{});
    bool refused = false;
    for (int part = 0; part < 40 && !refused && !loop.Ready(); ++part) {
        try {
            EXPECT_TRUE(loop.Frame());
        } catch (const Engine::PrefsStoreError& e) {
            refused = true;
            EXPECT_NE(std::string(e.what()).find("cannot be written"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(loop.Ready());
    EXPECT_TRUE(platform.calls.empty());
}

// Fingers are touches 1 and up whatever the device's id (SDL's are signed: a negative one once mapped
// to a negative touch id), and a finger reported twice or never begun is ignored.
TEST(PointerInput, FingersMapToOneAndUpAndRepeatsAreIgnored) {
    for (const std::int64_t device : {std::int64_t{0}, std::int64_t{999}, std::int64_t{1000},
                                      std::int64_t{-1}, std::int64_t{-1001}, INT64_MIN, INT64_MAX}) {
        const int id = PointerInput::FingerTouchId(static_cast<std::uint64_t>(device));
        EXPECT_GE(id, 1) << device;
        EXPECT_LE(id, 1000) << device;
    }
    Engine::World world;
    Engine::InputState& input = world.Service<Engine::InputState>();
    PointerInput pointer(input);
    const std::uint64_t finger = static_cast<std::uint64_t>(std::int64_t{-7});
    pointer.Finger(TouchPhase::Moved, finger, {1, 1}); // never began
    pointer.Finger(TouchPhase::Began, finger, {10, 20});
    pointer.Finger(TouchPhase::Began, finger, {10, 20}); // twice
    pointer.MouseButton(true, {50, 50});
    pointer.MouseButton(true, {50, 50}); // a repeat of the state it is in
    world.Step(1.0 / 60);
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, PointerInput::FingerTouchId(finger));
    EXPECT_EQ(input.GetTouch(1).fingerId, 0); // the mouse
    pointer.MouseButton(false, {60, 50});
    pointer.Finger(TouchPhase::Ended, finger, {10, 20});
    pointer.Finger(TouchPhase::Ended, finger, {10, 20});
    world.Step(1.0 / 60);
    world.Step(1.0 / 60);
    EXPECT_EQ(input.TouchCount(), 0);
}
