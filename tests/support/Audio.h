// The audio library in tests: a world with the fixture mixer (tests/fixtures/audio), its snapshots and
// sound list, an in-memory preference store and the core facade, with sound rendered only on request
// (AudioTestWorld); and for widget tests a mixer built in code with a Talk and a NewRecord clip, and a
// way to see what the effects channel was asked to play (WidgetAudio).
#pragma once

#include "audio/AudioAccess.h"
#include "audio/AudioInterface.h"
#include "audio/AudioManager.h"
#include "audio/AudioSettings.h"
#include "base/RoutineHelper.h"
#include "core/CoreAccess.h"
#include "core/savedata/SaveDataManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"
#include "tests/support/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace TestSupport {

// The fixture host, counting how often the sound list is asked for.
class CountingInterface : public GVAudio::Interface::AudioInterface {
public:
    int soundListCalls = 0;
    std::shared_ptr<GVAudio::AudioSoundList> GetAudioSoundList() override {
        ++soundListCalls;
        return AudioInterface::GetAudioSoundList();
    }
};

class AudioTestWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        Engine::Prefs::Install(store.get());
        Engine::StaticResets::ResetAll();
        // The core facade over a fresh save store, as the bootstrap leaves it before audio starts.
        saveData = std::make_shared<GVCore::SaveData::SaveDataManager>();
        saveData->Initialise(nullptr);
        GVCore::Umbrella::Instance()->InitialiseCoreUmbrella({.saveData = saveData});
        world = std::make_unique<Engine::World>(Engine::WorldOptions{.assetsRoot = "tests/fixtures/audio"});
        Engine::AudioSystem::Of(*world).SetDriveMode(Engine::AudioDriveMode::Manual);
        auto& assets = world->Assets();
        host = world->CreateObject("Boot")->AddComponent<CountingInterface>();
        host->m_audioMixer = assets.Load<Engine::AudioMixer>("audio/Main");
        host->m_allSnapshot = assets.Load<Engine::AudioMixerSnapshot>("audio/All");
        host->m_noneSnapshot = assets.Load<Engine::AudioMixerSnapshot>("audio/None");
        host->m_musicSnapshot = assets.Load<Engine::AudioMixerSnapshot>("audio/Music");
        host->m_sfxSnapshot = assets.Load<Engine::AudioMixerSnapshot>("audio/SFX");
        host->m_audioSoundList = assets.Load<GVAudio::AudioSoundList>("audio/Sounds");
        world->Step(1.0 / 60); // frames of 1/60 s from here on
    }
    void TearDown() override {
        world.reset();
        Engine::StaticResets::ResetAll();
        Engine::Prefs::Install(nullptr);
    }

    // A mono clip holding one level throughout.
    static std::shared_ptr<Engine::AudioClip> Clip(float level, float seconds) {
        const auto frames = static_cast<size_t>(std::lround(seconds * Engine::AUDIO_OUTPUT_RATE));
        return Engine::AudioClip::Create("level", std::vector<float>(frames, level), 1);
    }
    static GVAudio::AudioClipReference Click() {
        return GVAudio::AudioClipReference{Clip(0.5f, 0.05f), 1.0f};
    }

    std::vector<float> Render(size_t frames) { return RenderSound(*world, frames); }
    static float Peak(const std::vector<float>& buf, size_t from = 0, size_t to = SIZE_MAX) {
        return TestSupport::Peak(buf, from, to);
    }
    void StepSeconds(double seconds) {
        for (long i = std::lround(seconds * 60); i > 0; --i)
            world->Step(1.0 / 60);
    }
    size_t OneOffs() const {
        size_t n = 0;
        for (auto* obj : world->AllObjects())
            n += obj->Name() == "One shot audio" && obj->IsAlive();
        return n;
    }

    // The audio half of the facade around the fixture's manager.
    void StartAudioFacade() { GVCore::Umbrella::Instance()->InitialiseAudioUmbrella(managerPtr); }
    // Names in the save store's "Audio" bucket, in the order they were first written.
    std::vector<std::string> AudioBucketOrder() const {
        std::vector<std::string> names;
        for (auto& entry : saveData->GetBucketForKey("MUSIC_ENABLED")->GetData())
            names.push_back(entry.first);
        return names;
    }
    // The saved switches, as the audio manager reads them.
    static bool SavedSwitch(const std::string& key) { return GVAudio::AudioSettings::ReadSwitch(key, true); }
    static void SaveSwitch(const std::string& key, bool value) {
        GVAudio::AudioSettings::WriteSwitch(key, value);
    }

    std::unique_ptr<Engine::PrefsStore> store = Engine::PrefsStore::InMemory();
    std::unique_ptr<Engine::World> world;
    CountingInterface* host = nullptr;
    std::shared_ptr<GVCore::SaveData::SaveDataManager> saveData;
    std::shared_ptr<GVAudio::AudioManager> managerPtr = std::make_shared<GVAudio::AudioManager>();
    GVAudio::AudioManager& manager = *managerPtr;
};

// The audio facade for widget tests: a three-group mixer (master, music, effects), a sound list with a
// Talk and a NewRecord clip.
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

} // namespace TestSupport
