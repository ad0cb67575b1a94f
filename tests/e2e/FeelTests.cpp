// The answers of play in the shipped game, played by the bot: the snap, each step and the level's end are
// heard (the rendered mix is not silent at those frames) and silent with the effects switch off; the
// haptics answer the snap and the level's end only while the player's switch is on; each level's grade
// is saved and shown on the level-complete and level-select screens.
#include "audio/AudioAccess.h"
#include "audio/AudioManager.h"
#include "audio/SimpleHaptics.h"
#include "base/GameplayEvents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "gameplay/progression/LevelGrades.h"
#include "puzzle/PlayerRotator.h"
#include "tests/support/BotGame.h"
#include "tests/support/Events.h"
#include "tests/support/Files.h"
#include "tests/support/Sound.h"
#include "ui/LevelCompleteScreen.h"
#include "ui/LevelSelectScreen.h"
#include "ui/ScreenManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using TestSupport::EventCounter;
using TestSupport::TempDir;

GVAudio::AudioManager& Audio() {
    GVAudio::AudioManager* manager = GVCore::Umbrella::Instance()->Audio()->Manager();
    if (!manager)
        throw std::logic_error("no audio manager");
    return *manager;
}

// A twentieth of a second of the world's sound from now.
float PeakNow(Engine::World& world) {
    Engine::AudioSystem& sound = Engine::AudioSystem::Of(world);
    sound.SetDriveMode(Engine::AudioDriveMode::Manual);
    const float peak = TestSupport::Peak(TestSupport::RenderSound(world, 2205));
    sound.SetDriveMode(Engine::AudioDriveMode::Stepped);
    return peak;
}

struct Heard {
    float snap = 0, complete = 0;
    std::vector<float> steps; // one peak per step sound started
};

// Plays the first level with the music off, listening at the snap, at every effect started while the
// character walks, and at the level's end.
Heard PlayFirstLevel(bool effects) {
    TempDir dir;
    TestSupport::BotGame game(dir, TestSupport::AssetsDir());
    for (int i = 0; i < 10; ++i)
        game.Step(false);
    Audio().MusicEnabled(false);
    Audio().SFXEnabled(effects);
    EventCounter aligned(GameplayEvents::CameraAligned);
    EventCounter complete(GameplayEvents::LevelComplete);
    Engine::AudioSource* sfx = Audio().GetAudioSourceForChannel(GVAudio::AudioManager::CHANNEL_SFX);
    EXPECT_NE(sfx, nullptr);
    Heard heard;
    int snapped = 0;
    size_t sounding = 0;
    for (int frame = 0; frame < 60 * 60 && complete.Count() == 0; ++frame) {
        const int alignedBefore = aligned.Count();
        game.Step();
        const size_t now = sfx ? sfx->OneShotCount() : 0;
        // The snap's sound starts as it catches, 0.3 s before CameraAligned; a new effect after it and
        // before the level's end is a step.
        const bool started = now > sounding;
        sounding = now;
        if (complete.Count() > 0)
            heard.complete = PeakNow(game.World());
        else if (aligned.Count() > alignedBefore)
            ++snapped;
        else if (started && snapped == 0)
            heard.snap = std::max(heard.snap, PeakNow(game.World()));
        else if (started)
            heard.steps.push_back(PeakNow(game.World()));
        if (!effects && snapped == 0 && frame % 10 == 0)
            heard.snap = std::max(heard.snap, PeakNow(game.World()));
        if (!effects && snapped > 0 && frame % 5 == 0)
            heard.steps.push_back(PeakNow(game.World()));
    }
    EXPECT_EQ(complete.Count(), 1);
    EXPECT_GE(snapped, 1);
    return heard;
}

TEST(Feel, TheSnapEachStepAndTheLevelsEndAreHeardAndSilentWithTheEffectsOff) {
    const Heard on = PlayFirstLevel(true);
    EXPECT_GT(on.snap, 0.02f);
    EXPECT_GE(on.steps.size(), 3u) << "a step at each waypoint walked to";
    for (float step : on.steps)
        EXPECT_GT(step, 0.005f);
    EXPECT_GT(on.complete, 0.02f);

    const Heard off = PlayFirstLevel(false);
    EXPECT_EQ(off.snap, 0.0f);
    for (float step : off.steps)
        EXPECT_EQ(step, 0.0f);
    EXPECT_EQ(off.complete, 0.0f);
}

TEST(Feel, HapticsAnswerTheSnapAndTheLevelsEndOnlyWithTheSwitchOn) {
    using Haptics = GVGameplay::SimpleHaptics;
    for (bool on : {true, false}) {
        TempDir dir;
        TestSupport::BotGame game(dir, TestSupport::AssetsDir());
        Haptics::ResetForTests();
        Haptics::SetDeviceSupportForTests([] { return true; });
        std::vector<Haptics::Type> felt;
        Haptics::SetBackend([] { return true; }, [&](Haptics::Type t) { felt.push_back(t); });
        Engine::Prefs::SetInt("HAPTICS", on ? 1 : 0);
        EventCounter aligned(GameplayEvents::CameraAligned);
        ASSERT_TRUE(game.PlayLevels(1));
        if (on) {
            ASSERT_EQ(felt.size(), static_cast<size_t>(aligned.Count()) + 1);
            for (int i = 0; i < aligned.Count(); ++i)
                EXPECT_EQ(felt[static_cast<size_t>(i)], Haptics::Type::LIGHT) << "snap " << i;
            EXPECT_EQ(felt.back(), Haptics::Type::SUCCESS);
        } else {
            EXPECT_TRUE(felt.empty());
        }
        Haptics::SetBackend(nullptr, nullptr);
        Haptics::ResetForTests();
    }
}

// The stars on the level-complete screen once it is up (the bot has not pressed on yet).
std::string StarsOnTheCompleteScreen(TestSupport::BotGame& game) {
    for (int frame = 0; frame < 240; ++frame) {
        const UI::ScreenManager* screens = UI::ScreenManager::Registered();
        if (auto* done =
                dynamic_cast<LevelCompleteScreen*>(screens ? screens->GetCurrentScreen() : nullptr)) {
            const Engine::Text* stars = done->m_gradeText.Get();
            return stars ? stars->GetText() : "(no grade text)";
        }
        game.Step(false);
    }
    return "(no level-complete screen)";
}

TEST(Feel, EachLevelsGradeIsSavedAndShownWhenCompleteAndOnTheLevelSelect) {
    using GVGameplay::LevelGrades::Best;
    TempDir dir;
    {
        TestSupport::BotGame game(dir, TestSupport::AssetsDir());
        // Level 1 played straight: three stars.
        ASSERT_TRUE(game.PlayLevels(1));
        EXPECT_EQ(StarsOnTheCompleteScreen(game), "\u2605  \u2605  \u2605");
        EXPECT_EQ(Best(0), 3);
        EXPECT_EQ(Best(1), 0);
        EXPECT_EQ(LevelSelectScreen::GradeText(1), "") << "a level not played shows no stars";

        // Level 2 after turning the cluster back and forth for three seconds: one star.
        PlayerRotator* rotator = nullptr;
        for (int frame = 0; frame < 600 && !(rotator && rotator->TakingInput()); ++frame) {
            game.Step();
            rotator = game.World().FindComponent<PlayerRotator>();
        }
        ASSERT_TRUE(rotator && rotator->TakingInput());
        for (int frame = 0; frame < 180; ++frame) {
            {
                // Back and forth on both axes, so that no clamp or lock stops it.
                const float sign = (frame / 20) % 2 == 0 ? 1.0f : -1.0f;
                rotator->m_rotatingParentRB.Get()->SetAngularVelocity(
                    (Engine::Vec3::Up() * 4.0f + Engine::Vec3::Right() * 2.0f) * sign);
            }
            game.Step(false);
        }
        ASSERT_TRUE(game.PlayLevels(1));
        EXPECT_GT(rotator->TurnPlayed(), 600.0f);
        EXPECT_EQ(StarsOnTheCompleteScreen(game), "\u2605  \u2606  \u2606");
        EXPECT_EQ(Best(1), 1);
        game.Quit();
    }
    // The grades are on disk: the next run's level select shows them.
    TestSupport::BotGame again(dir, TestSupport::AssetsDir());
    again.Step(false);
    EXPECT_EQ(LevelSelectScreen::GradeText(0), "\u2605\u2605\u2605");
    EXPECT_EQ(LevelSelectScreen::GradeText(1), "\u2605\u2606\u2606");
}

} // namespace
