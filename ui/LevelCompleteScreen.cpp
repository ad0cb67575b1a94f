#include "ui/LevelCompleteScreen.h"

#include "base/GameFlow.h"
#include "ui/GameScreenManager.h"

#include <string>

void LevelCompleteScreen::ResetGame() {
    if (m_clicked)
        return;
    PlayScreenAnimation(std::string(ANIM_OUT), nullptr);
    m_clicked = true;
}

void LevelCompleteScreen::ReplaceScreenAndLoadNext() {
    if (GameFlow* game = GameFlow::Required("LevelCompleteScreen: the next level is not loaded"))
        game->LoadNextLevel();
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAMEPLAY_SCREEN, false);
}

void LevelCompleteScreen::Describe(Engine::Fields<LevelCompleteScreen>& f) {
    f.Base<UI::Screen>();
    f.Method("ResetGame", &LevelCompleteScreen::ResetGame)
        .Method("ReplaceScreenAndLoadNext", &LevelCompleteScreen::ReplaceScreenAndLoadNext);
}
