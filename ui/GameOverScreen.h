// The game-over screen (the game does not show it): its action goes back to the start screen.
#pragma once

#include "ui/Screen.h"

class GameOverScreen : public UI::Screen {
public:
    void ResetGame();

    static void Describe(Engine::Fields<GameOverScreen>& f);
};
