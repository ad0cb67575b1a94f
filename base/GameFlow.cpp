/*
 * Reaches the controller through one installed function pointer and keeps no controller itself, so
 * each call gets the lookup's present answer.
 */
#include "base/GameFlow.h"

#include "engine/platform/Log.h"

#include <string>

namespace {
// Constant-initialised, so it is null before dynamic initialisation in other files can call
// SetLookup.
GameFlow::Lookup s_lookup = nullptr;
}

GameFlow* GameFlow::Current() {
    return s_lookup ? s_lookup() : nullptr;
}

GameFlow* GameFlow::Required(std::string_view skipped) {
    GameFlow* game = Current();
    if (!game)
        Engine::Log::Error(std::string(skipped) + (s_lookup ? " (no game flow controller: the game is quitting)"
                                                            : " (no game flow controller: its types are not "
                                                              "registered)"));
    return game;
}

void GameFlow::SetLookup(Lookup lookup) {
    s_lookup = lookup;
}
