// The desktop player: a window drawing the running game, mouse and touch as input, sound to the audio
// device, pause on focus loss, a clean quit on close, and screenshots.
#pragma once

#include "app/runner/Options.h"

namespace Vantage {

// Samples per pixel of the window's multisampled drawing, where the driver offers it (else one).
inline constexpr int MSAA_SAMPLES = 4;

// True when a display can be opened (DISPLAY or WAYLAND_DISPLAY is set).
bool DisplayAvailable();
// Runs the game in a window; the exit code of the process.
int RunDesktop(const Options& options);

} // namespace Vantage
