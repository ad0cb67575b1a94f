// Colour checks of the palettes and cube colours, for the level checker: every cube colour, lit as
// the renderer lights a cube's faces, stands out from every palette's backdrop, and every pair of
// cube colours stays apart for players with a colour-vision deficiency.
//
//   - contrast: the WCAG contrast ratio of the top face and of the mean of a cube's visible faces
//     against the backdrop (the palette's gradient colour, drawn behind the cubes) is at least
//     MIN_CONTRAST (3 : 1, the usual bar for graphics that must be seen);
//   - colour-blind: under simulated protanopia, deuteranopia and tritanopia (Machado et al. 2009, full
//     severity, in linear RGB) every two cube colours' top faces differ by a CIEDE2000 of at least
//     MIN_DELTA_E, and so does every cube colour from each backdrop.
#pragma once

#include "engine/math/Rgba.h"

#include <string>
#include <vector>

namespace PaletteCheck {

inline constexpr float MIN_CONTRAST = 3.0f;
inline constexpr float MIN_DELTA_E = 10.0f;

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

struct NamedColour {
    std::string name;
    Engine::Rgba colour;
};

// WCAG relative luminance of an sRGB colour, and the contrast ratio of two (at least 1).
float Luminance(const Engine::Rgba& c);
float Contrast(const Engine::Rgba& a, const Engine::Rgba& b);
// The colour as a person with `vision` sees it (sRGB in, sRGB out).
Engine::Rgba Simulate(const Engine::Rgba& c, Vision vision);
// The CIEDE2000 colour difference of two sRGB colours (D65).
float DeltaE2000(const Engine::Rgba& a, const Engine::Rgba& b);
// The colours of a cube's faces as the lit shader draws them: top, then the four sides.
std::vector<Engine::Rgba> LitFaces(const Engine::Rgba& c);

// Every failure, one line each ("palettes/P4: materials/CubeA against the backdrop 2.1 : 1 (at least
// 3 : 1)"); empty when all pass.
std::vector<std::string> Problems(const std::vector<NamedColour>& backdrops,
                                  const std::vector<NamedColour>& cubes);

} // namespace PaletteCheck
