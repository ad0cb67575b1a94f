#include "game/GameMusic.h"

#include "audio/AudioAccess.h"
#include "audio/AudioChannel.h"
#include "audio/AudioManager.h"
#include "base/GameplayEvents.h"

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
    if (!manager || manager->ChannelCount() <= GVAudio::AudioManager::CHANNEL_MUSIC)
        return;
    const std::shared_ptr<GVAudio::AudioSoundList> list = audio->AudioSoundList();
    if (!list)
        return;
    const GVAudio::AudioSoundList::Entry& entry = loop == Loop::MAIN ? list->MusicMain : list->MusicMenu;
    if (!entry || !entry->audioClip)
        return;
    audio->PlayMusic(*entry, 0, true, true);
    m_playing = loop;
    if (m_pausedByApp)
        manager->PauseChannel(GVAudio::AudioManager::CHANNEL_MUSIC);
}

void GameMusic::OnApplicationPause(bool paused) {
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
}
