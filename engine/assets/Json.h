// The JSON library, for the files that read or build values (the loaders, the codecs, the dumps).
#pragma once

#include "engine/assets/JsonFwd.h"

#include <nlohmann/json.hpp>
