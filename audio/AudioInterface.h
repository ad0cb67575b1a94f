// The host of the audio manager on the boot scene: the mixer, its four snapshots and the sound list,
// set in the editor and handed out unchanged.
#pragma once

#include "audio/AudioManager.h"
#include "audio/AudioSoundList.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

#include <memory>

namespace GVAudio::Interface {

class AudioInterface : public Engine::Component, public AudioManager::IDelegate {
public:
    std::shared_ptr<Engine::AudioMixer> m_audioMixer;
    std::shared_ptr<Engine::AudioMixerSnapshot> m_allSnapshot;   // music and effects audible
    std::shared_ptr<Engine::AudioMixerSnapshot> m_noneSnapshot;  // both silent
    std::shared_ptr<Engine::AudioMixerSnapshot> m_musicSnapshot; // music only
    std::shared_ptr<Engine::AudioMixerSnapshot> m_sfxSnapshot;   // effects only
    std::shared_ptr<GVAudio::AudioSoundList> m_audioSoundList;

    std::shared_ptr<Engine::AudioMixer> GetAudioMixer() override { return m_audioMixer; }
    std::shared_ptr<Engine::AudioMixerSnapshot> GetAllSnapshot() override { return m_allSnapshot; }
    std::shared_ptr<Engine::AudioMixerSnapshot> GetNoneSnapshot() override { return m_noneSnapshot; }
    std::shared_ptr<Engine::AudioMixerSnapshot> GetMusicSnapshot() override { return m_musicSnapshot; }
    std::shared_ptr<Engine::AudioMixerSnapshot> GetSFXSnapshot() override { return m_sfxSnapshot; }
    std::shared_ptr<GVAudio::AudioSoundList> GetAudioSoundList() override { return m_audioSoundList; }

    static void Describe(Engine::Fields<AudioInterface>& f) {
        f.Field("m_audioMixer", &AudioInterface::m_audioMixer)
            .Field("m_allSnapshot", &AudioInterface::m_allSnapshot)
            .Field("m_noneSnapshot", &AudioInterface::m_noneSnapshot)
            .Field("m_musicSnapshot", &AudioInterface::m_musicSnapshot)
            .Field("m_sfxSnapshot", &AudioInterface::m_sfxSnapshot)
            .Field("m_audioSoundList", &AudioInterface::m_audioSoundList);
    }
};

} // namespace GVAudio::Interface
