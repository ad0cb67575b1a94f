// The game's palettes: each carries a background and a gradient colour, and the palette of a level
// follows from the loaded level number (see GetNewIndex).
#pragma once

#include "engine/math/Rgba.h"
#include "puzzle/SimplePaletteManager.h"

#include <memory>

class ProjectPalette : public GVGameplay::SimplePaletteScriptable {
public:
    Engine::Rgba background;
    Engine::Rgba gradient;

    static void Describe(Engine::Fields<ProjectPalette>& f);
};

class ProjectPaletteManager : public GVGameplay::SimplePaletteManager {
public:
    // Which palette colour an element takes; any other value gives MISSING_COLOUR.
    enum class Location : int {
        BACKGROUND_COLOR = 0,
        GRADIANT_COLOR = 1,
    };
    static constexpr Engine::Rgba MISSING_COLOUR{1, 0, 1, 1};

    // Levels up to this number all use palette 0.
    int m_numPalettes = 0;
    // The stage colours used instead of m_palettes while the player's colour-blind setting is on
    // (chosen by the same number); empty: m_palettes always.
    std::vector<std::shared_ptr<ProjectPalette>> m_colourBlindPalettes;

    // The palette singleton, typed as this class.
    static ProjectPaletteManager* Instance();

    // The palette number for the loaded level L: 0 while L <= m_numPalettes (also -1 before any
    // level), else L - round(L / 10) with halves rounded to the even neighbour.
    int GetNewIndex() const;
    static int PaletteNumberFor(int loadedLevel, int numPalettes);
    // GetPaletteForLevel(index) as a ProjectPalette (from m_colourBlindPalettes, the index taken modulo
    // their number, while the colour-blind setting is on). Throws std::logic_error when that entry is none or
    // not a ProjectPalette.
    std::shared_ptr<ProjectPalette> GetPalette(int index);
    Engine::Rgba GetColourForlocation(Location location);

    static void Describe(Engine::Fields<ProjectPaletteManager>& f);
};

VANTAGE_ENUM_NAMES(ProjectPaletteManager::Location,
                   {{"BACKGROUND_COLOR", ProjectPaletteManager::Location::BACKGROUND_COLOR},
                    {"GRADIANT_COLOR", ProjectPaletteManager::Location::GRADIANT_COLOR}})
