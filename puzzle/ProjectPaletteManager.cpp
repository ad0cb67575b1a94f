/*
 * Turns the loaded level into a palette and hands out that palette's background or gradient
 * colour. A colour request works out a palette number from the level, fetches the palette for it
 * and picks one field. Nothing is cached here, so each request follows the current level and the
 * colour-blind setting. A missing or wrongly typed palette throws std::logic_error.
 */
#include "puzzle/ProjectPaletteManager.h"

#include "base/GameFlow.h"
#include "engine/math/MathUtil.h"
#include "gameplay/settings/PlayerSettings.h"

#include <stdexcept>
#include <string>

void ProjectPalette::Describe(Engine::Fields<ProjectPalette>& f) {
    f.Field("background", &ProjectPalette::background).Field("gradient", &ProjectPalette::gradient);
}

void ProjectPaletteManager::Describe(Engine::Fields<ProjectPaletteManager>& f) {
    f.Base<GVGameplay::SimplePaletteManager>()
        .Field("m_numPalettes", &ProjectPaletteManager::m_numPalettes)
        .Field("m_colourBlindPalettes", &ProjectPaletteManager::m_colourBlindPalettes);
}

ProjectPaletteManager* ProjectPaletteManager::Instance() {
    return GetTypedInstance<ProjectPaletteManager>();
}

int ProjectPaletteManager::PaletteNumberFor(int loadedLevel, int numPalettes) {
    if (loadedLevel > numPalettes) {
        // Rounding is half to even: with 20 palettes, level 25 gives 25 - 2 = 23, while level 35
        // gives 35 - 4 = 31.
        const float tenth = static_cast<float>(loadedLevel) / 10.0f;
        return loadedLevel - static_cast<int>(Engine::RoundHalfEven(tenth));
    }
    return 0;
}

int ProjectPaletteManager::GetNewIndex() const {
    const GameFlow* game = GameFlow::Required("ProjectPaletteManager: the first level's palette is used");
    // Without a game the level is -1, which yields number 0 for any non-negative m_numPalettes.
    return PaletteNumberFor(game ? game->m_LoadedLevel() : -1, m_numPalettes);
}

std::shared_ptr<ProjectPalette> ProjectPaletteManager::GetPalette(int index) {
    if (!m_colourBlindPalettes.empty() && GVGameplay::PlayerSettings::ColourBlindPalettes()) {
        const int count = static_cast<int>(m_colourBlindPalettes.size());
        // The second modulo keeps negative indices in range: with 4 palettes, -1 becomes 3.
        const int slot = ((index % count) + count) % count;
        if (std::shared_ptr<ProjectPalette> safe = m_colourBlindPalettes[static_cast<size_t>(slot)])
            return safe;
        throw std::logic_error("ProjectPaletteManager: colour-blind palette " + std::to_string(slot) +
                               " is none");
    }
    // Kept apart from the cast result so that the error can tell a null entry from one of another
    // type.
    std::shared_ptr<GVGameplay::SimplePaletteScriptable> entry = GetPaletteForLevel(index);
    auto palette = std::dynamic_pointer_cast<ProjectPalette>(entry);
    if (!palette)
        throw std::logic_error(std::string("ProjectPaletteManager: the palette for ") +
                               std::to_string(index) + (entry ? " is not a ProjectPalette" : " is none"));
    return palette;
}

Engine::Rgba ProjectPaletteManager::GetColourForlocation(Location location) {
    const std::shared_ptr<ProjectPalette> palette = GetPalette(GetNewIndex());
    switch (location) {
    case Location::BACKGROUND_COLOR:
        return palette->background;
    case Location::GRADIANT_COLOR:
        return palette->gradient;
    }
    return MISSING_COLOUR;
}
