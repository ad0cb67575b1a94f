/*
 * Keeps one music loop on the music channel: the menu loop from creation, the main loop from the
 * first GameStarted event on. Both go through PlayLoop, which cross-fades by handing the old track
 * to a second audio source that fades out while the channel fades in. The loop now playing and the
 * app's pause state are shared by these paths, so a track started during a pause is held until the
 * app resumes.
 */
#include "game/GameMusic.h"

#include "audio/AudioAccess.h"
#include "audio/AudioChannel.h"
#include "audio/AudioManager.h"
#include "base/GameplayEvents.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>

void GameMusic::OnCreate() {
    GameplayEvents::GameStarted.Subscribe(this, &GameMusic::GameplayEvents_GameStarted);
    PlayLoop(Loop::MENU);
}

void GameMusic::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this, &GameMusic::GameplayEvents_GameStarted);
}

void GameMusic::GameplayEvents_GameStarted() {
    // Later levels start with the main loop already playing: it goes on.
    if (m_playing != Loop::MAIN)
        PlayLoop(Loop::MAIN);
}

void GameMusic::PlayLoop(Loop loop) {
    GVCore::Umbrella* umbrella = GVCore::Umbrella::Instance();
    GVCore::Umbrella::AudioAccess* audio = umbrella ? umbrella->Audio() : nullptr;
    GVAudio::AudioManager* manager = audio ? audio->Manager() : nullptr;
    // The channel number is an index, so the count must be greater than it for the music channel
    // to exist.
    if (!manager || manager->ChannelCount() <= GVAudio::AudioManager::CHANNEL_MUSIC)
        return;
    const std::shared_ptr<GVAudio::AudioSoundList> list = audio->AudioSoundList();
    if (!list)
        return;
    const GVAudio::AudioSoundList::Entry& entry = loop == Loop::MAIN ? list->MusicMain : list->MusicMenu;
    if (!entry || !entry->audioClip)
        return;
    // With nothing playing there is nothing to fade from, and during a pause the new track
    // replaces the old one directly.
    const bool crossFade = m_playing != Loop::NONE && !m_pausedByApp;
    // Must come before PlayMusic, while the channel's source still holds the old clip and its
    // position.
    if (crossFade)
        FadeOutCurrent();
    audio->PlayMusic(*entry, 0, true, true);
    if (crossFade)
        if (Engine::AudioSource* source =
                manager->GetAudioSourceForChannel(GVAudio::AudioManager::CHANNEL_MUSIC)) {
            const float full = source->Volume();
            source->SetVolume(0);
            manager->SetChannelVolumeInTime(GVAudio::AudioManager::CHANNEL_MUSIC, full, CROSS_FADE);
        }
    // Reached only once a track was requested; after an early return the old value stays, so the
    // next GameStarted tries the main loop again.
    m_playing = loop;
    if (m_pausedByApp)
        manager->PauseChannel(GVAudio::AudioManager::CHANNEL_MUSIC);
}

void GameMusic::FadeOutCurrent() {
    GVCore::Umbrella::AudioAccess* audio = GVCore::Umbrella::Instance()->Audio();
    Engine::AudioSource* source =
        audio->Manager()->GetAudioSourceForChannel(GVAudio::AudioManager::CHANNEL_MUSIC);
    if (!source || !source->IsPlaying() || !source->Clip())
        return;
    Engine::AudioSource* fading = m_fading.Get();
    if (!fading) {
        fading = Owner().AddComponent<Engine::AudioSource>();
        m_fading = fading;
    }
    fading->SetOutputAudioMixerGroup(source->OutputAudioMixerGroup());
    fading->SetClip(source->Clip());
    fading->SetLoop(true);
    fading->SetPitch(source->Pitch());
    fading->SetVolume(source->Volume());
    fading->Play();
    // The copy goes on from the channel's current sample, so the old track does not restart as it
    // fades.
    fading->SetTimeSamples(source->TimeSamples());
    StartRoutine(FadeOut(CROSS_FADE));
}

Engine::Routine GameMusic::FadeOut(float seconds) {
    const float start = m_fading ? m_fading->Volume() : 0.0f;
    float elapsed = 0;
    while (elapsed < seconds && m_fading) {
        elapsed += Engine::Time::DeltaTime();
        // Linear from the starting volume: from 0.8 over 2 seconds, 0.5 seconds in gives 0.8 * (1
        // - 0.25) = 0.6. The clamp stops a long last frame from taking the volume below zero.
        m_fading->SetVolume(start * (1.0f - std::clamp(elapsed / seconds, 0.0f, 1.0f)));
        co_await Engine::NextFrame{};
    }
    if (Engine::AudioSource* fading = m_fading.Get())
        fading->Stop();
}

void GameMusic::OnApplicationPause(bool paused) {
    // Set before the early return, so that PlayLoop knows of the pause even when no music is
    // playing yet.
    m_pausedByApp = paused;
    GVCore::Umbrella* umbrella = GVCore::Umbrella::Instance();
    GVCore::Umbrella::AudioAccess* audio = umbrella ? umbrella->Audio() : nullptr;
    GVAudio::AudioManager* manager = audio ? audio->Manager() : nullptr;
    if (!manager || m_playing == Loop::NONE ||
        manager->ChannelCount() <= GVAudio::AudioManager::CHANNEL_MUSIC)
        return;
    if (paused)
        manager->PauseChannel(GVAudio::AudioManager::CHANNEL_MUSIC);
    else
        manager->UnpauseChannel(GVAudio::AudioManager::CHANNEL_MUSIC);
    if (Engine::AudioSource* fading = m_fading.Get())
        paused ? fading->Pause() : fading->UnPause();
}
