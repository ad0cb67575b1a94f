/*
 * Turns a screen identity into its template's path and hands that to the screen stack. It keeps no
 * state, and an identity outside the table throws before the stack's own method runs.
 */
#include "ui/GameScreenManager.h"

#include "ui/ScreenManager.h"

#include <stdexcept>
#include <string>

std::string_view GameScreenManager::GetScreenName(ScreenID screen) {
    const int index = static_cast<int>(screen);
    // The sign is tested first, since the cast would turn a negative index into a huge size_t. 0
    // to 8 pass, so NONE yields the text "NONE"; 9 throws.
    if (index < 0 || static_cast<size_t>(index) >= ScreenNames.size())
        throw std::out_of_range("GameScreenManager::GetScreenName: no screen has the identity " +
                                std::to_string(index));
    return ScreenNames[static_cast<size_t>(index)];
}

UI::Screen* GameScreenManager::PushScreen(ScreenID screen, bool pushBehind) {
    return UI::ScreenManager::Instance()->PushScreen(std::string(GetScreenName(screen)), pushBehind);
}

UI::Screen* GameScreenManager::ReplaceScreen(ScreenID screen, bool pushBehind) {
    return UI::ScreenManager::Instance()->ReplaceScreen(std::string(GetScreenName(screen)), pushBehind);
}

void GameScreenManager::PopScreen() {
    UI::ScreenManager::Instance()->PopScreen();
}

UI::Screen* GameScreenManager::PushOverlay(ScreenID screen) {
    return UI::ScreenManager::Instance()->PushOverlay(std::string(GetScreenName(screen)));
}

UI::Screen* GameScreenManager::CurrentScreen() {
    // A missing stack is an ordinary answer here: KeyboardControl asks every frame and does
    // nothing on null.
    const UI::ScreenManager* screens = UI::ScreenManager::Registered();
    return screens ? screens->GetCurrentScreen() : nullptr;
}
