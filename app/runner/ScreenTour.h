// --open SCREEN: the game goes, by itself and through the same calls as a player's presses, to one of
// the screens around the puzzle and stays there (the screenshots of those screens). It starts the level
// from the start screen, waits until the character has landed ("play" stops there), then opens the
// pause screen, and over it the settings (and the about panel) or the level select; "complete" shows
// the level-complete screen of the level on screen.
#pragma once

#include <string>

namespace Engine {
class World;
}

namespace Vantage {

class ScreenTour {
public:
    explicit ScreenTour(std::string screen) : m_screen(std::move(screen)) {}
    // After each frame.
    void AfterFrame(Engine::World& world);

private:
    enum class Step { Start, Playing, Done };
    std::string m_screen;
    Step m_step = Step::Start;
    long long m_startedFrame = 0;
};

} // namespace Vantage
