// The audio half of the facade: every call forwards to the one audio manager; the play calls take the
// channel near the end, with the effects channel (2) or the music channel (1) as its default. Without a
// manager reads answer their default and the other calls do nothing.
#pragma once

#include "audio/AudioManager.h"
#include "core/Umbrella.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace GVCore {

class Umbrella::AudioAccess {
public:
    using Callback = std::function<void()>;

    explicit AudioAccess(std::shared_ptr<GVAudio::AudioManager> audioManager);

    std::shared_ptr<GVAudio::AudioSoundList> AudioSoundList() const;

    void PlaySFX(const GVAudio::AudioClipReference& clipRef, std::uint64_t delay = 0, bool force = true,
                 bool looping = false, Callback callback = {},
                 int channel = GVAudio::AudioManager::CHANNEL_SFX, float pitch = 1.0f);
    void PlayMusic(const GVAudio::AudioClipReference& clipRef, std::uint64_t delay = 0, bool force = true,
                   bool looping = false, Callback callback = {},
                   int channel = GVAudio::AudioManager::CHANNEL_MUSIC, float pitch = 1.0f);
    void PlayOneShotSFX(const GVAudio::AudioClipReference& clip, float volume = 1.0f,
                        int channel = GVAudio::AudioManager::CHANNEL_SFX, float pitch = 1.0f);
    void Stop(int channel);

    bool SFXEnabled() const;
    void SFXEnabled(bool enabled);
    bool MusicEnabled() const;
    void MusicEnabled(bool enabled);

    GVAudio::AudioManager* Manager() const { return m_audioManager.get(); }

private:
    std::shared_ptr<GVAudio::AudioManager> m_audioManager;
};

} // namespace GVCore
