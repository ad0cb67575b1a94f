// The pause screen: a panel over the in-game screen (pushed as an overlay, so the level stays in view)
// with resume, restart the level, settings and level select. Game time stands still while it is open:
// the world's time scale is 0 from its creation until Resume (or until it is destroyed, when a level
// replaces every screen), then back to what it was. The screen asks the platform to let the screen
// sleep while it is open.
#pragma once

#include "ui/Screen.h"

class PauseScreen : public UI::Screen {
public:
    // Opens the pause screen over the in-game screen when that is the top screen and shown; otherwise
    // (another screen is up, a pause is open already) nothing. Returns the screen opened, or null. The
    // pause button, Esc and the window or page going away all come here.
    static PauseScreen* Open();
    // The pause screen on the stack, or null.
    static PauseScreen* Current();

    // Back to the level: the panel leaves and game time goes on.
    void Resume();
    // The level on screen from its start.
    void RestartLevel();
    // Settings and level select open over the pause screen.
    void OpenSettings();
    void OpenLevelSelect();
    // Back (Esc) resumes.
    void OnBackPressed() override;
    // Game time goes on (once): Resume, and a level chosen from over the pause screen, call it at once;
    // the screen's destruction calls it otherwise.
    void ReleaseTime();

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<PauseScreen>& f);

private:
    float m_heldTimeScale = 1;
    bool m_holdingTime = false;
};
