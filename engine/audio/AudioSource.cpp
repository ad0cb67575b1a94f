/*
 * Keeps the playback state of one source: a main voice, its one-shots and the pause flag. Play and
 * PlayOneShot fill in voices and register the source with the world's AudioSystem, which moves the
 * positions and drops finished voices as it mixes; the other controls only edit that state.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void AudioSource::SetVolume(float volume) {
    // NaN needs its own test, since std::max(NaN, 0.0f) returns its first argument.
    m_volume = std::isnan(volume) ? 0.0f : std::max(volume, 0.0f);
}

void AudioSource::Register() {
    AudioSystem::Of(GetWorld()).Add(this);
}

void AudioSource::Play(std::uint64_t delaySamples) {
    if (!m_clip || !IsActiveAndEnabled())
        return;
    m_main = Voice{m_clip, 0.0, delaySamples, 1.0f, true};
    m_paused = false;
    Register();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip || !IsActiveAndEnabled())
        return;
    // The pause flag is left alone, so a one-shot added to a paused source waits for UnPause.
    m_oneShots.push_back(Voice{std::move(clip), 0.0, 0, std::max(0.0f, volumeScale), true});
    Register();
}

void AudioSource::Stop() {
    m_main.active = false;
    m_main.clip.reset();
    m_oneShots.clear();
    // The source stays registered until the next mix finds no voices left; a paused one would be
    // passed over there.
    m_paused = false;
}

void AudioSource::Pause() {
    m_paused = true;
}

void AudioSource::UnPause() {
    m_paused = false;
}

float AudioSource::Time() const {
    if (!m_main.active || !m_main.clip)
        return 0.0f;
    return static_cast<float>(m_main.position / m_main.clip->Frequency());
}

std::uint64_t AudioSource::TimeSamples() const {
    if (!m_main.active)
        return 0;
    return static_cast<std::uint64_t>(m_main.position);
}

void AudioSource::SetTimeSamples(std::uint64_t frame) {
    if (!m_main.active || !m_main.clip)
        return;
    const std::uint64_t length = m_main.clip->Frames();
    if (length == 0)
        return;
    // For a clip of 100 frames, frame 250 becomes 50 when looping and 99 otherwise.
    m_main.position = static_cast<double>(m_loop ? frame % length : std::min(frame, length - 1));
}

void AudioSource::OnEnable() {
    if (m_playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vec3& position,
                                          float volume) {
    if (!clip)
        return nullptr;
    GameObject* obj = World::Current().CreateObject("One shot audio");
    obj->SetPosition(position);
    auto* source = obj->AddComponent<AudioSource>();
    source->m_clip = std::move(clip);
    source->SetVolume(volume);
    // Set before Play so that the mix which ends the clip also destroys the object.
    source->m_destroyWhenDone = true;
    source->Play();
    return source;
}

} // namespace Engine
