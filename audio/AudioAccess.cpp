/*
 * Puts a null-tolerant layer between game code and the audio manager. InitialiseAudioUmbrella
 * creates the facade, whose methods then test the manager pointer before forwarding. PlaySFX and
 * PlayMusic do the same work and differ only in the default channel declared for them.
 */
#include "audio/AudioAccess.h"

#include <utility>

namespace GVCore {

// A null manager still produces a facade object; its methods then take their no-manager branch. A
// second call replaces the facade.
void Umbrella::InitialiseAudioUmbrella(std::shared_ptr<GVAudio::AudioManager> audioManager) {
    m_audioAccess = std::make_shared<AudioAccess>(std::move(audioManager));
}

Umbrella::AudioAccess::AudioAccess(std::shared_ptr<GVAudio::AudioManager> audioManager)
    : m_audioManager(std::move(audioManager)) {}

std::shared_ptr<GVAudio::AudioSoundList> Umbrella::AudioAccess::AudioSoundList() const {
    return m_audioManager ? m_audioManager->AudioSoundList() : nullptr;
}

// The manager takes the channel second, not near the end. The numeric and bool arguments convert
// implicitly, so a swapped pair would still compile. Without a manager the callback is discarded
// and never runs.
void Umbrella::AudioAccess::PlaySFX(const GVAudio::AudioClipReference& clipRef, std::uint64_t delay,
                                    bool force, bool looping, Callback callback, int channel, float pitch) {
    if (m_audioManager)
        m_audioManager->Play(clipRef, channel, delay, force, looping, std::move(callback), pitch);
}

void Umbrella::AudioAccess::PlayMusic(const GVAudio::AudioClipReference& clipRef, std::uint64_t delay,
                                      bool force, bool looping, Callback callback, int channel, float pitch) {
    if (m_audioManager)
        m_audioManager->Play(clipRef, channel, delay, force, looping, std::move(callback), pitch);
}

// Volume and channel change places in the forwarded call.
void Umbrella::AudioAccess::PlayOneShotSFX(const GVAudio::AudioClipReference& clip, float volume, int channel,
                                           float pitch) {
    if (m_audioManager)
        m_audioManager->PlayOneShot(clip, channel, volume, pitch);
}

void Umbrella::AudioAccess::Stop(int channel) {
    if (m_audioManager)
        m_audioManager->Stop(channel);
}

bool Umbrella::AudioAccess::SFXEnabled() const {
    return m_audioManager ? m_audioManager->SFXEnabled() : false;
}

void Umbrella::AudioAccess::SFXEnabled(bool enabled) {
    if (m_audioManager)
        m_audioManager->SFXEnabled(enabled);
}

bool Umbrella::AudioAccess::MusicEnabled() const {
    return m_audioManager ? m_audioManager->MusicEnabled() : false;
}

void Umbrella::AudioAccess::MusicEnabled(bool enabled) {
    if (m_audioManager)
        m_audioManager->MusicEnabled(enabled);
}

} // namespace GVCore
