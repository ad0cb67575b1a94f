// The level-complete screen: its button plays the exit animation, whose end (an event on the clip)
// asks for the next level and brings back the in-game screen.
#pragma once

#include "ui/Screen.h"

#include <string_view>

class LevelCompleteScreen : public UI::Screen {
public:
    static constexpr std::string_view ANIM_OUT = "level_end_out";

    bool m_clicked = false; // the button has been pressed

    // The button's action (wired in the screen template); a second press is ignored.
    void ResetGame();
    // Run when the exit animation has finished (wired in the screen template): the next level is
    // requested, then the in-game screen replaces this one, in time for the next GameStarted.
    void ReplaceScreenAndLoadNext();

    static void Describe(Engine::Fields<LevelCompleteScreen>& f);
};
