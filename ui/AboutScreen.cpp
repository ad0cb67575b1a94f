/*
 * Fills in the panel's version text on creation, passing the build's version as the argument of a
 * localized string.
 */
#include "ui/AboutScreen.h"

#include "engine/ui/Text.h"
#include "ui/Localization.h"

#ifndef VANTAGE_VERSION
#define VANTAGE_VERSION "0.0.0"
#endif

std::string AboutScreen::GameVersion() {
    return VANTAGE_VERSION;
}

void AboutScreen::OnCreate() {
    // With no text resolved, the version is skipped.
    if (Engine::Text* text = m_versionText.Get())
        UI::Localization::SetLocalizedText(*text, "about.version", {GameVersion()});
}

void AboutScreen::Describe(Engine::Fields<AboutScreen>& f) {
    f.Base<UI::Screen>().Field("m_versionText", &AboutScreen::m_versionText);
}
