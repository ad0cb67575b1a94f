// The settings screen, over the screen it was opened from (an overlay): music, sound effects and
// vibration as three switches, reduce motion, text size, colour-blind-safe colours, language,
// fullscreen (where the platform can switch) and the about panel. Each row is a button; its value text
// shows the setting and a press changes it, stores it at once and puts it into effect (ApplyPlayerSettings).
#pragma once

#include "engine/scene/Object.h"
#include "ui/Screen.h"

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace UI {
// Puts the stored settings into effect on what is on screen now: the root canvas's text size and the
// colours of every recoloured element. The game flow calls it at start; the settings screen after
// each change.
void ApplyPlayerSettings();
} // namespace UI

class SettingsScreen : public UI::Screen {
public:
    // Editor fields: the value text of each row; the fullscreen row is hidden where the platform
    // cannot switch.
    Engine::Ref<Engine::Text> m_musicValue;
    Engine::Ref<Engine::Text> m_effectsValue;
    Engine::Ref<Engine::Text> m_hapticsValue;
    Engine::Ref<Engine::Text> m_motionValue;
    Engine::Ref<Engine::Text> m_textSizeValue;
    Engine::Ref<Engine::Text> m_colourValue;
    Engine::Ref<Engine::Text> m_languageValue;
    Engine::Ref<Engine::GameObject> m_fullscreenRow;
    Engine::Ref<Engine::Text> m_fullscreenValue;

    void ToggleMusic();
    void ToggleEffects();
    void ToggleHaptics();
    void ToggleReduceMotion();
    void ToggleTextSize();
    void ToggleColourBlind();
    void NextLanguage();
    void ToggleFullscreen();
    void OpenAbout();
    // Every value text from the stored settings.
    void Refresh();

    void OnCreate() override;
    void OnStart() override;

    static void Describe(Engine::Fields<SettingsScreen>& f);
};
