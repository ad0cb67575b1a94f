// The headless front end: no window, no sound device, no events; fixed steps of 1/fps as fast as the
// CPU allows, so that a seed and a frame rate repeat a run exactly (tests, bots, benchmarks).
#pragma once

#include "app/runner/Options.h"

namespace Vantage {

// Steps the game until --frames, --levels or the bot's stall guard stops it (without --autoplay and
// --frames: 600 frames), then quits cleanly (quit hooks, store saved). Prints the gameplay events with
// --events and the store with --dump-prefs (alone: the data folder's store, no game). Returns the exit
// code of the process.
int RunHeadless(const Options& options);

} // namespace Vantage
