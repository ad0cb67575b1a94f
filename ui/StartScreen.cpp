/*
 * Shows the level reached and the number completed, updated at start and on each LevelLoaded
 * event, and controls the way out of the screen. StartGame sets m_started and plays the exit
 * animation, whose callback runs OutAnimFinished to bring in the gameplay screen and start play.
 * The same flag blocks the settings and level-select panels, so neither opens over a screen that
 * is leaving.
 */
#include "ui/StartScreen.h"

#include "base/GameFlow.h"
#include "base/GameplayEvents.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "ui/GameScreenManager.h"
#include "ui/LevelText.h"
#include "ui/Localization.h"

#include <string>

void StartScreen::OnCreate() {
    GameplayEvents::LevelLoaded.Subscribe(this, &StartScreen::GameplayEvents_LevelLoaded);
}

void StartScreen::OnDestroy() {
    // Pairs with the subscription in OnCreate, so the event does not keep a handler to a destroyed
    // screen.
    GameplayEvents::LevelLoaded.Unsubscribe(this, &StartScreen::GameplayEvents_LevelLoaded);
}

void StartScreen::OnStart() {
    UpdateLevelText();
}

void StartScreen::GameplayEvents_LevelLoaded() {
    UpdateLevelText();
}

void StartScreen::UpdateLevelText() {
    Engine::Text* text = m_levelText.Get();
    if (!text) {
        Engine::Log::Error("StartScreen: no level text is set", Owner().Name());
        return;
    }
    UI::ShowLoadedLevel(*text);
    // The level reached is the one shown; how many are behind the player is said beneath it.
    if (Engine::Text* progress = m_progressText.Get()) {
        const GameFlow* game = GameFlow::Current();
        // Without a game flow the count is 0, which hides the line; a reached level of 7 shows 7.
        const int completed = game ? game->ReachedLevel() : 0;
        // Nothing to say before the first level is done.
        progress->Owner().SetActive(completed > 0);
        if (completed > 0)
            UI::Localization::SetLocalizedText(*progress, "progress.completed", {std::to_string(completed)});
    }
}

void StartScreen::OpenSettings() {
    if (!m_started)
        GameScreenManager::PushOverlay(GameScreenManager::ScreenID::SETTINGS);
}

void StartScreen::OpenLevelSelect() {
    if (!m_started)
        GameScreenManager::PushOverlay(GameScreenManager::ScreenID::LEVEL_SELECT);
}

void StartScreen::StartGame() {
    if (m_started)
        return;
    m_started = true;
    // The callback holds a Ref and not a bare pointer: if the screen is gone when the animation
    // ends, Get gives null and play is not started.
    PlayScreenAnimation(std::string(ANIM_OUT), [self = Engine::Ref<StartScreen>(this)] {
        if (StartScreen* screen = self.Get())
            screen->OutAnimFinished();
    });
}

void StartScreen::OutAnimFinished() {
    // Nothing after this call uses a member of this screen, which has just been replaced.
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAMEPLAY_SCREEN, false);
    if (GameFlow* game = GameFlow::Required("StartScreen: the game is not started"))
        game->CallStartGame();
}

void StartScreen::Describe(Engine::Fields<StartScreen>& f) {
    f.Base<UI::Screen>()
        .Field("m_levelText", &StartScreen::m_levelText)
        .Field("m_progressText", &StartScreen::m_progressText);
    f.Method("StartGame", &StartScreen::StartGame)
        .Method("UpdateLevelText", &StartScreen::UpdateLevelText)
        .Method("OutAnimFinished", &StartScreen::OutAnimFinished)
        .Method("OpenSettings", &StartScreen::OpenSettings)
        .Method("OpenLevelSelect", &StartScreen::OpenLevelSelect);
}
