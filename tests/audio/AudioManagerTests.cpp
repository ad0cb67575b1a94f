// The audio manager and its channels: channels per mixer group, plays and one-offs, callbacks, fades,
// pause fades, snapshots chosen by the two switches and the switches' saving.
#include "tests/support/Audio.h"

#include "audio/AudioChannel.h"
#include "audio/AudioManager.h"
#include "base/RoutineHelper.h"
#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using TestSupport::AudioTestWorld;

using namespace GVAudio;
using Engine::AudioSource;

namespace {

// Drives the audio manager through a real world and mixer, and checks the results on the sources,
// in rendered samples, in the mixer group levels and in the saved switches. Each test calls
// Initialise itself, because saved switches, the current snapshot or a replaced snapshot must be
// in place before the manager reads and applies them. From then on a play goes through a channel's
// source or becomes a separate one-off object. Frames stepped in the world move callbacks and
// fades along, while Render moves the sound itself along, so tests about both have to advance
// both.
class AudioManagerTest : public AudioTestWorld {
protected:
    // Level of a group of the fixture mixer.
    float Level(const char* group) const { return host->m_audioMixer->FindGroup(group)->Level(); }
};

TEST_F(AudioManagerTest, EachMixerGroupGetsAChannelObjectThatSurvivesSceneLoads) {
    manager.Initialise(host);
    ASSERT_EQ(manager.ChannelCount(), 5u);
    const char* names[] = {"Master Channel (0)", "Music Channel (1)", "SFX Channel (2)",
                           "Example Channel (3)", "Example2 Channel (4)"};
    // The position in this list is the channel number: groups[2] is the group behind "SFX Channel
    // (2)", so reordering the mixer's groups renumbers the channels.
    auto groups = host->m_audioMixer->FindMatchingGroups("");
    for (int i = 0; i < 5; ++i) {
        AudioChannel* channel = manager.GetChannel(i);
        EXPECT_EQ(channel->Owner().Name(), names[i]);
        // Living in the persistent scene is what keeps a channel object alive when another scene
        // is loaded.
        EXPECT_EQ(channel->Owner().GetScene(), &world->PersistentScene());
        EXPECT_EQ(channel->GetAudioMixerGroup(), groups[static_cast<size_t>(i)]);
        EXPECT_EQ(manager.GetAudioSourceForChannel(i)->OutputAudioMixerGroup(),
                  groups[static_cast<size_t>(i)]);
        EXPECT_EQ(channel->GetVolume(), 1.0f);
        EXPECT_FALSE(channel->GetChannelPaused());
    }
    EXPECT_EQ(manager.GetChannel(), manager.GetChannel(AudioManager::CHANNEL_MASTER));
    EXPECT_EQ(manager.AudioSoundList(), host->m_audioSoundList);
}

TEST_F(AudioManagerTest, AFreshInstallStartsWithBothSwitchesOnAndTheAllSnapshot) {
    // Puts the mixer on another snapshot first, so that the levels of 1 below must come from
    // Initialise and are not left over from the mixer's starting state.
    world->Assets().Load<Engine::AudioMixerSnapshot>("audio/None")->TransitionTo(0);
    manager.Initialise(host);
    EXPECT_TRUE(manager.MusicEnabled());
    EXPECT_TRUE(manager.SFXEnabled());
    EXPECT_EQ(Level("Music"), 1.0f);
    EXPECT_EQ(Level("SFX"), 1.0f);
}

TEST_F(AudioManagerTest, TheSwitchesPickTheSnapshotAndAreSavedAndReadBack) {
    struct Case {
        bool music, sfx;
        float musicLevel, sfxLevel;
    };
    // Each row gives the two switches and the levels they must produce. For example, music on with
    // effects off picks the snapshot with Music at 1 and SFX at 0.
    const Case table[] = {{true, true, 1, 1}, {true, false, 1, 0}, {false, true, 0, 1}, {false, false, 0, 0}};
    manager.Initialise(host);
    for (const Case& c : table) {
        SCOPED_TRACE(std::to_string(c.music) + std::to_string(c.sfx));
        manager.MusicEnabled(c.music);
        manager.SFXEnabled(c.sfx);
        EXPECT_EQ(Level("Music"), c.musicLevel);
        EXPECT_EQ(Level("SFX"), c.sfxLevel);
        EXPECT_EQ(SavedSwitch("MUSIC_ENABLED"), c.music);
        EXPECT_EQ(SavedSwitch("SFX_ENABLED"), c.sfx);

        // A new manager reads the saved switches and applies them.
        world->Assets().Load<Engine::AudioMixerSnapshot>("audio/All")->TransitionTo(0);
        // The mixer now stands on the all snapshot, so a row with a switch off passes only if the
        // new manager applies a snapshot itself. For music off and effects on, Music has to drop
        // from 1 back to 0.
        AudioManager next;
        next.Initialise(host);
        EXPECT_EQ(next.MusicEnabled(), c.music);
        EXPECT_EQ(next.SFXEnabled(), c.sfx);
        EXPECT_EQ(Level("Music"), c.musicLevel);
        EXPECT_EQ(Level("SFX"), c.sfxLevel);
    }
    // Both switches are written at every change, music first.
    EXPECT_EQ(AudioBucketOrder(), (std::vector<std::string>{"MUSIC_ENABLED", "SFX_ENABLED"}));
    // The last row left both switches off, so this setter has to raise Music from 0 to 1 by
    // itself.
    manager.SetMusicEnable(true);
    EXPECT_TRUE(manager.MusicEnabled());
    EXPECT_EQ(Level("Music"), 1.0f);
}

TEST_F(AudioManagerTest, WithoutAHostThereAreNoChannelsAndEveryPlayIsAOneOff) {
    // Saved as off, so that the value of true read below shows that Initialise skipped the saved
    // switches when it got no host.
    SaveSwitch("MUSIC_ENABLED", false);
    manager.Initialise(nullptr);
    EXPECT_EQ(manager.ChannelCount(), 0u);
    EXPECT_TRUE(manager.MusicEnabled()); // not read
    EXPECT_EQ(manager.AudioSoundList(), nullptr);
    // With no channels, channel 2 is as unknown as any other number, so both calls fall back to
    // one-off objects instead of throwing.
    manager.Play(Click(), AudioManager::CHANNEL_SFX);
    manager.PlayOneShot(Click(), AudioManager::CHANNEL_SFX);
    EXPECT_EQ(OneOffs(), 2u);
    // Stop and UpdateChannels accept an empty channel list, whereas asking for a particular
    // channel throws.
    manager.Stop(AudioManager::CHANNEL_SFX);
    manager.UpdateChannels();
    EXPECT_THROW(manager.GetChannel(0), std::out_of_range);
}

TEST_F(AudioManagerTest, NumbersThatAreNotChannelsPlayAOneOffAtFullVolumeEvenWithBothSwitchesOff) {
    manager.Initialise(host);
    manager.MusicEnabled(false);
    manager.SFXEnabled(false);
    // If the reference's volume were applied, the output would be 0.5 × 0.25 = 0.125 instead of
    // 0.5.
    const AudioClipReference quiet{Clip(0.5f, 0.1f), 0.25f};
    // 5 is the first number past the five channels 0 to 4.
    for (int channel : {AudioManager::CHANNEL_ONESHOT, 5}) {
        SCOPED_TRACE(channel);
        manager.Play(quiet, channel);
        auto out = Render(10);
        EXPECT_FLOAT_EQ(out[0], 0.5f); // neither the reference's volume nor the snapshot applies
        EXPECT_EQ(OneOffs(), 1u);
        // One second of output outlasts the 0.1 s clip. The frame after it is needed too, since
        // the finished object is removed by the world's update and not by rendering.
        Render(44100);
        world->Step(1.0 / 60);
        EXPECT_EQ(OneOffs(), 0u); // the one-off object is gone once the clip has sounded
        manager.PlayOneShot(quiet, channel);
        EXPECT_FLOAT_EQ(Render(10)[0], 0.5f);
        Render(44100);
        world->Step(1.0 / 60);
    }
    manager.PlayOneShot(quiet); // the default channel is the one-off
    EXPECT_EQ(OneOffs(), 1u);
    // An empty reference creates no object, so the count stays at the one from the call before.
    manager.PlayClipAtPoint(AudioClipReference{}, Engine::Vec3{});
    manager.Play(AudioClipReference{}, -1);
    EXPECT_EQ(OneOffs(), 1u);
    // The point passed in is not applied: the loop below expects both living one-offs at the
    // origin.
    manager.PlayClipAtPoint(quiet, Engine::Vec3{4, 5, 6});
    for (auto* obj : world->AllObjects()) {
        if (obj->Name() == "One shot audio") {
            EXPECT_EQ(obj->Position(), (Engine::Vec3{0, 0, 0}));
        }
    }
}

TEST_F(AudioManagerTest, PlaySetsUpTheSourceAndForceFalseLeavesARunningSoundAlone) {
    manager.Initialise(host);
    AudioChannel* channel = manager.GetChannel(AudioManager::CHANNEL_MUSIC);
    channel->SetVolume(0.5f);
    AudioSource* source = channel->GetAudioSource();
    int calls = 0;
    const AudioClipReference song{Clip(0.5f, 1.0f), 0.8f};
    // After the channel come the start delay in samples, force, loop, the callback and the pitch.
    // The source volume becomes channel × reference, 0.5 × 0.8 = 0.4.
    manager.Play(
        song, AudioManager::CHANNEL_MUSIC, 0, true, true, [&] { ++calls; }, 1.5f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Clip(), song.audioClip);
    EXPECT_FLOAT_EQ(source->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(source->Pitch(), 1.5f);
    EXPECT_TRUE(source->Loop());

    const AudioClipReference other{Clip(0.25f, 2.0f), 1.0f};
    int otherCalls = 0;
    // With force false and a sound running, the whole call is dropped: clip, pitch, loop flag and
    // callback stay those of the song.
    manager.Play(other, AudioManager::CHANNEL_MUSIC, 0, false, false, [&] { ++otherCalls; });
    EXPECT_EQ(source->Clip(), song.audioClip);
    EXPECT_FLOAT_EQ(source->Pitch(), 1.5f);
    EXPECT_TRUE(source->Loop());
    // Just past the song's 1.0 s. Had the refused call replaced the callback, the song's wait
    // would have raised otherCalls instead of calls.
    StepSeconds(1.1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(otherCalls, 0);

    manager.SetLooping(AudioManager::CHANNEL_MUSIC, false);
    EXPECT_FALSE(source->Loop());
    manager.Play(AudioClipReference{}, AudioManager::CHANNEL_MUSIC); // an empty clip changes nothing
    EXPECT_EQ(source->Clip(), song.audioClip);
    manager.Stop(AudioManager::CHANNEL_MUSIC);
    EXPECT_FALSE(source->IsPlaying());
    // Stop ignores numbers outside the channels, unlike the other single-channel operations, which
    // throw.
    for (int bad : {-1, 5, 99})
        manager.Stop(bad);
}

TEST_F(AudioManagerTest, TheCallbackComesOnceAfterOneClipLengthEvenWhenLooping) {
    manager.Initialise(host);
    int calls = 0;
    // The numbers tell the possible waits apart: the clip lasts 0.5 s, counting the 4410-sample
    // delay would give 0.6 s, and counting the doubled pitch would give 0.25 s. No call by 0.45 s
    // rules out the pitch, and a call by 0.55 s rules out the delay.
    manager.Play(
        AudioClipReference{Clip(0.5f, 0.5f), 1}, AudioManager::CHANNEL_SFX, 4410, true, true,
        [&] { ++calls; }, 2.0f);
    StepSeconds(0.45);
    EXPECT_EQ(calls, 0);
    StepSeconds(0.1);
    EXPECT_EQ(calls, 1); // neither the delay nor the pitch changes the wait
    StepSeconds(2.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(manager.GetAudioSourceForChannel(AudioManager::CHANNEL_SFX)->IsPlaying());
}

TEST_F(AudioManagerTest, ALaterPlayReplacesTheCallbackThatTheEarlierWaitCalls) {
    manager.Initialise(host);
    int a = 0, b = 0;
    std::vector<double> bTimes;
    const double start = world->Time();
    manager.Play(AudioClipReference{Clip(0.5f, 1.0f), 1}, AudioManager::CHANNEL_SFX, 0, true, false,
                 [&] { ++a; });
    StepSeconds(0.5);
    // The channel holds one callback, but each play starts its own wait. The first wait ends at
    // 1.0 s and the second at 0.5 + 1.0 = 1.5 s, and both then call the newer callback.
    manager.Play(AudioClipReference{Clip(0.5f, 1.0f), 1}, AudioManager::CHANNEL_SFX, 0, true, false, [&] {
        ++b;
        bTimes.push_back(world->Time());
    });
    manager.Stop(AudioManager::CHANNEL_SFX); // stopping cancels no wait
    // Brings the time to 1.7 s, past the end of both waits.
    StepSeconds(1.2);
    EXPECT_EQ(a, 0);
    ASSERT_EQ(b, 2);
    EXPECT_NEAR(bTimes[0] - start, 1.0, 1.5 / 60);
    EXPECT_NEAR(bTimes[1] - start, 1.5, 1.5 / 60);
}

TEST_F(AudioManagerTest, PauseAndUnpauseFadeLinearlyOverTheirTime) {
    manager.Initialise(host);
    AudioChannel* channel = manager.GetChannel(AudioManager::CHANNEL_MUSIC);
    channel->SetVolume(0.8f);
    AudioSource* source = channel->GetAudioSource();
    manager.Play(AudioClipReference{Clip(0.5f, 10.0f), 1}, AudioManager::CHANNEL_MUSIC);
    ASSERT_FLOAT_EQ(source->Volume(), 0.8f);

    // 0.8 over 0.5 s: 0.8 / 30 a frame of 1/60 s, the first step inside the call.
    const float perFrame = 0.8f / 30;
    // The paused flag is set at once, while the source keeps playing until the fade reaches zero.
    manager.PauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    EXPECT_TRUE(channel->GetChannelPaused());
    std::vector<float> down{source->Volume()};
    // The limit of 100 frames ends the loop even if the fade never pauses the source.
    while (source->IsPlaying() && down.size() < 100) {
        world->Step(1.0 / 60);
        down.push_back(source->Volume());
    }
    for (size_t i = 0; i < down.size(); ++i)
        EXPECT_NEAR(down[i], std::max(0.0f, 0.8f - static_cast<float>(i + 1) * perFrame), 1e-4) << i;
    // One frame of slack, because adding up float steps can reach the end a frame early or late.
    EXPECT_NEAR(static_cast<double>(down.size()), 30.0, 1.0);
    EXPECT_EQ(source->Volume(), 0.0f);
    EXPECT_TRUE(source->IsPaused());

    // The source resumes at once from volume 0 and climbs back to the channel volume of 0.8.
    manager.UnpauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    EXPECT_FALSE(channel->GetChannelPaused());
    EXPECT_TRUE(source->IsPlaying());
    std::vector<float> up{source->Volume()};
    // The exact comparison relies on the fade ending precisely on its target, not merely near it.
    while (source->Volume() != 0.8f && up.size() < 100) {
        world->Step(1.0 / 60);
        up.push_back(source->Volume());
    }
    for (size_t i = 0; i < up.size(); ++i)
        EXPECT_NEAR(up[i], std::min(0.8f, static_cast<float>(i + 1) * perFrame), 1e-4) << i;
    EXPECT_NEAR(static_cast<double>(up.size()), 30.0, 1.0);
    // One more frame lets the routine run to its end after the volume has reached the target.
    world->Step(1.0 / 60);
    EXPECT_FALSE(channel->m_pauseFn.IsRunning());
}

TEST_F(AudioManagerTest, AnInstantUnpauseAfterAPauseFadeResumesSilently) {
    manager.Initialise(host);
    AudioSource* source = manager.GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    manager.Play(AudioClipReference{Clip(0.5f, 10.0f), 1}, AudioManager::CHANNEL_MUSIC);
    manager.PauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    // Longer than the 0.5 s fade, so the source is now paused with its volume at 0.
    StepSeconds(0.6);
    // A time of zero starts no fade, so nothing raises the volume again. The next Play does,
    // because it sets the source volume afresh.
    manager.UnpauseChannel(AudioManager::CHANNEL_MUSIC, 0.0f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Volume(), 0.0f);
    EXPECT_EQ(Peak(Render(1000)), 0.0f);
    manager.Play(AudioClipReference{Clip(0.5f, 10.0f), 1}, AudioManager::CHANNEL_MUSIC);
    EXPECT_FLOAT_EQ(Render(10)[0], 0.5f);

    // Instant pause and un-pause keep the volume.
    manager.PauseChannel(AudioManager::CHANNEL_MUSIC);
    EXPECT_FALSE(source->IsPlaying());
    manager.UnpauseChannel(AudioManager::CHANNEL_MUSIC);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Volume(), 1.0f);
}

TEST_F(AudioManagerTest, ChannelVolumeFadesRunOnTheSharedRoutineRunner) {
    manager.Initialise(host);
    AudioSource* source = manager.GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    // A time of zero sets the volume within the call, with no frame needed.
    manager.SetChannelVolumeInTime(AudioManager::CHANNEL_SFX, 0.25f, 0.0f);
    EXPECT_EQ(source->Volume(), 0.25f);
    EXPECT_EQ(manager.GetChannel(AudioManager::CHANNEL_SFX)->GetVolume(), 1.0f); // the channel volume stays

    manager.SetChannelVolumeInTime(AudioManager::CHANNEL_SFX, 0.75f, 0.5f);
    EXPECT_NE(world->FindObject("GVCore.Utils.RoutineHelper"), nullptr);
    StepSeconds(0.25);
    // The fade runs from 0.25 to 0.75, so its middle is 0.5. One frame changes the volume by about
    // 0.017, which the tolerance covers.
    EXPECT_NEAR(source->Volume(), 0.5f, 0.02f); // linear: halfway after half the time
    StepSeconds(0.3);
    EXPECT_EQ(source->Volume(), 0.75f);
}

TEST_F(AudioManagerTest, OperationsOnOneChannelRefuseANumberThatIsNotAChannel) {
    manager.Initialise(host);
    // The nearest numbers on either side of the valid range 0 to 4.
    for (int bad : {-1, 5}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(manager.GetChannel(bad), std::out_of_range);
        EXPECT_THROW(manager.GetAudioSourceForChannel(bad), std::out_of_range);
        EXPECT_THROW(manager.SetLooping(bad, true), std::out_of_range);
        EXPECT_THROW(manager.SetChannelVolumeInTime(bad, 1, 1), std::out_of_range);
        EXPECT_THROW(manager.PauseChannel(bad), std::out_of_range);
        EXPECT_THROW(manager.UnpauseChannel(bad), std::out_of_range);
    }
    try {
        manager.PauseChannel(7);
    } catch (const std::out_of_range& e) {
        // The message must carry the refused number, so that a log shows which channel was asked
        // for.
        EXPECT_NE(std::string(e.what()).find("channel 7"), std::string::npos) << e.what();
    }
}

TEST_F(AudioManagerTest, OneShotsOverlayTheChannelAndSetItsPitch) {
    manager.Initialise(host);
    AudioSource* source = manager.GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    manager.GetChannel(AudioManager::CHANNEL_SFX)->SetVolume(0.1f); // the channel volume is not applied
    manager.Play(AudioClipReference{Clip(0.5f, 1.0f), 1}, AudioManager::CHANNEL_SFX);
    // Play had set the source to the channel's 0.1. Full volume here leaves the one-shot's own
    // factors visible in the mix.
    source->SetVolume(1.0f);
    manager.PlayOneShot(AudioClipReference{Clip(0.5f, 1.0f), 0.5f}, AudioManager::CHANNEL_SFX, 0.5f, 1.25f);
    EXPECT_EQ(source->OneShotCount(), 1u);
    EXPECT_FLOAT_EQ(source->Pitch(), 1.25f);
    // The running clip gives 0.5 and the one-shot adds 0.5 × 0.25, its reference volume times the
    // volume argument: 0.625 in all.
    EXPECT_FLOAT_EQ(Render(10)[0], 0.5f + 0.5f * 0.25f);
    manager.PlayOneShot(AudioClipReference{}, AudioManager::CHANNEL_SFX);
    EXPECT_EQ(source->OneShotCount(), 1u);
}

TEST_F(AudioManagerTest, AdvertsMuteThroughTheNoneSnapshotWithoutTouchingTheSwitches) {
    manager.Initialise(host);
    manager.SFXEnabled(false);
    SaveSwitch("MUSIC_ENABLED", false); // so that a save by the hooks would show
    manager.HandleAdStartedShow();
    EXPECT_EQ(Level("Music"), 0.0f);
    EXPECT_TRUE(manager.MusicEnabled());
    // The end of the advert picks the snapshot from the switches again, so Music returns while SFX
    // stays at 0 because effects are off.
    manager.HandleAdShown("done");
    EXPECT_EQ(Level("Music"), 1.0f);
    EXPECT_EQ(Level("SFX"), 0.0f);
    manager.MuteForAds();
    manager.HandleAdFailedShow();
    EXPECT_EQ(Level("Music"), 1.0f);
    // The manager's own switch is on, so a save by any of these hooks would have overwritten this
    // false.
    EXPECT_FALSE(SavedSwitch("MUSIC_ENABLED"));
}

TEST_F(AudioManagerTest, AClickOnTheEffectsChannelIsHeardAtClipTimesChannelTimesSnapshotLevel) {
    // The all snapshot of this host leaves the effects at half level.
    host->m_allSnapshot =
        Engine::AudioMixerSnapshot::Create(host->m_audioMixer, {{"Music", 1}, {"SFX", 0.5f}});
    // The replaced snapshot has to be set before this call, which applies it because both switches
    // start on.
    manager.Initialise(host);
    // This changes the source's volume, which scales one-shots; the channel's own volume would
    // not.
    manager.SetChannelVolumeInTime(AudioManager::CHANNEL_SFX, 0.5f, 0);
    const AudioClipReference click{Clip(0.5f, 0.05f), 0.8f};
    manager.PlayOneShot(click, AudioManager::CHANNEL_SFX);
    // Clip 0.5 × reference 0.8 × source 0.5 × snapshot 0.5 = 0.1.
    EXPECT_FLOAT_EQ(Peak(Render(100)), 0.5f * 0.8f * 0.5f * 0.5f);

    manager.SFXEnabled(false);
    manager.PlayOneShot(click, AudioManager::CHANNEL_SFX);
    EXPECT_EQ(Peak(Render(100)), 0.0f);

    // A start delay of 4410 samples: the sound begins 0.1 s into the output.
    Render(44100);
    // The second rendered just before lets the muted clicks run out; otherwise they would be heard
    // once effects are back on and spoil the silence check.
    manager.SFXEnabled(true);
    manager.Play(AudioClipReference{Clip(0.5f, 1.0f), 1}, AudioManager::CHANNEL_MUSIC, 4410);
    auto out = Render(4410 + 10);
    // The output holds two values per frame, so the 4410 silent frames are the first 8820 values
    // and the sound starts at index 8820.
    EXPECT_EQ(Peak(out, 0, 2 * 4410), 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 4410], 0.5f);
}

} // namespace
