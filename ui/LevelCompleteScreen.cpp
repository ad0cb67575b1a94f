#include "ui/LevelCompleteScreen.h"

#include "base/GameFlow.h"
#include "engine/ui/Text.h"
#include "ui/GameScreenManager.h"
#include "ui/Localization.h"

#include <string>

void LevelCompleteScreen::OnCreate() {
    const GameFlow* game = GameFlow::Current();
    if (Engine::Text* progress = m_progressText.Get())
        UI::Localization::SetLocalizedText(*progress, "progress.completed",
                                           {std::to_string(game ? game->ReachedLevel() : 0)});
}

void LevelCompleteScreen::ResetGame() {
    if (m_clicked)
        return;
    PlayScreenAnimation(std::string(ANIM_OUT), nullptr);
    m_clicked = true;
}

void LevelCompleteScreen::ReplaceScreenAndLoadNext() {
    if (GameFlow* game = GameFlow::Current())
        game->LoadNextLevel();
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAMEPLAY_SCREEN, false);
}

void LevelCompleteScreen::Describe(Engine::Fields<LevelCompleteScreen>& f) {
    f.Base<UI::Screen>().Field("m_progressText", &LevelCompleteScreen::m_progressText);
    f.Method("ResetGame", &LevelCompleteScreen::ResetGame)
        .Method("ReplaceScreenAndLoadNext", &LevelCompleteScreen::ReplaceScreenAndLoadNext);
}
