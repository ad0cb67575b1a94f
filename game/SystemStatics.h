// Puts every process-wide state of the core, its libraries and the game's singletons back as a new
// process starts: for tests and benchmarks that run several games one after another in one process.
// A real process runs one game and never needs it.
#pragma once

namespace Vantage {
void ResetSystemStaticsForTests();
} // namespace Vantage
