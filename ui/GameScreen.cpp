#include "ui/GameScreen.h"

#include "base/GameFlow.h"
#include "base/GameplayEvents.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "puzzle/PlayerRotator.h"
#include "ui/LevelText.h"
#include "ui/PauseScreen.h"

#include <string>

void GameScreen::OnCreate() {
    GameplayEvents::GameStarted.Subscribe(this, &GameScreen::GameplayEvents_GameStarted);
    // The screen is drawn in the frame it is made, before its first frame starts it: the label is right
    // from that frame on, not the template's.
    if (m_levelText)
        SetupScreen();
}

void GameScreen::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this, &GameScreen::GameplayEvents_GameStarted);
}

void GameScreen::OnStart() {
    SetupScreen();
}

void GameScreen::Pause() {
    PauseScreen::Open();
}

void GameScreen::SetupScreen() {
    Engine::Text* text = m_levelText.Get();
    if (!text) {
        Engine::Log::Error("GameScreen: no level text is set", Owner().Name());
        return;
    }
    UI::ShowLoadedLevel(*text);
}

// When a level starts:
//   1. the level label is written;
//   2. a guided tutorial level shows its fixed prompt (level 0 left-right, level 1 up-down) and
//      nothing else;
//   3. any other level, on an active screen, starts the delayed tutorial prompt and the wait for input.
void GameScreen::GameplayEvents_GameStarted() {
    // 1.
    SetupScreen();
    // 2. A guided tutorial level shows its fixed prompt and nothing else.
    const PlayerRotator* rotator = GetWorld().FindComponent<PlayerRotator>();
    if (!rotator) {
        Engine::Log::Error(
            "GameScreen: the loaded level has no PlayerRotator, so no tutorial prompt is shown",
            Owner().Name());
        return;
    }
    if (rotator->m_TutorialLevel()) {
        GameFlow* game = GameFlow::Required("GameScreen: no tutorial prompt is shown");
        const int level = game ? game->m_LoadedLevel() : -1;
        if (level == 0)
            PlayScreenAnimation(std::string(ANIM_L_R_TUTORIAL), nullptr);
        else if (level == 1)
            PlayScreenAnimation(std::string(ANIM_U_D_TUTORIAL), nullptr);
        return;
    }
    // 3. Routines run only on an active screen.
    if (!Owner().ActiveInHierarchy()) {
        Engine::Log::Error("GameScreen: the screen is inactive, so no tutorial prompt is started",
                           Owner().Name());
        return;
    }
    m_tutorialDelayRoutine = StartRoutine(DelayTutorialDisplay());
    StartRoutine(WaitForInput());
}

Engine::Routine GameScreen::DelayTutorialDisplay() {
    co_await Engine::Seconds{TUTORIAL_DELAY};
    PlayScreenAnimation(std::string(ANIM_4WAY_TUTORIAL), nullptr);
}

Engine::Routine GameScreen::WaitForInput() {
    co_await Engine::Until{[] { return Engine::Input::GetMouseButton(0); }};
    // A delayed prompt still waiting never shows; stopping a finished one is harmless.
    if (m_tutorialDelayRoutine.IsRunning())
        StopRoutine(m_tutorialDelayRoutine);
    PlayScreenAnimation(std::string(ANIM_STOP_TUTORIAL), nullptr);
}

void GameScreen::Describe(Engine::Fields<GameScreen>& f) {
    f.Base<UI::Screen>().Field("m_levelText", &GameScreen::m_levelText);
    f.Method("SetupScreen", &GameScreen::SetupScreen).Method("Pause", &GameScreen::Pause);
}
