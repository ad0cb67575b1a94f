/*
 * Turns calls that carry a channel number into work on channel components, and the two sound
 * switches into one mixer snapshot. Initialise has to run first: until it has built the channel
 * list, Play and PlayOneShot can only make one-off sounds. The host and the channels are scene
 * objects that may be destroyed before the manager, so later uses go through Delegate or Checked.
 * A switch change runs from its setter through UpdateChannels to ApplySnapshot, and then to the
 * save store.
 */
#include "audio/AudioManager.h"

#include "audio/AudioChannel.h"
#include "audio/AudioSettings.h"
#include "base/RoutineHelper.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace GVAudio {

namespace {
constexpr const char* MUSIC_ENABLED_KEY = "MUSIC_ENABLED";
constexpr const char* SFX_ENABLED_KEY = "SFX_ENABLED";
} // namespace

void AudioManager::Initialise(IDelegate* del) {
    m_delegate = del;
    // Dropped first, so that the token of an earlier host cannot decide whether the new one is
    // alive. A host that is not an engine object leaves it empty and must itself outlive its use
    // here.
    m_delegateToken.reset();
    if (auto* object = dynamic_cast<Engine::Object*>(del))
        m_delegateToken = object->Token();
    if (!del)
        return;
    // Channels: one per mixer group, in the mixer's order.
    m_channels.clear();
    auto mixer = del->GetAudioMixer();
    if (!mixer)
        Engine::Log::Error("The audio interface has no mixer: no audio channels are made");
    else {
        Engine::World& world = Engine::World::Current();
        auto groups = mixer->FindMatchingGroups("");
        // Each pass appends one entry, so the loop index becomes the channel number: with three
        // groups the valid numbers are 0 to 2.
        for (size_t i = 0; i < groups.size(); ++i) {
            Engine::GameObject* obj =
                world.CreateObject(groups[i]->Name() + " Channel (" + std::to_string(i) + ")");
            auto* channel = obj->AddComponent<AudioChannel>();
            // Without this the object would go with its scene, and Checked would then throw for
            // the channel.
            world.DontDestroyOnLoad(obj);
            channel->Init(groups[i]);
            m_channels.emplace_back(channel);
        }
    }
    // The saved switches, then their snapshot.
    m_musicEnabled = AudioSettings::ReadSwitch(MUSIC_ENABLED_KEY, true);
    m_sfxEnabled = AudioSettings::ReadSwitch(SFX_ENABLED_KEY, true);
    // Must follow both reads, since it picks the snapshot from the two fields. They are set
    // directly because the setters would write the values straight back to the store.
    UpdateChannels();
}

// Gives null once the host's token reports it dead, which is why callers test the result before
// using it.
AudioManager::IDelegate* AudioManager::Delegate() const {
    if (m_delegateToken && !m_delegateToken->alive)
        return nullptr;
    return m_delegate;
}

// The field is set first because both calls below read it. Setting the value it already has still
// applies the snapshot and saves.
void AudioManager::MusicEnabled(bool enabled) {
    m_musicEnabled = enabled;
    UpdateChannels();
    SaveAudioSettings();
}

void AudioManager::SFXEnabled(bool enabled) {
    m_sfxEnabled = enabled;
    UpdateChannels();
    SaveAudioSettings();
}

std::shared_ptr<AudioSoundList> AudioManager::AudioSoundList() const {
    IDelegate* del = Delegate();
    return del ? del->GetAudioSoundList() : nullptr;
}

// A missing snapshot is logged and leaves the mixer as it was; `which` serves only the message.
void AudioManager::ApplySnapshot(const std::shared_ptr<Engine::AudioMixerSnapshot>& snapshot,
                                 const char* which) {
    if (!snapshot) {
        Engine::Log::Error(std::string("The audio interface has no ") + which + " snapshot");
        return;
    }
    snapshot->TransitionTo(0.0f);
}

void AudioManager::UpdateChannels() {
    IDelegate* del = Delegate();
    if (!del)
        return;
    // The test for both has to come first, because each single test below would also match when
    // both are on. Music off and effects on, for example, falls through to the effects snapshot.
    if (m_musicEnabled && m_sfxEnabled)
        ApplySnapshot(del->GetAllSnapshot(), "all");
    else if (m_musicEnabled)
        ApplySnapshot(del->GetMusicSnapshot(), "music");
    else if (m_sfxEnabled)
        ApplySnapshot(del->GetSFXSnapshot(), "effects");
    else
        ApplySnapshot(del->GetNoneSnapshot(), "none");
}

void AudioManager::SaveAudioSettings() {
    AudioSettings::WriteSwitch(MUSIC_ENABLED_KEY, m_musicEnabled);
    AudioSettings::WriteSwitch(SFX_ENABLED_KEY, m_sfxEnabled);
}

// Only the mixer changes, so a later UpdateChannels brings back the snapshot that the switches ask
// for.
void AudioManager::MuteForAds() {
    if (IDelegate* del = Delegate())
        ApplySnapshot(del->GetNoneSnapshot(), "none");
}

void AudioManager::Play(const AudioClipReference& clipRef, int channel, std::uint64_t delay, bool force,
                        bool looping, Callback callback, float pitch) {
    // With three channels, 0 to 2 reach a channel while -1 and 3 become one-off sounds. That path
    // takes only the clip, so delay, looping, callback and pitch play no part in it.
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) {
        PlayClipAtPoint(clipRef, Engine::Vec3{});
        return;
    }
    Checked(channel, "Play").Play(clipRef, delay, force, looping, std::move(callback), pitch);
}

void AudioManager::PlayOneShot(const AudioClipReference& clip, int channel, float volume, float pitch) {
    // CHANNEL_ONESHOT is -1, so a call that names no channel ends here.
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) {
        PlayClipAtPoint(clip, Engine::Vec3{});
        return;
    }
    Checked(channel, "PlayOneShot").PlayOneShot(clip, volume, pitch);
}

void AudioManager::PlayClipAtPoint(const AudioClipReference& clip, const Engine::Vec3& /*position*/) {
    if (!clip.audioClip)
        return;
    // Always at the origin and at full volume: the reference's volume is not applied here.
    Engine::AudioSource::PlayClipAtPoint(clip.audioClip, Engine::Vec3{}, 1.0f);
}

void AudioManager::Stop(int channel) {
    if (channel < 0 || m_channels.empty() || channel >= static_cast<int>(m_channels.size()))
        return;
    // The range is settled by now, so Checked can fail only for a channel that has been destroyed,
    // and that still throws.
    Checked(channel, "Stop").Stop();
}

// Tells a number outside the list from an entry whose channel is gone, with a different exception
// for each. Dead entries stay in the list, so the numbers of the other channels do not shift.
AudioChannel& AudioManager::Checked(int channel, const char* operation) const {
    if (channel < 0 || channel >= static_cast<int>(m_channels.size()))
        throw std::out_of_range(std::string("AudioManager::") + operation + ": channel " +
                                std::to_string(channel) + " does not exist (there are " +
                                std::to_string(m_channels.size()) + " channels)");
    AudioChannel* c = m_channels[static_cast<size_t>(channel)].Get();
    if (!c)
        throw Engine::DeadReferenceError(std::string("AudioManager::") + operation + ": channel " +
                                         std::to_string(channel) + " has been destroyed");
    return *c;
}

void AudioManager::SetLooping(int channel, bool looping) {
    Checked(channel, "SetLooping").SetLooping(looping);
}

AudioChannel* AudioManager::GetChannel(int channel) const {
    return &Checked(channel, "GetChannel");
}

Engine::AudioSource* AudioManager::GetAudioSourceForChannel(int channel) const {
    return Checked(channel, "GetAudioSourceForChannel").GetAudioSource();
}

void AudioManager::SetChannelVolumeInTime(int channel, float volume, float time) {
    Engine::AudioSource* source = Checked(channel, "SetChannelVolumeInTime").GetAudioSource();
    if (!source)
        throw std::logic_error("AudioManager::SetChannelVolumeInTime: channel " + std::to_string(channel) +
                               " has no audio source");
    if (time <= 0.0f) {
        source->SetVolume(volume);
        return;
    }
    GVCore::Utils::RoutineHelper::Instance()->Run(SetVolumeInTime(source, volume, time));
}

// The source comes as a Ref by value, so the coroutine keeps its own copy and can test it after
// each wait.
Engine::Routine AudioManager::SetVolumeInTime(Engine::Ref<Engine::AudioSource> source, float volume,
                                              float time) {
    if (!source)
        co_return;
    const float start = source->Volume();
    float timer = 0.0f;
    while (timer < time) {
        timer += Engine::Time::DeltaTime();
        // Fading from 1.0 to 0.0 over 0.5 seconds gives 0.5 at timer 0.25. A frame that carries
        // the timer to 0.6 is clamped to 1 and gives 0.0, not a value past the target.
        source->SetVolume(start + (volume - start) * std::clamp(timer / time, 0.0f, 1.0f));
        co_await Engine::NextFrame{};
        if (!source)
            co_return;
    }
    // Sets the exact target, which the interpolation may miss by rounding.
    source->SetVolume(volume);
}

void AudioManager::PauseChannel(int channel, float time) {
    Checked(channel, "PauseChannel").Pause(time);
}

void AudioManager::UnpauseChannel(int channel, float time) {
    Checked(channel, "UnpauseChannel").Unpause(time);
}

} // namespace GVAudio
