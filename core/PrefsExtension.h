// 64-bit integers (as decimal text) and booleans (as the integer 1 or 0) in the engine's preference
// store. Acts on the store at once; committing it is left to whoever saves it.
#pragma once

#include <cstdint>
#include <string_view>

namespace GVGameplay {

class PrefsExtension {
public:
    // Absent or empty: the default; text that is not a decimal 64-bit integer: 0.
    static int64_t GetLong(std::string_view key, int64_t defaultValue = 0);
    static void SetLong(std::string_view key, int64_t value);
    // True exactly when the entry (read with default 1 or 0) is 1.
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetBool(std::string_view key, bool value);
};

} // namespace GVGameplay
