#include "ui/StartScreen.h"

#include "base/GameFlow.h"
#include "base/GameplayEvents.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "ui/GameScreenManager.h"
#include "ui/LevelText.h"

#include <string>

void StartScreen::OnCreate() {
    GameplayEvents::LevelLoaded.Subscribe(this, &StartScreen::GameplayEvents_LevelLoaded);
}

void StartScreen::OnDestroy() {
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
}

void StartScreen::StartGame() {
    if (m_started)
        return;
    m_started = true;
    PlayScreenAnimation(std::string(ANIM_OUT), [self = Engine::Ref<StartScreen>(this)] {
        if (StartScreen* screen = self.Get())
            screen->OutAnimFinished();
    });
}

void StartScreen::OutAnimFinished() {
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAMEPLAY_SCREEN, false);
    if (GameFlow* game = GameFlow::Required("StartScreen: the game is not started"))
        game->CallStartGame();
}

void StartScreen::Describe(Engine::Fields<StartScreen>& f) {
    f.Base<UI::Screen>().Field("m_levelText", &StartScreen::m_levelText);
    f.Method("StartGame", &StartScreen::StartGame)
        .Method("UpdateLevelText", &StartScreen::UpdateLevelText)
        .Method("OutAnimFinished", &StartScreen::OutAnimFinished);
}
