// The level-select screen (the game does not show it); it adds nothing to Screen.
#pragma once

#include "ui/Screen.h"

class LevelSelectScreen : public UI::Screen {
public:
    static void Describe(Engine::Fields<LevelSelectScreen>& f) { f.Base<UI::Screen>(); }
};
