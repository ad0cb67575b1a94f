// The in-game screen: the level label and the drag prompts.
//
// The prompts teach what the level's clamps allow: left-right where only the turn about the vertical
// axis is free, up-down where only the tilt is, four ways where both are. A guided tutorial level shows
// its prompt once the cluster has turned to its start; any other level after TUTORIAL_DELAY seconds,
// unless the player touches first. A
// drag prompt stays (looping) until the player drags; the first touch shows the stop prompt, which
// stays until the path lines up. What the player has shown they know is kept in the preference store
// (a turn along each axis, a release that lined the path up), and a prompt for it is not shown again;
// each new stage asks again for what is still unknown.
//
// Every prompt stands in free space: the largest part of the framing area (the safe area less its
// margin and the label's band; see StageFraming.h) beside the cluster's projected box (see ClusterBox),
// scaled down to fit it when it must be. Where the stage's turn sweeps the cluster over the whole
// screen, the stop prompt stands beside the cluster where the stage began instead.
#pragma once

#include "engine/input/Rect.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"
#include "ui/Screen.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Text;
class GameObject;
} // namespace Engine

class PlayerRotator;

class GameScreen : public UI::Screen {
public:
    static constexpr std::string_view ANIM_4WAY_TUTORIAL = "tut_4_directions";
    static constexpr std::string_view ANIM_L_R_TUTORIAL = "tut_left_right";
    static constexpr std::string_view ANIM_STOP_TUTORIAL = "tut_stop";
    static constexpr std::string_view ANIM_U_D_TUTORIAL = "tut_up_down";
    static constexpr std::string_view ANIM_IDLE = "game_idle";
    // Seconds without a touch before a drag prompt shows.
    static constexpr float TUTORIAL_DELAY = 4.0f;
    // A drag along an axis of at least this share of the screen's smaller side shows the player knows it.
    static constexpr float DRAG_LEARNT_SHARE = 0.05f;
    // Preference keys of what the player has shown they know (1 once shown).
    static constexpr std::string_view KNOWS_TURN = "hints.turn";     // left-right
    static constexpr std::string_view KNOWS_TILT = "hints.tilt";     // up-down
    static constexpr std::string_view KNOWS_LET_GO = "hints.let_go"; // a release that lined up

    // The directions a level's clamps let the drag turn.
    struct Directions {
        bool sideways = false; // a horizontal drag turns about the vertical axis
        bool upDown = false;   // a vertical drag tilts
    };
    static Directions AllowedDirections(const PlayerRotator& rotator);
    // The drag prompt for `directions` ("" for none).
    static std::string_view DragPrompt(Directions directions);

    Engine::Ref<Engine::Text> m_levelText;        // editor
    Engine::RoutineHandle m_tutorialDelayRoutine; // the delayed prompt while it waits

    void SetupScreen();
    // The pause button (wired in the template): the pause screen over this one.
    void Pause();
    // Waits `seconds` of game time (TUTORIAL_DELAY; on a guided level the spin to the start), then
    // shows the drag prompt.
    Engine::Routine DelayTutorialDisplay(float seconds);
    // Waits for the primary pointer to be held, stops the delayed prompt, shows the stop prompt.
    Engine::Routine WaitForInput();

    void GameplayEvents_GameStarted();
    void GameplayEvents_CameraAligned();
    void GameplayEvents_RoutingFinished();

    // The prompt shown now ("" for none) and the screen rectangle (pixels, origin bottom-left) it was
    // placed in.
    const std::string& ShownPrompt() const { return m_shown; }
    Engine::Rect PromptArea() const { return m_promptArea; }
    // The cluster's box on the screen (pixels) that `prompt` keeps clear of, in the shot the stage is
    // framed with: for the stop prompt (shown while the player turns) the cluster where the stage
    // begins, at its target and now; for a drag prompt (gone at the first touch) the cluster where the
    // stage begins, where it rests until then. Empty without a level.
    Engine::Rect ClusterBox(std::string_view prompt) const;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<GameScreen>& f);

private:
    void AskForStage(bool atOnce);
    void Show(std::string_view prompt);
    void Hide();
    // Lays the prompt's object out in the free space beside the cluster.
    void Place(Engine::GameObject& hint, std::string_view prompt);
    static bool Knows(std::string_view key);
    static void Learn(std::string_view key);
    PlayerRotator* Rotator() const;

    std::string m_shown;
    std::string m_dragPrompt; // the drag prompt this stage asks for, "" for none
    Engine::Rect m_promptArea;
    bool m_heldThisLevel = false;
    float m_draggedX = 0, m_draggedY = 0; // pixels moved along each axis while held this level
    Engine::RoutineHandle m_waitRoutine;
    struct Authored {
        Engine::Ref<Engine::Text> text;
        int fontSize = 0;
    };
    std::vector<Authored> m_authored;
};
