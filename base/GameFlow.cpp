#include "base/GameFlow.h"

namespace {
GameFlow::Lookup s_lookup = nullptr;
}

GameFlow* GameFlow::Current() {
    return s_lookup ? s_lookup() : nullptr;
}

void GameFlow::SetLookup(Lookup lookup) {
    s_lookup = lookup;
}
