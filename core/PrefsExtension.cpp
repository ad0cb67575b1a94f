/*
 * Keeps 64-bit integers and booleans in a preference store by way of its string and int entries.
 * GetLong() parses the text SetLong() writes, and also accepts surrounding blanks and a leading
 * plus.
 */
#include "core/PrefsExtension.h"

#include "engine/platform/Prefs.h"

#include <charconv>
#include <string>

namespace GVGameplay {

int64_t PrefsExtension::GetLong(std::string_view key, int64_t defaultValue) {
    const std::string text = Engine::Prefs::GetString(key, "");
    if (text.empty())
        return defaultValue;
    std::string_view s = text;
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return 0;
    s = s.substr(first, s.find_last_not_of(blanks) - first + 1);
    // from_chars takes a minus but no plus, so the plus is dropped first; without the second check
    // "+-5" would read as -5.
    if (s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-')
            return 0;
    }
    int64_t value = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // Refuses overflow and trailing text: "12x" parses as 12 but stops at the x, so the answer is
    // 0.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return 0;
    return value;
}

void PrefsExtension::SetLong(std::string_view key, int64_t value) {
    Engine::Prefs::SetString(key, std::to_string(value));
}

bool PrefsExtension::GetBool(std::string_view key, bool defaultValue) {
    // A stored 2 reads as false, whatever the default.
    return Engine::Prefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PrefsExtension::SetBool(std::string_view key, bool value) {
    Engine::Prefs::SetInt(key, value ? 1 : 0);
}

} // namespace GVGameplay
