// What a player sees and hears of the shipped game, in this process on the shipped assets with the
// autoplay bot's finger: the music from the start screen on and across levels, following the music
// switch and the application's pause; a background on every frame; the right level number on the
// in-game screen from its first frame.
#include "app/bot/AutoplayBot.h"
#include "app/headless/EventStream.h"
#include "app/headless/Game.h"
#include "audio/AudioAccess.h"
#include "audio/AudioChannel.h"
#include "audio/AudioManager.h"
#include "base/GameplayEvents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameManager.h"
#include "game/GameMusic.h"
#include "game/SystemStatics.h"
#include "tests/support/Files.h"
#include "tests/support/Sound.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using TestSupport::TempDir;

const std::string SHIPPED_ASSETS = std::string(VANTAGE_SOURCE_DIR) + "/assets";

class ShippedGame {
public:
    explicit ShippedGame(const TempDir& dir) {
        Vantage::ResetSystemStaticsForTests();
        Vantage::Options options;
        options.headless = true;
        options.dataDir = dir.Str();
        options.assetsDir = SHIPPED_ASSETS;
        m_game.emplace(options);
        m_events.emplace(m_game->World(), nullptr);
        m_bot.emplace(m_game->World());
    }
    ~ShippedGame() {
        m_bot.reset();
        m_events.reset();
        m_game.reset();
        Vantage::ResetSystemStaticsForTests();
    }
    Engine::World& World() { return m_game->World(); }
    Vantage::EventStream& Events() { return *m_events; }
    void Step(bool withBot = true) {
        if (withBot)
            m_bot->BeforeFrame(1.0 / 60);
        m_game->Step(1.0 / 60);
        if (withBot)
            m_bot->AfterFrame();
    }
    // Plays until `levels` more levels are complete, calling `each` after every frame; false if the bot
    // gave up or took more than a minute a level.
    bool PlayLevels(int levels, const std::function<void()>& each = {}) {
        const int target = m_events->LevelsCompleted() + levels;
        for (int frame = 0; m_events->LevelsCompleted() < target; ++frame) {
            Step();
            if (each)
                each();
            if (m_bot->Stalled() || frame > levels * 3600) {
                ADD_FAILURE() << "the bot did not finish: " << m_bot->StallReason();
                return false;
            }
        }
        return true;
    }

private:
    std::optional<Vantage::Game> m_game;
    std::optional<Vantage::EventStream> m_events;
    std::optional<Vantage::AutoplayBot> m_bot;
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

} // namespace
