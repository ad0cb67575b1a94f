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
#include "engine/platform/StaticResets.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/GameMusic.h"
#include "puzzle/Cube.h"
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

const std::string SHIPPED_ASSETS = std::string(VANTAGE_SOURCE_DIR) + "/assets";

class ShippedGame : public TestSupport::BotGame {
public:
    explicit ShippedGame(const TempDir& dir) : BotGame(dir, SHIPPED_ASSETS) {}
};

GVAudio::AudioManager& Audio() {
    GVAudio::AudioManager* manager = GVCore::Umbrella::Instance()->Audio()->Manager();
    if (!manager)
        throw std::logic_error("no audio manager");
    return *manager;
}

Engine::AudioSource& MusicSource() {
    Engine::AudioSource* source = Audio().GetAudioSourceForChannel(GVAudio::AudioManager::CHANNEL_MUSIC);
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
    Audio().SFXEnabled(false); // only the music group is heard from here on
    ASSERT_TRUE(MusicSource().IsPlaying());
    EXPECT_TRUE(MusicSource().Loop());
    const GameMusic* music = GameManager::Instance()->Owner().GetComponent<GameMusic>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->Playing(), GameMusic::Loop::MENU);
    EXPECT_GT(MusicPeak(game.World()), 0.05f);

    // The music switch off: silent; on again: heard again.
    Audio().MusicEnabled(false);
    EXPECT_EQ(MusicPeak(game.World()), 0.0f);
    Audio().MusicEnabled(true);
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
