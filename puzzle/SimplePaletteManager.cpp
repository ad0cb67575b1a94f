/*
 * Picks a palette by level number, cycling through the list.
 */
#include "puzzle/SimplePaletteManager.h"

#include <stdexcept>
#include <string>

namespace GVGameplay {

void SimplePaletteManager::Describe(Engine::Fields<SimplePaletteManager>& f) {
    f.Field("m_palettes", &SimplePaletteManager::m_palettes);
}

std::shared_ptr<SimplePaletteScriptable> SimplePaletteManager::GetPaletteForLevel(int levelIndex) {
    // Converted to int so that the remainder below is signed; the zero test must come before it,
    // as it would divide by zero.
    const int count = static_cast<int>(m_palettes.size());
    if (count == 0)
        throw std::logic_error("SimplePaletteManager: m_palettes is empty, no palette for level " +
                               std::to_string(levelIndex));
    // With 3 palettes level 7 gives 1, -3 gives 0 and -1 gives -1, which is rejected.
    const int position = levelIndex % count;
    if (position < 0)
        throw std::out_of_range("SimplePaletteManager: no palette at position " + std::to_string(position) +
                                " for level " + std::to_string(levelIndex));
    return m_palettes[static_cast<size_t>(position)];
}

} // namespace GVGameplay
