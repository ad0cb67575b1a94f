// The level-complete screen: its button plays the exit animation, whose end (an event on the clip)
// asks for the next level and brings back the in-game screen.
#pragma once

#include "engine/scene/Object.h"
#include "ui/Screen.h"

#include <string>
#include <string_view>

namespace Engine {
class Text;
}

class LevelCompleteScreen : public UI::Screen {
public:
    static constexpr std::string_view ANIM_OUT = "level_end_out";

    bool m_clicked = false;                   // the button has been pressed
    Engine::Ref<Engine::Text> m_progressText; // editor: how many levels are completed
    Engine::Ref<Engine::Text> m_gradeText;    // editor: the stars of the level just played

    // The stars this play earned (the level's rotator, once it is done), else the level's best stored
    // grade, else none ("" when the level was never graded).
    std::string GradeShown();

    // Sets the progress line and the stars.
    void OnCreate() override;

    // The button's action (wired in the screen template); a second press is ignored.
    void ResetGame();
    // Run when the exit animation has finished (wired in the screen template): the next level is
    // requested, then the in-game screen replaces this one, in time for the next GameStarted.
    void ReplaceScreenAndLoadNext();

    static void Describe(Engine::Fields<LevelCompleteScreen>& f);
};
