/*
 * Freezes the world's clock while a pause panel lies over the game, and undoes that when the panel
 * goes. Open pushes the overlay, OnCreate stores the running time scale and sets 0, and Resume or
 * RestartLevel puts it back through ReleaseTime. OnDestroy makes the same call as a backstop, with
 * m_holdingTime ensuring that one release takes effect.
 */
#include "ui/PauseScreen.h"

#include "base/GameFlow.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "ui/GameScreen.h"
#include "ui/GameScreenManager.h"
#include "ui/ScreenManager.h"

PauseScreen* PauseScreen::Open() {
    const UI::ScreenManager* screens = UI::ScreenManager::Registered();
    UI::Screen* top = screens ? screens->GetCurrentScreen() : nullptr;
    // The cast of a null top is null too, so a missing manager or an empty stack also ends here.
    if (!dynamic_cast<GameScreen*>(top) || !top->Owner().ActiveInHierarchy())
        return nullptr;
    return dynamic_cast<PauseScreen*>(GameScreenManager::PushOverlay(GameScreenManager::ScreenID::PAUSE));
}

PauseScreen* PauseScreen::Current() {
    const UI::ScreenManager* screens = UI::ScreenManager::Registered();
    if (!screens)
        return nullptr;
    // The whole stack is searched because settings or level select may lie over the pause screen.
    for (const Engine::Ref<UI::Screen>& screen : screens->GetScreenStack())
        if (auto* pause = dynamic_cast<PauseScreen*>(screen.Get()))
            return pause;
    return nullptr;
}

void PauseScreen::OnCreate() {
    Engine::World& world = GetWorld();
    // Read before the 0 is set: a scale of 0.5 is held as 0.5 and restored as 0.5.
    m_heldTimeScale = world.TimeScale();
    m_holdingTime = true;
    world.SetTimeScale(0);
    Engine::Application::KeepScreenAwake(false);
}

void PauseScreen::OnDestroy() {
    ReleaseTime();
}

void PauseScreen::ReleaseTime() {
    if (!m_holdingTime)
        return;
    // Cleared first, so the later OnDestroy cannot overwrite a scale set since Resume.
    m_holdingTime = false;
    GetWorld().SetTimeScale(m_heldTimeScale);
}

void PauseScreen::Resume() {
    UI::ScreenManager* screens = UI::ScreenManager::Registered();
    // PopScreen removes whatever is on top, so resuming from underneath would close the wrong
    // screen.
    if (!screens || screens->GetCurrentScreen() != this) {
        Engine::Log::Error("PauseScreen: Resume while another screen is over the pause screen",
                           Owner().Name());
        return;
    }
    ReleaseTime();
    Engine::Application::KeepScreenAwake(true);
    screens->PopScreen();
}

void PauseScreen::RestartLevel() {
    GameFlow* game = GameFlow::Required("PauseScreen: the level is not restarted");
    if (!game)
        return;
    // The level on screen, or while the next one is on its way, that one.
    ReleaseTime();
    game->ReplayLevel(game->ShownLevel());
}

void PauseScreen::OpenSettings() {
    GameScreenManager::PushOverlay(GameScreenManager::ScreenID::SETTINGS);
}

void PauseScreen::OpenLevelSelect() {
    GameScreenManager::PushOverlay(GameScreenManager::ScreenID::LEVEL_SELECT);
}

void PauseScreen::OnBackPressed() {
    Resume();
}

void PauseScreen::Describe(Engine::Fields<PauseScreen>& f) {
    f.Base<UI::Screen>();
    f.Method("Resume", &PauseScreen::Resume)
        .Method("RestartLevel", &PauseScreen::RestartLevel)
        .Method("OpenSettings", &PauseScreen::OpenSettings)
        .Method("OpenLevelSelect", &PauseScreen::OpenLevelSelect);
}
