// The in-game screen: the level label and the first tutorial prompts.
//
// On GameStarted a guided tutorial level (the level's PlayerRotator says so) shows its fixed prompt:
// left-right on level 0, up-down on level 1, none on others. Any other level shows the four-direction
// prompt after 4 s unless the player touches first; the first touch shows the stop prompt.
#pragma once

#include "engine/routine/Routine.h"
#include "ui/Screen.h"

#include <string_view>

namespace Engine {
class Text;
}

class GameScreen : public UI::Screen {
public:
    static constexpr std::string_view ANIM_4WAY_TUTORIAL = "tut_4_directions";
    static constexpr std::string_view ANIM_L_R_TUTORIAL = "tut_left_right";
    static constexpr std::string_view ANIM_STOP_TUTORIAL = "tut_stop";
    static constexpr std::string_view ANIM_U_D_TUTORIAL = "tut_up_down";
    // Seconds without a touch before the four-direction prompt shows.
    static constexpr float TUTORIAL_DELAY = 4.0f;

    Engine::Ref<Engine::Text> m_levelText;        // editor
    Engine::RoutineHandle m_tutorialDelayRoutine; // the delayed prompt while it waits

    void SetupScreen();
    // The pause button (wired in the template): the pause screen over this one.
    void Pause();
    // Waits TUTORIAL_DELAY seconds of game time, then shows the four-direction prompt.
    Engine::Routine DelayTutorialDisplay();
    // Waits for the primary pointer to be held, stops the delayed prompt, shows the stop prompt.
    Engine::Routine WaitForInput();

    void GameplayEvents_GameStarted();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<GameScreen>& f);
};
