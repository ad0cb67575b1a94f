// The JSON value type by name only, for headers that pass values through without looking inside them.
// Files that read or build values include engine/assets/Json.h.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace Engine {
using Json = nlohmann::json;
} // namespace Engine
