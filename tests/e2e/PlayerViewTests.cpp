// What a player sees and hears of the shipped game, in this process on the shipped assets with the
// autoplay bot's finger: the music from the start screen on and across levels, following the music
// switch and the application's pause; a background on every frame; the right level number on the
// in-game screen from its first frame.
#include "app/bot/AutoplayBot.h"
#include "app/runner/EventStream.h"
#include "app/runner/Game.h"
#include "audio/AudioAccess.h"
#include "audio/AudioChannel.h"
#include "audio/AudioManager.h"
#include "base/GameplayEvents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/StaticResets.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/GameMusic.h"
#include "puzzle/Cube.h"
#include "puzzle/PlayerRotator.h"
#include "puzzle/ProjectPaletteManager.h"
#include "tests/support/BotGame.h"
#include "tests/support/Files.h"
#include "tests/support/Sound.h"
#include "ui/GameScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

using TestSupport::TempDir;

class ShippedGame : public TestSupport::BotGame {
public:
    explicit ShippedGame(const TempDir& dir) : BotGame(dir, TestSupport::AssetsDir()) {}
};

GVAudio::AudioManager& GameAudio() {
    GVAudio::AudioManager* manager = GVCore::Umbrella::Instance()->Audio()->Manager();
    if (!manager)
        throw std::logic_error("no audio manager");
    return *manager;
}

Engine::AudioSource& MusicSource() {
    Engine::AudioSource* source = GameAudio().GetAudioSourceForChannel(GVAudio::AudioManager::CHANNEL_MUSIC);
    if (!source)
        throw std::logic_error("no music source");
    return *source;
}

// Half a second of the world's sound, with only the music channel's group left audible.
float MusicPeak(Engine::World& world) {
    Engine::AudioSystem& sound = Engine::AudioSystem::Of(world);
    sound.SetDriveMode(Engine::AudioDriveMode::Manual);
    const float peak = TestSupport::Peak(TestSupport::RenderSound(world, 22050));
    sound.SetDriveMode(Engine::AudioDriveMode::Stepped);
    return peak;
}

TEST(PlayerView, MusicPlaysFromTheStartScreenFollowsTheSwitchAndPausesWithTheGame) {
    TempDir dir;
    ShippedGame game(dir);
    for (int i = 0; i < 10; ++i)
        game.Step(false);
    // The start screen: the menu loop, looping, on the music channel.
    GameAudio().SFXEnabled(false); // only the music group is heard from here on
    ASSERT_TRUE(MusicSource().IsPlaying());
    EXPECT_TRUE(MusicSource().Loop());
    const GameMusic* music = GameManager::Instance()->Owner().GetComponent<GameMusic>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->Playing(), GameMusic::Loop::MENU);
    EXPECT_GT(MusicPeak(game.World()), 0.05f);

    // The music switch off: silent; on again: heard again.
    GameAudio().MusicEnabled(false);
    EXPECT_EQ(MusicPeak(game.World()), 0.0f);
    GameAudio().MusicEnabled(true);
    EXPECT_GT(MusicPeak(game.World()), 0.05f);

    // Paused with the application, and back on resume.
    game.World().SendApplicationPause(true);
    EXPECT_EQ(MusicPeak(game.World()), 0.0f);
    game.World().SendApplicationPause(false);
    EXPECT_GT(MusicPeak(game.World()), 0.05f);

    // The first level: the main loop. It plays on through the next two levels without a break: never
    // stopped, never started again from its beginning.
    ASSERT_TRUE(game.PlayLevels(1));
    EXPECT_EQ(music->Playing(), GameMusic::Loop::MAIN);
    const auto clip = MusicSource().Clip();
    float last = MusicSource().Time();
    int restarts = 0, silentFrames = 0;
    ASSERT_TRUE(game.PlayLevels(2, [&] {
        if (!MusicSource().IsPlaying() || MusicSource().Clip() != clip)
            ++silentFrames;
        const float now = MusicSource().Time();
        // A loop wraps from near its end; anything else going backwards is a restart.
        if (now < last && last < clip->Length() - 0.1f)
            ++restarts;
        last = now;
    }));
    EXPECT_EQ(silentFrames, 0);
    EXPECT_EQ(restarts, 0);
    EXPECT_GT(MusicPeak(game.World()), 0.05f);
}

// What the frame shows where nothing is drawn: the background of the camera that clears the whole
// screen last (cameras draw in depth order), or none (black) when no camera clears it.
std::optional<Engine::Rgba> Backdrop(Engine::World& world) {
    std::optional<Engine::Rgba> colour;
    float depth = -1e30f;
    for (const Engine::Camera* cam : world.FindComponents<Engine::Camera>()) {
        const Engine::Rect r = cam->ViewportRect();
        if (!cam->IsActiveAndEnabled() || cam->m_clearFlags != Engine::CameraClearFlags::SolidColor ||
            r.x > 0 || r.y > 0 || r.xMax() < 1 || r.yMax() < 1 || cam->m_depth < depth)
            continue;
        depth = cam->m_depth;
        colour = cam->BackgroundColor();
    }
    return colour;
}

bool SameColour(const Engine::Rgba& a, const Engine::Rgba& b) {
    return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f;
}

TEST(PlayerView, EveryFrameShowsThePalettesBackgroundFromTheFirstFrameAndBetweenLevels) {
    TempDir dir;
    ShippedGame game(dir);
    int frame = 0, black = 0, otherColour = 0, firstBad = -1;
    auto look = [&] {
        ++frame;
        const std::optional<Engine::Rgba> shown = Backdrop(game.World());
        const Engine::Rgba want = ProjectPaletteManager::Instance()->GetColourForlocation(
            ProjectPaletteManager::Location::BACKGROUND_COLOR);
        if (!shown)
            ++black;
        else if (!SameColour(*shown, want))
            ++otherColour;
        else
            return;
        if (firstBad < 0)
            firstBad = frame;
    };
    game.Step();
    look();
    ASSERT_TRUE(game.PlayLevels(3, look));
    EXPECT_EQ(black, 0) << "first at frame " << firstBad;
    EXPECT_EQ(otherColour, 0) << "first at frame " << firstBad;
}

// The camera whose picture covers the screen last (cameras draw in depth order), if any.
const Engine::Camera* TopCamera(Engine::World& world) {
    const Engine::Camera* top = nullptr;
    for (const Engine::Camera* cam : world.FindComponents<Engine::Camera>()) {
        const Engine::Rect r = cam->ViewportRect();
        if (!cam->IsActiveAndEnabled() || cam->m_clearFlags != Engine::CameraClearFlags::SolidColor ||
            r.x > 0 || r.y > 0 || r.xMax() < 1 || r.yMax() < 1 || (top && cam->m_depth < top->m_depth))
            continue;
        top = cam;
    }
    return top;
}

// The cubes the top camera shows: visible cube renderers whose centre lies inside its view.
int CubesInView(Engine::World& world) {
    const Engine::Camera* cam = TopCamera(world);
    if (!cam)
        return 0;
    int shown = 0;
    for (const Cube* cube : world.FindComponents<Cube>()) {
        if (!cube->Owner().ActiveInHierarchy())
            continue;
        const Engine::Vec3 v = cam->WorldToViewportPoint(cube->Owner().Position());
        shown += v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z > 0 ? 1 : 0;
    }
    return shown;
}

// From the level-complete screen to the next level's first stage, three times: every frame is drawn
// by a level's camera and shows cubes (the old level's until the frame the new one's arrive), never
// the between-levels camera's empty backdrop.
TEST(PlayerView, EveryFrameOfALevelChangeShowsTheCubesOfOneOfTheTwoLevels) {
    TempDir dir;
    ShippedGame game(dir);
    int frame = 0, empty = 0, firstEmpty = -1;
    auto look = [&] {
        ++frame;
        if (CubesInView(game.World()) > 0)
            return;
        ++empty;
        if (firstEmpty < 0)
            firstEmpty = frame;
    };
    // The first frame is drawn before the first level's scenes arrive; the runners do not show it.
    game.Step();
    ASSERT_TRUE(game.PlayLevels(3, look));
    // The third change ends when the fourth level's first frames are drawn.
    for (int i = 0; i < 60 * 5 && GameManager::Instance()->m_LoadedLevel() < 3; ++i) {
        game.Step();
        look();
    }
    EXPECT_EQ(GameManager::Instance()->m_LoadedLevel(), 3);
    for (int i = 0; i < 10; ++i) {
        game.Step();
        look();
    }
    EXPECT_EQ(empty, 0) << "first at frame " << firstEmpty;
}

// Every in-game screen shows, from the first frame it is drawn to its last, the number of the level
// being played: one more than the levels completed when it appeared.
TEST(PlayerView, TheInGameScreenShowsTheNewLevelsNumberFromItsFirstFrame) {
    TempDir dir;
    ShippedGame game(dir);
    struct Seen {
        int frame = 0;
        std::string wanted;
        std::vector<std::string> wrong; // "frame F: TEXT"
    };
    std::map<const GameScreen*, Seen> live; // the screens drawn in the previous frame
    std::vector<Seen> screens;
    int frame = 0;
    auto look = [&] {
        ++frame;
        std::map<const GameScreen*, Seen> now;
        for (const GameScreen* screen : game.World().FindComponents<GameScreen>()) {
            if (!screen->Owner().ActiveInHierarchy() || !screen->m_levelText)
                continue;
            Seen seen;
            if (auto was = live.find(screen); was != live.end())
                seen = was->second;
            else
                seen = {frame, "Level " + std::to_string(game.Events().LevelsCompleted() + 1), {}};
            const std::string shown = screen->m_levelText->GetText();
            if (shown != seen.wanted)
                seen.wrong.push_back("frame " + std::to_string(frame) + ": " + shown);
            now[screen] = seen;
        }
        for (const auto& [screen, seen] : live)
            if (!now.count(screen))
                screens.push_back(seen);
        live = std::move(now);
    };
    ASSERT_TRUE(game.PlayLevels(3, look));
    for (const auto& [screen, seen] : live)
        screens.push_back(seen);
    EXPECT_EQ(screens.size(), 3u);
    for (const Seen& seen : screens)
        EXPECT_TRUE(seen.wrong.empty())
            << "the in-game screen from frame " << seen.frame << " should read \"" << seen.wanted
            << "\", and read " << seen.wrong.front() << " (" << seen.wrong.size() << " frames wrong)";
}

} // namespace

namespace {

struct PromptSeen {
    std::string prompt;
    Engine::Rect area;     // where the prompt stands, pixels (origin bottom-left)
    Engine::Rect cubes;    // the cubes' projected box, pixels
    bool sideways = false; // the clamps free the turn about the vertical axis
    bool upDown = false;   // the clamps free the tilt
};

// The shipped game from `level` on a `width` x `height` screen: the bot taps the start screen, then
// nobody touches for five seconds (with `press`, then a finger is put down and held still for a
// moment); what the in-game screen shows then, against the level's cubes as the level's camera
// projects them.
PromptSeen PromptOf(int level, int width, int height, bool press = false) {
    TempDir dir;
    TestSupport::BotGame game(dir, TestSupport::AssetsDir(), level, width, height);
    int started = 0;
    struct Counter {
        int* n;
        void On() { ++*n; }
    } counter{&started};
    GameplayEvents::GameStarted.Subscribe(&counter, &Counter::On);
    for (int i = 0; i < 600 && started == 0; ++i)
        game.Step();
    GameplayEvents::GameStarted.Unsubscribe(&counter, &Counter::On);
    Engine::Input::State().SetButton(false);
    for (int i = 0; i < 300; ++i)
        game.Step(false);
    if (press) {
        Engine::Input::State().BeginTouch(
            0, {0.5f * static_cast<float>(width), 0.5f * static_cast<float>(height)});
        for (int i = 0; i < 10; ++i)
            game.Step(false);
    }
    PromptSeen seen;
    const GameScreen* screen = game.World().FindComponent<GameScreen>();
    const PlayerRotator* rotator = game.World().FindComponent<PlayerRotator>();
    const Engine::Camera* cam = TopCamera(game.World());
    if (!screen || !rotator || !cam || started == 0)
        throw std::logic_error("level " + std::to_string(level) + " did not start");
    seen.prompt = screen->ShownPrompt();
    seen.area = screen->PromptArea();
    seen.sideways = !rotator->m_lockYCompletely && rotator->m_cameraYClamp > 0;
    seen.upDown = !rotator->m_lockXCompletely && rotator->m_cameraXClamp > rotator->m_cameraNegativeXClamp;
    // A cube reaches sqrt(3)/2 of its edge from its centre in any view.
    const float reach = 0.8660254f * static_cast<float>(height) / (2 * cam->OrthographicSize());
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Cube* cube : game.World().FindComponents<Cube>()) {
        if (!cube->Owner().ActiveInHierarchy())
            continue;
        const Engine::Vec3 v = cam->WorldToViewportPoint(cube->Owner().Position());
        const float x = v.x * static_cast<float>(width), y = v.y * static_cast<float>(height);
        x0 = std::min(x0, x - reach), x1 = std::max(x1, x + reach);
        y0 = std::min(y0, y - reach), y1 = std::max(y1, y + reach);
    }
    seen.cubes = Engine::Rect::MinMax(x0, y0, x1, y1);
    return seen;
}

} // namespace

// Without a touch, each level asks for the drags its clamps allow (both, or the one free axis); a finger
// put down asks to let go when the path lines up. Each prompt stands inside the screen with a margin,
// clear of every cube of the level, at 9:19.5, 9:16,
// 9:21, 3:4 and in landscape. Levels 3 and 4 pin one axis; on 2, 4, 5 and 20 the cluster fills much of the
// screen.
TEST(PlayerView, PromptsAskForWhatTheClampsAllowAndStandClearOfTheCubes) {
    for (int level : {1, 2, 3, 4, 5, 20})
        for (auto [w, h] : {std::pair{420, 910}, std::pair{540, 960}, std::pair{420, 980},
                            std::pair{768, 1024}, std::pair{910, 420}}) {
            SCOPED_TRACE("level " + std::to_string(level) + " at " + std::to_string(w) + "x" +
                         std::to_string(h));
            for (bool press : {false, true}) {
                SCOPED_TRACE(press ? "finger down" : "untouched");
                const PromptSeen s = PromptOf(level, w, h, press);
                const std::string want = press                    ? "tut_stop"
                                         : s.sideways && s.upDown ? "tut_4_directions"
                                         : s.sideways             ? "tut_left_right"
                                         : s.upDown               ? "tut_up_down"
                                                                  : "";
                EXPECT_EQ(s.prompt, want);
                if (s.prompt.empty())
                    continue;
                const float margin = 0.03f * static_cast<float>(std::min(w, h));
                EXPECT_GE(s.area.xMin(), margin);
                EXPECT_GE(s.area.yMin(), margin);
                EXPECT_LE(s.area.xMax(), static_cast<float>(w) - margin);
                EXPECT_LE(s.area.yMax(), static_cast<float>(h) - margin);
                // On a tall phone the space below or above the cluster is wide; at 3:4 and in landscape a
                // cluster framed large may leave only a narrow strip, where the prompt shrinks to stay
                // clear of it.
                if (h > w * 3 / 2) {
                    EXPECT_GT(s.area.width * s.area.height, 0.02f * static_cast<float>(w * h))
                        << "big enough to read";
                }
                const bool apart = s.area.xMax() <= s.cubes.xMin() || s.cubes.xMax() <= s.area.xMin() ||
                                   s.area.yMax() <= s.cubes.yMin() || s.cubes.yMax() <= s.area.yMin();
                EXPECT_TRUE(apart) << "prompt " << s.area.xMin() << "," << s.area.yMin() << " "
                                   << s.area.width << "x" << s.area.height << " over the cubes' box "
                                   << s.cubes.xMin() << "," << s.cubes.yMin() << " " << s.cubes.width << "x"
                                   << s.cubes.height;
            }
        }
}
