/*
 * Returns the player to the start screen through ResetGame, which Describe registers by name.
 */
#include "ui/GameOverScreen.h"

#include "ui/GameScreenManager.h"

void GameOverScreen::ResetGame() {
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::START_SCREEN, false);
}

void GameOverScreen::Describe(Engine::Fields<GameOverScreen>& f) {
    f.Base<UI::Screen>();
    f.Method("ResetGame", &GameOverScreen::ResetGame);
}
