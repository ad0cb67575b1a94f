// One channel of the audio manager: a scene object of its own (surviving scene loads) with one audio
// source that feeds one mixer group.
#pragma once

#include "audio/AudioClipReference.h"
#include "base/BaseBehaviour.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/routine/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace GVAudio {

class AudioChannel : public GVCore::Utils::BaseBehaviour {
public:
    using Callback = std::function<void()>;

    float m_baseVolume = 1.0f;
    Engine::Ref<Engine::AudioSource> m_audioSource;
    Callback m_callback; // of the most recent Play that started a clip
    std::shared_ptr<Engine::AudioMixerGroup> m_audioMixerGroup;
    bool m_channelPaused = false;
    Engine::RoutineHandle m_pauseFn; // the fade of the last timed Pause or Unpause

    // Adds the channel's source to its object and routes it into the group.
    void Init(std::shared_ptr<Engine::AudioMixerGroup> mixerGroup);

    // The channel volume only; the source's current volume is not touched.
    void SetVolume(float volume = 1.0f) { m_baseVolume = volume; }
    float GetVolume() const { return m_baseVolume; }
    bool GetChannelPaused() const { return m_channelPaused; }
    void SetLooping(bool looping);

    // Plays the clip on the source (an empty clip is ignored; with force false a playing source is left
    // alone). The callback runs once after the clip's plain length in game time (start delay, pitch and
    // looping aside); nothing cancels that wait, and it calls whichever callback the channel holds then.
    void Play(const AudioClipReference& clip, std::uint64_t delay = 0, bool force = true,
              bool looping = false, Callback callback = {}, float pitch = 1.0f);
    // Overlays the clip at the reference's volume × `volume`, then sets the source's pitch (which also
    // changes what the source is already playing).
    void PlayOneShot(const AudioClipReference& clip, float volume = 1.0f, float pitch = 1.0f);
    void Stop();
    Engine::AudioSource* GetAudioSource() const { return m_audioSource.Get(); }
    const std::shared_ptr<Engine::AudioMixerGroup>& GetAudioMixerGroup() const { return m_audioMixerGroup; }

    // time ~ 0: pause / un-pause the source at once. Otherwise a fade (replacing the previous one) to
    // volume 0, ending paused, or from the current volume back to the channel volume.
    void Pause(float time = 0.0f);
    void Unpause(float time = 0.0f);

    // The end-of-clip routine and the pause/un-pause fade.
    Engine::Routine OnClipEnd(float delay);
    Engine::Routine Lerp(float volume, float time);

    static void Describe(Engine::Fields<AudioChannel>& f) {
        f.Field("m_baseVolume", &AudioChannel::m_baseVolume);
    }

private:
    Engine::AudioSource& Source(const char* operation) const;
};

} // namespace GVAudio
