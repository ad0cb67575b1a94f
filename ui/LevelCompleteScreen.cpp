/*
 * Fills in the progress and the stars when the screen is made, then moves on in two steps: the
 * press only starts the exit animation, and loading and swapping wait for
 * ReplaceScreenAndLoadNext. m_clicked is not cleared here, so one instance plays its exit once.
 */
#include "ui/LevelCompleteScreen.h"

#include "base/GameFlow.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "gameplay/progression/LevelGrades.h"
#include "puzzle/PlayerRotator.h"
#include "ui/GameScreenManager.h"
#include "ui/Localization.h"

#include <string>

std::string LevelCompleteScreen::GradeShown() {
    // The gaps keep the stars apart at the panel's large size.
    const std::string gap = "  ";
    // A rotator whose level is not done is passed over, and the stored best is shown instead.
    if (const PlayerRotator* rotator = GetWorld().FindComponent<PlayerRotator>();
        rotator && rotator->LevelDone())
        return GVGameplay::LevelGrades::Stars(rotator->Grade(), gap);
    const GameFlow* game = GameFlow::Current();
    return GVGameplay::LevelGrades::Stars(game ? GVGameplay::LevelGrades::Best(game->m_LoadedLevel()) : 0,
                                          gap);
}

void LevelCompleteScreen::OnCreate() {
    const GameFlow* game = GameFlow::Current();
    // Each text is optional: an unset reference skips that line only. Without a game flow the
    // count reads 0.
    if (Engine::Text* progress = m_progressText.Get())
        UI::Localization::SetLocalizedText(*progress, "progress.completed",
                                           {std::to_string(game ? game->ReachedLevel() : 0)});
    if (Engine::Text* grade = m_gradeText.Get())
        grade->SetText(GradeShown());
}

void LevelCompleteScreen::ResetGame() {
    if (m_clicked)
        return;
    PlayScreenAnimation(std::string(ANIM_OUT), nullptr);
    m_clicked = true;
}

void LevelCompleteScreen::ReplaceScreenAndLoadNext() {
    // Without a game flow only the load is skipped. The screens are still swapped, so the player
    // is not left on a screen whose button is already spent.
    if (GameFlow* game = GameFlow::Required("LevelCompleteScreen: the next level is not loaded"))
        game->LoadNextLevel();
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::GAMEPLAY_SCREEN, false);
}

void LevelCompleteScreen::Describe(Engine::Fields<LevelCompleteScreen>& f) {
    f.Base<UI::Screen>()
        .Field("m_progressText", &LevelCompleteScreen::m_progressText)
        .Field("m_gradeText", &LevelCompleteScreen::m_gradeText);
    f.Method("ResetGame", &LevelCompleteScreen::ResetGame)
        .Method("ReplaceScreenAndLoadNext", &LevelCompleteScreen::ReplaceScreenAndLoadNext);
}
