// The gameplay library's palette manager: a singleton holding a list of palette assets and choosing
// one by level number. Games derive their own palette type and manager from these.
#pragma once

#include "base/MonoSingleton.h"
#include "engine/assets/AssetDatabase.h"

#include <memory>
#include <vector>

namespace GVGameplay {

// Base of every palette asset; it has no fields of its own.
class SimplePaletteScriptable : public Engine::Asset {
public:
    static void Describe(Engine::Fields<SimplePaletteScriptable>&) {}
};

class SimplePaletteManager : public GVCore::Utils::MonoSingleton<SimplePaletteManager> {
public:
    std::vector<std::shared_ptr<SimplePaletteScriptable>> m_palettes;

    // The palette at levelIndex modulo the number of palettes (the remainder keeps the sign of
    // levelIndex). Throws std::logic_error when there are no palettes and std::out_of_range when the
    // remainder is negative.
    virtual std::shared_ptr<SimplePaletteScriptable> GetPaletteForLevel(int levelIndex);

    static void Describe(Engine::Fields<SimplePaletteManager>& f);

protected:
    void Init() override {}
};

} // namespace GVGameplay
