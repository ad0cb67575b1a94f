// The audio facade for widget tests: a three-group mixer (master, music, effects), a sound list with a
// Talk and a NewRecord clip, and a way to see what the effects channel was asked to play.
#pragma once

#include "audio/AudioAccess.h"
#include "audio/AudioInterface.h"
#include "audio/AudioManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"

#include <memory>

class WidgetAudio {
public:
    explicit WidgetAudio(Engine::World& world) {
        GVCore::Umbrella::ResetForTests();
        auto mixer =
            Engine::AudioMixer::Create({{"Master", "", 1}, {"Music", "Master", 1}, {"SFX", "Master", 1}});
        auto host = world.CreateObject("Audio")->AddComponent<GVAudio::Interface::AudioInterface>();
        host->m_audioMixer = mixer;
        host->m_allSnapshot = Engine::AudioMixerSnapshot::Create(mixer, {});
        host->m_noneSnapshot = Engine::AudioMixerSnapshot::Create(mixer, {});
        host->m_musicSnapshot = Engine::AudioMixerSnapshot::Create(mixer, {});
        host->m_sfxSnapshot = Engine::AudioMixerSnapshot::Create(mixer, {});
        host->m_audioSoundList = sounds;
        sounds->Talk = GVAudio::AudioClipReference{talk, 1.0f};
        sounds->NewRecord = GVAudio::AudioClipReference{newRecord, 1.0f};
        manager->Initialise(host);
        GVCore::Umbrella::Instance()->InitialiseAudioUmbrella(manager);
    }
    ~WidgetAudio() { GVCore::Umbrella::ResetForTests(); }

    // The clip the effects channel was last asked to play, or null; forgets it.
    std::shared_ptr<Engine::AudioClip> TakePlayed() {
        Engine::AudioSource* source = manager->GetAudioSourceForChannel(GVAudio::AudioManager::CHANNEL_SFX);
        std::shared_ptr<Engine::AudioClip> played = source->IsPlaying() ? source->Clip() : nullptr;
        source->Stop();
        source->SetClip(nullptr);
        return played;
    }

    std::shared_ptr<Engine::AudioClip> talk = Engine::AudioClip::Tone(440, 1);
    std::shared_ptr<Engine::AudioClip> newRecord = Engine::AudioClip::Tone(660, 1);
    std::shared_ptr<GVAudio::AudioSoundList> sounds = std::make_shared<GVAudio::AudioSoundList>();
    std::shared_ptr<GVAudio::AudioManager> manager = std::make_shared<GVAudio::AudioManager>();
};
