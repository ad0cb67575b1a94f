// The audio library's manager: one channel per mixer group, the music and effects switches applied
// through mixer snapshots and kept in the save store, and one-off sounds.
//
// Game code reaches it through the audio half of the core facade (Umbrella::Instance()->Audio()); the
// bootstrap creates it, calls Initialise with the boot scene's AudioInterface and owns it.
//
// Channel numbers are positions in the mixer's group list (master 0, music 1, effects 2, then the
// project's, see ProjectAudioChannels). Play and PlayOneShot take a number that is not a channel as a
// request for a one-off sound (PlayClipAtPoint); Stop ignores it; the operations that act on one given
// channel (GetChannel, GetAudioSourceForChannel, SetLooping, SetChannelVolumeInTime, PauseChannel,
// UnpauseChannel) throw std::out_of_range for it.
#pragma once

#include "audio/AudioClipReference.h"
#include "audio/AudioSoundList.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Vec3.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace GVAudio {

class AudioChannel;

class AudioManager {
public:
    using Callback = std::function<void()>;

    static constexpr int CHANNEL_ONESHOT = -1;
    static constexpr int CHANNEL_MASTER = 0;
    static constexpr int CHANNEL_MUSIC = 1;
    static constexpr int CHANNEL_SFX = 2;

    // What the manager needs from its host (the boot scene's AudioInterface).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual std::shared_ptr<Engine::AudioMixer> GetAudioMixer() = 0;
        virtual std::shared_ptr<Engine::AudioMixerSnapshot> GetAllSnapshot() = 0;
        virtual std::shared_ptr<Engine::AudioMixerSnapshot> GetNoneSnapshot() = 0;
        virtual std::shared_ptr<Engine::AudioMixerSnapshot> GetMusicSnapshot() = 0;
        virtual std::shared_ptr<Engine::AudioMixerSnapshot> GetSFXSnapshot() = 0;
        virtual std::shared_ptr<GVAudio::AudioSoundList> GetAudioSoundList() = 0;
    };

    AudioManager() = default;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Stores the host; with a host, builds one channel per mixer group (objects named
    // "<group> Channel (<i>)" that survive scene loads), reads "MUSIC_ENABLED" then "SFX_ENABLED"
    // (default on) through the core facade and applies them. Without a host nothing else happens.
    // When the host is a component, the manager stops using it once it is destroyed.
    void Initialise(IDelegate* del);
    IDelegate* Delegate() const;

    // The switches. Writing one stores it, applies the snapshot and saves both ("MUSIC_ENABLED" then
    // "SFX_ENABLED"). Play requests are never refused because a switch is off.
    bool MusicEnabled() const { return m_musicEnabled; }
    void MusicEnabled(bool enabled);
    bool SFXEnabled() const { return m_sfxEnabled; }
    void SFXEnabled(bool enabled);
    void SetMusicEnable(bool enable) { MusicEnabled(enable); }

    // The host's sound list; null without a host.
    std::shared_ptr<GVAudio::AudioSoundList> AudioSoundList() const;
    // Moves the mixer at once to the snapshot of the current switches (nothing without a host).
    void UpdateChannels();
    void SaveAudioSettings();
    // Silences everything (the none snapshot) without touching the switches.
    void MuteForAds();
    void HandleAdStartedShow() { MuteForAds(); }
    void HandleAdShown(const std::string& /*s*/) { UpdateChannels(); }
    void HandleAdFailedShow() { UpdateChannels(); }

    void Play(const AudioClipReference& clipRef, int channel = CHANNEL_MASTER, std::uint64_t delay = 0,
              bool force = true, bool looping = false, Callback callback = {}, float pitch = 1.0f);
    void PlayOneShot(const AudioClipReference& clip, int channel = CHANNEL_ONESHOT, float volume = 1.0f,
                     float pitch = 1.0f);
    // A one-off sound at full volume through a temporary source that feeds no group (so no switch or
    // snapshot silences it). It always sounds at the scene origin.
    void PlayClipAtPoint(const AudioClipReference& clip, const Engine::Vec3& position = Engine::Vec3{});
    // Stops the channel; numbers that are not channels are ignored.
    void Stop(int channel = CHANNEL_MASTER);

    void SetLooping(int channel, bool looping);
    AudioChannel* GetChannel(int channel = CHANNEL_MASTER) const;
    Engine::AudioSource* GetAudioSourceForChannel(int channel) const;
    // Sets the channel source's volume now (time <= 0) or fades it linearly over `time` seconds on the
    // shared routine runner.
    void SetChannelVolumeInTime(int channel, float volume, float time);
    // The fade routine: from the source's volume to `volume` over `time` seconds of game time. Ends
    // quietly when the source goes away.
    static Engine::Routine SetVolumeInTime(Engine::Ref<Engine::AudioSource> source, float volume, float time);
    void PauseChannel(int channel = CHANNEL_MASTER, float time = 0.0f);
    void UnpauseChannel(int channel = CHANNEL_MASTER, float time = 0.0f);

    size_t ChannelCount() const { return m_channels.size(); }

private:
    AudioChannel& Checked(int channel, const char* operation) const;
    void ApplySnapshot(const std::shared_ptr<Engine::AudioMixerSnapshot>& snapshot, const char* which);

    IDelegate* m_delegate = nullptr;
    std::shared_ptr<Engine::LifeToken> m_delegateToken; // set when the host is an engine object
    std::vector<Engine::Ref<AudioChannel>> m_channels;
    bool m_sfxEnabled = true;
    bool m_musicEnabled = true;
};

} // namespace GVAudio
