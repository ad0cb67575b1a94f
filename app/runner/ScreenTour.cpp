#include "app/runner/ScreenTour.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "ui/GameScreen.h"
#include "ui/GameScreenManager.h"
#include "ui/PauseScreen.h"
#include "ui/ScreenManager.h"
#include "ui/StartScreen.h"

namespace Vantage {

namespace {
// Game frames from the start of play until the character has landed and the prompt shows.
constexpr long long SETTLE_FRAMES = 150;
} // namespace

void ScreenTour::AfterFrame(Engine::World& world) {
    if (m_screen.empty() || m_step == Step::Done)
        return;
    UI::Screen* top = GameScreenManager::CurrentScreen();
    if (!top || !top->Owner().ActiveInHierarchy())
        return;
    if (m_step == Step::Start) {
        // The level has loaded once the start screen has been up for a moment.
        if (auto* start = dynamic_cast<StartScreen*>(top); start && world.FrameCount() > 10) {
            start->StartGame();
            m_step = Step::Playing;
            m_startedFrame = world.FrameCount();
        }
        return;
    }
    if (!dynamic_cast<GameScreen*>(top) || world.FrameCount() - m_startedFrame < SETTLE_FRAMES)
        return;
    m_step = Step::Done;
    if (m_screen == "play")
        return;
    if (m_screen == "complete") {
        GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::LEVEL_COMPLETE, false);
        return;
    }
    if (!PauseScreen::Open() || m_screen == "pause")
        return;
    if (m_screen == "levels") {
        GameScreenManager::PushOverlay(GameScreenManager::ScreenID::LEVEL_SELECT);
        return;
    }
    GameScreenManager::PushOverlay(GameScreenManager::ScreenID::SETTINGS);
    if (m_screen == "about")
        GameScreenManager::PushOverlay(GameScreenManager::ScreenID::ABOUT);
}

} // namespace Vantage
