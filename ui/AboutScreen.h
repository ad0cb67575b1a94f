// The about panel, over the settings screen: the game's name, its version and the licences of what it
// ships with (SDL, SQLite, zlib, JSON for Modern C++, the font); the texts are the template's, the
// version is set when the panel is made.
#pragma once

#include "engine/scene/Object.h"
#include "ui/Screen.h"

#include <string>

namespace Engine {
class Text;
}

class AboutScreen : public UI::Screen {
public:
    // The version this build was made as.
    static std::string GameVersion();

    Engine::Ref<Engine::Text> m_versionText; // editor field

    void OnCreate() override;

    static void Describe(Engine::Fields<AboutScreen>& f);
};
