// The start screen, shown at boot: the level label, and on a tap its exit animation, which ends by
// replacing it with the in-game screen and starting play.
#pragma once

#include "engine/scene/Object.h"
#include "ui/Screen.h"

#include <string_view>

namespace Engine {
class Text;
}

class StartScreen : public UI::Screen {
public:
    static constexpr std::string_view ANIM_OUT = "start_screen_out";

    Engine::Ref<Engine::Text> m_levelText;    // editor
    Engine::Ref<Engine::Text> m_progressText; // editor: how many levels are completed (none at first)
    bool m_started = false;                   // the player has asked to start

    // The tap action (wired in the screen template). A second tap during the exit animation is ignored.
    void StartGame();
    void UpdateLevelText();
    // The settings and level-select buttons (wired in the template): panels over this screen.
    void OpenSettings();
    void OpenLevelSelect();
    // The exit animation's completion: the in-game screen replaces this one before play starts, so it
    // already listens for GameStarted.
    void OutAnimFinished();

    void GameplayEvents_LevelLoaded();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<StartScreen>& f);
};
