// The process-wide state of the engine, the libraries and the game (singletons, event lists, settings
// held in statics), put back as a new process starts it, for tests and benchmarks that run several
// games one after another in one process. A real process runs one game and never needs it.
//
// Each owner of such state registers its reset when the state is first made (a singleton when its
// first instance is created, a list when it is constructed); ResetAll runs every reset registered so
// far, the latest first, as a process tears its statics down. A registration stays: a reset of state
// that is not made at the time is harmless, and state made again after ResetAll needs no new one.
// Thread-safe; a reset may register another.
#pragma once

namespace Engine::StaticResets {

// Adds `reset` once (the same function registered again is ignored).
void Register(void (*reset)());
// Runs every registered reset, the latest first.
void ResetAll();

} // namespace Engine::StaticResets
