/*
 * Drives one audio source through immediate calls and two kinds of routine. Play sets up the
 * source and starts OnClipEnd, which later runs the stored callback; timed Pause and Unpause start
 * Lerp, with its handle in m_pauseFn. Init must come first, since Source throws when there is no
 * audio source.
 */
#include "audio/AudioChannel.h"

#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace GVAudio {

Engine::AudioSource& AudioChannel::Source(const char* operation) const {
    Engine::AudioSource* source = m_audioSource.Get();
    if (!source)
        throw std::logic_error(std::string("AudioChannel::") + operation + " on '" + Owner().Name() +
                               "': the channel has no audio source (Init was not called, or it is gone)");
    return *source;
}

void AudioChannel::Init(std::shared_ptr<Engine::AudioMixerGroup> mixerGroup) {
    m_audioMixerGroup = std::move(mixerGroup);
    m_audioSource = Owner().AddComponent<Engine::AudioSource>();
    m_audioSource->SetOutputAudioMixerGroup(m_audioMixerGroup);
}

void AudioChannel::SetLooping(bool looping) {
    Source("SetLooping").SetLoop(looping);
}

void AudioChannel::Play(const AudioClipReference& clip, std::uint64_t delay, bool force, bool looping,
                        Callback callback, float pitch) {
    // 1-2. An empty clip, or a playing source that is not to be interrupted: nothing happens.
    if (!clip.audioClip)
        return;
    Engine::AudioSource& source = Source("Play");
    if (source.IsPlaying() && !force)
        return;
    // 3. Clip, pitch, callback, volume, loop flag.
    source.SetClip(clip.audioClip);
    source.SetPitch(pitch);
    m_callback = std::move(callback);
    // A channel volume of 0.5 and a clip volume of 0.8 give 0.4.
    source.SetVolume(m_baseVolume * clip.volume);
    source.SetLoop(looping);
    // 4-5. The end-of-clip wait (the clip's plain length), then the sound itself.
    StartRoutine(OnClipEnd(clip.audioClip->Length()));
    source.Play(delay);
}

void AudioChannel::PlayOneShot(const AudioClipReference& clip, float volume, float pitch) {
    if (!clip.audioClip)
        return;
    Engine::AudioSource& source = Source("PlayOneShot");
    source.PlayOneShot(clip.audioClip, clip.volume * volume);
    source.SetPitch(pitch);
}

void AudioChannel::Stop() {
    Source("Stop").Stop();
}

void AudioChannel::Pause(float time) {
    m_channelPaused = true;
    if (Engine::Approximately(time, 0.0f) || time < 0.0f) { // a negative duration would fade away forever
        Source("Pause").Pause();
        return;
    }
    // Two fades running together would both move the volume, so the old one stops first.
    if (m_pauseFn)
        StopRoutine(m_pauseFn);
    m_pauseFn = StartRoutine(Lerp(0.0f, time));
}

void AudioChannel::Unpause(float time) {
    m_channelPaused = false;
    if (Engine::Approximately(time, 0.0f) || time < 0.0f) {
        Source("Unpause").UnPause();
        return;
    }
    if (m_pauseFn)
        StopRoutine(m_pauseFn);
    // The target is passed by value, so a SetVolume during the fade does not redirect it.
    m_pauseFn = StartRoutine(Lerp(m_baseVolume, time));
}

Engine::Routine AudioChannel::OnClipEnd(float delay) {
    // The callback is looked up after the wait: with a 5 s clip started at 0 and a 3 s clip at 4,
    // the second clip's callback runs at 5 and again at 7.
    co_await Engine::Seconds{delay};
    if (m_callback)
        m_callback();
}

Engine::Routine AudioChannel::Lerp(float volume, float time) {
    Engine::Ref<Engine::AudioSource> source = m_audioSource;
    const float start = source->Volume();
    // A finished fade-out leaves the source paused at volume 0, so a fade up from there has to
    // resume it.
    if (start <= 0.0f && volume > 0.0f)
        source->UnPause();
    // Both callers handle zero and negative times themselves, so this never divides by zero. From
    // 0.8 to 0 in 2 s is 0.4 per second, or 0.02 in a 0.05 s frame.
    const float speed = std::fabs(volume - start) / time; // volume per second
    for (;;) {
        // Tested before stepping, so a fade already at its target ends without waiting a frame.
        if (Engine::Approximately(source->Volume(), volume)) {
            source->SetVolume(volume);
            if (volume <= 0.0f)
                source->Pause();
            co_return;
        }
        source->SetVolume(Engine::MoveTowards(source->Volume(), volume, speed * Engine::Time::DeltaTime()));
        co_await Engine::NextFrame{};
    }
}

} // namespace GVAudio
