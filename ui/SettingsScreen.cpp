/*
 * Shows the player's settings as value texts and changes them on a press. The screen keeps no copy
 * of a setting: a toggle reads the current value from its owner (audio, haptics, the player
 * settings or the application), writes the opposite and calls Refresh, which reads the settings
 * again and rewrites the texts. Text size and colour changes call ApplyPlayerSettings between the
 * write and Refresh, because they affect elements already on screen. Language steps through a list
 * instead of flipping a value.
 */
#include "ui/SettingsScreen.h"

#include "audio/AudioAccess.h"
#include "audio/SimpleHaptics.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "gameplay/settings/PlayerSettings.h"
#include "puzzle/Recolour.h"
#include "ui/GameScreenManager.h"
#include "ui/Localization.h"
#include "ui/ScreenManager.h"

#include <string>

namespace UI {

// Takes no values: the text scale is read from the stored settings, so a change must be stored
// before this is called. The canvas and the world are handled apart, and a missing canvas does not
// stop the recolouring.
void ApplyPlayerSettings() {
    if (const ScreenManager* screens = ScreenManager::Registered())
        if (Engine::Canvas* canvas = screens->GetCanvas())
            canvas->SetTextScale(GVGameplay::PlayerSettings::TextScale());
    Engine::World* world = Engine::World::CurrentOrNull();
    if (!world)
        return;
    for (Recolour* recolour : world->FindComponents<Recolour>(true))
        recolour->Colour();
}

} // namespace UI

namespace {

namespace Settings = GVGameplay::PlayerSettings;

// The result may be null, and callers test for it: the toggles then change nothing, and Refresh
// shows music and effects as off.
GVCore::Umbrella::AudioAccess* Audio() {
    return GVCore::Umbrella::Instance()->Audio();
}

// The value text from the string table, kept in the player's language.
void Show(const Engine::Ref<Engine::Text>& text, const char* key) {
    if (Engine::Text* t = text.Get())
        UI::Localization::SetLocalizedText(*t, key);
}

// Gives string-table keys, not display text; Show looks them up.
const char* OnOff(bool on) {
    return on ? "settings.on" : "settings.off";
}

// The name of the language the texts are in, in that language.
std::string LanguageName() {
    const std::string current = UI::Localization::Current();
    for (const UI::LanguageInfo& language : UI::Localization::Languages())
        if (current == language.code)
            return language.name;
    // A code that matches no listed language is returned as it is, in place of a name.
    return current;
}

} // namespace

void SettingsScreen::OnCreate() {
    // Right from the first frame it is drawn, not the template's texts.
    Refresh();
}

void SettingsScreen::OnStart() {
    Refresh();
}

void SettingsScreen::Refresh() {
    GVCore::Umbrella::AudioAccess* audio = Audio();
    Show(m_musicValue, OnOff(audio && audio->MusicEnabled()));
    Show(m_effectsValue, OnOff(audio && audio->SFXEnabled()));
    Show(m_hapticsValue, OnOff(GVGameplay::SimpleHaptics::Switch()));
    Show(m_motionValue, OnOff(Settings::ReduceMotion()));
    Show(m_textSizeValue, Settings::LargeText() ? "settings.text_large" : "settings.text_normal");
    Show(m_colourValue, OnOff(Settings::ColourBlindPalettes()));
    // Set directly, as the name comes from the language list and not from a string-table key.
    if (Engine::Text* language = m_languageValue.Get())
        language->SetText(LanguageName());
    const bool canFullscreen = Engine::Application::CanSetFullscreen();
    if (Engine::GameObject* row = m_fullscreenRow.Get())
        row->SetActive(canFullscreen);
    // IsFullscreen is asked only where switching is possible; elsewhere the hidden row's value is
    // set to off.
    Show(m_fullscreenValue, OnOff(canFullscreen && Engine::Application::IsFullscreen()));
}

void SettingsScreen::ToggleMusic() {
    if (GVCore::Umbrella::AudioAccess* audio = Audio())
        audio->MusicEnabled(!audio->MusicEnabled());
    Refresh();
}

void SettingsScreen::ToggleEffects() {
    if (GVCore::Umbrella::AudioAccess* audio = Audio())
        audio->SFXEnabled(!audio->SFXEnabled());
    Refresh();
}

void SettingsScreen::ToggleHaptics() {
    GVGameplay::SimpleHaptics::Enabled(!GVGameplay::SimpleHaptics::Switch());
    Refresh();
}

void SettingsScreen::ToggleReduceMotion() {
    Settings::SetReduceMotion(!Settings::ReduceMotion());
    Refresh();
}

void SettingsScreen::ToggleTextSize() {
    Settings::SetLargeText(!Settings::LargeText());
    UI::ApplyPlayerSettings();
    Refresh();
}

void SettingsScreen::ToggleColourBlind() {
    Settings::SetColourBlindPalettes(!Settings::ColourBlindPalettes());
    UI::ApplyPlayerSettings();
    Refresh();
}

void SettingsScreen::NextLanguage() {
    // The shipped languages in turn; every text on screen follows at once.
    const std::vector<UI::LanguageInfo>& languages = UI::Localization::Languages();
    const std::string current = UI::Localization::Current();
    // Stays 0 when the current code is not listed, which picks the first language. With three
    // languages, index 2 gives (2 + 1) % 3 = 0, so the last wraps round to the first. An empty
    // list never reaches the modulo, and the check below skips SetLanguage.
    size_t next = 0;
    for (size_t i = 0; i < languages.size(); ++i)
        if (current == languages[i].code)
            next = (i + 1) % languages.size();
    if (!languages.empty())
        UI::Localization::SetLanguage(languages[next].code);
    // The language row holds plain text, so it needs this call to show the new name.
    Refresh();
}

void SettingsScreen::ToggleFullscreen() {
    // Refresh then reads the state back from the application, so the row shows the mode it
    // reports, not the one asked for.
    Engine::Application::SetFullscreen(!Engine::Application::IsFullscreen());
    Refresh();
}

void SettingsScreen::OpenAbout() {
    GameScreenManager::PushOverlay(GameScreenManager::ScreenID::ABOUT);
}

void SettingsScreen::Describe(Engine::Fields<SettingsScreen>& f) {
    f.Base<UI::Screen>()
        .Field("m_musicValue", &SettingsScreen::m_musicValue)
        .Field("m_effectsValue", &SettingsScreen::m_effectsValue)
        .Field("m_hapticsValue", &SettingsScreen::m_hapticsValue)
        .Field("m_motionValue", &SettingsScreen::m_motionValue)
        .Field("m_textSizeValue", &SettingsScreen::m_textSizeValue)
        .Field("m_colourValue", &SettingsScreen::m_colourValue)
        .Field("m_languageValue", &SettingsScreen::m_languageValue)
        .Field("m_fullscreenRow", &SettingsScreen::m_fullscreenRow)
        .Field("m_fullscreenValue", &SettingsScreen::m_fullscreenValue);
    f.Method("ToggleMusic", &SettingsScreen::ToggleMusic)
        .Method("ToggleEffects", &SettingsScreen::ToggleEffects)
        .Method("ToggleHaptics", &SettingsScreen::ToggleHaptics)
        .Method("ToggleReduceMotion", &SettingsScreen::ToggleReduceMotion)
        .Method("ToggleTextSize", &SettingsScreen::ToggleTextSize)
        .Method("ToggleColourBlind", &SettingsScreen::ToggleColourBlind)
        .Method("NextLanguage", &SettingsScreen::NextLanguage)
        .Method("ToggleFullscreen", &SettingsScreen::ToggleFullscreen)
        .Method("OpenAbout", &SettingsScreen::OpenAbout)
        .Method("Refresh", &SettingsScreen::Refresh);
}
