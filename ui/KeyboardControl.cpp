/*
 * Turns the keys of one frame into actions on the top screen: Escape goes first and ends the
 * frame, then the focus moves, then the focused button is pressed. The focus itself lives in the
 * event system's selected object, which MoveFocus writes and Press reads. Both collect the buttons
 * afresh at each key, so no button pointer is kept between frames.
 */
#include "ui/KeyboardControl.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "ui/GameScreen.h"
#include "ui/GameScreenManager.h"
#include "ui/LevelCompleteScreen.h"
#include "ui/PauseScreen.h"
#include "ui/StartScreen.h"

#include <algorithm>

using Engine::Key;

std::vector<Engine::Button*> KeyboardControl::Buttons(UI::Screen& screen) {
    std::vector<Engine::Button*> buttons = screen.Owner().GetComponentsInChildren<Engine::Button>(false);
    // remove_if keeps the order of what remains, and MoveFocus and Press rely on it for "next" and
    // "first".
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                 [](const Engine::Button* b) { return !b->IsInteractable(); }),
                  buttons.end());
    return buttons;
}

void KeyboardControl::OnUpdate() {
    UI::Screen* top = GameScreenManager::CurrentScreen();
    if (!top || !top->Owner().ActiveInHierarchy())
        return;
    // Going back can change which screen is on top, so the frame ends here and the code below does
    // not go on with the old one.
    if (Engine::Input::GetKeyDown(Key::Escape)) {
        Back(*top);
        return;
    }
    // On the in-game screen the arrows belong to the cluster.
    const bool inGame = dynamic_cast<GameScreen*>(top) != nullptr;
    if (!inGame) {
        if (Engine::Input::GetKeyDown(Key::Tab) || Engine::Input::GetKeyDown(Key::Down) ||
            Engine::Input::GetKeyDown(Key::Right))
            MoveFocus(*top, 1);
        else if (Engine::Input::GetKeyDown(Key::Up) || Engine::Input::GetKeyDown(Key::Left))
            MoveFocus(*top, -1);
    }
    // Tested after the focus has moved: Tab and Enter in the same frame press the newly focused
    // button.
    if (Engine::Input::GetKeyDown(Key::Enter) || Engine::Input::GetKeyDown(Key::Space))
        Press(*top);
}

void KeyboardControl::Back(UI::Screen& top) {
    if (dynamic_cast<GameScreen*>(&top)) {
        PauseScreen::Open();
        return;
    }
    // The screens of the level's life have no way back; the panels over them have.
    if (dynamic_cast<StartScreen*>(&top) || dynamic_cast<LevelCompleteScreen*>(&top))
        return;
    top.OnBackPressed();
}

void KeyboardControl::MoveFocus(UI::Screen& top, int step) {
    const std::vector<Engine::Button*> buttons = Buttons(top);
    if (buttons.empty())
        return;
    Engine::EventSystem& events = Engine::EventSystem::Current(GetWorld());
    const Engine::GameObject* selected = events.CurrentSelectedGameObject();
    // A selected object that is not among these buttons, such as one no longer interactable,
    // counts as nothing focused.
    const auto at = std::find_if(buttons.begin(), buttons.end(),
                                 [&](const Engine::Button* b) { return &b->Owner() == selected; });
    // Signed, because a step back can go below zero. With 3 buttons, back from the first gives (0
    // - 1) % 3 = -1, then (-1 + 3) % 3 = 2, the last; forward from the last gives 3 % 3 = 0.
    const int count = static_cast<int>(buttons.size());
    // From nothing focused, the first step lands on the first button (or, back, on the last).
    int index = at == buttons.end()
                    ? (step > 0 ? 0 : count - 1)
                    : ((static_cast<int>(at - buttons.begin()) + step) % count + count) % count;
    events.SetSelectedGameObject(&buttons[static_cast<size_t>(index)]->Owner());
    events.SetFocusVisible(true);
}

void KeyboardControl::Press(UI::Screen& top) {
    const std::vector<Engine::Button*> buttons = Buttons(top);
    if (buttons.empty())
        return;
    Engine::EventSystem& events = Engine::EventSystem::Current(GetWorld());
    const Engine::GameObject* selected = events.CurrentSelectedGameObject();
    // Stays the first button unless the selected object is found in the list.
    Engine::Button* target = buttons.front();
    for (Engine::Button* b : buttons)
        if (&b->Owner() == selected)
            target = b;
    // In the game, Enter presses nothing by itself: its one button pauses, and Esc does that.
    if (dynamic_cast<GameScreen*>(&top) && &target->Owner() != selected)
        return;
    target->Press();
}
