// Whether decoded text is UTF-8: the core's JSON writer writes other bytes as U+FFFD, so only such
// text may change on a write and read back.
#pragma once

#include "core/Value.h"

#include <cstddef>
#include <string>

namespace FuzzSupport {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool IsUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        unsigned long cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr unsigned long MIN[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < MIN[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

inline bool AllUtf8(const GVCore::Value& v);
inline bool AllUtf8(const GVCore::Table& t) {
    for (const auto& [name, value] : t)
        if (!IsUtf8(name) || !AllUtf8(value))
            return false;
    return true;
}
inline bool AllUtf8(const GVCore::Value& v) {
    if (v.IsString())
        return IsUtf8(v.AsString());
    if (v.IsTable())
        return AllUtf8(v.AsTable());
    if (v.IsList())
        for (const auto& e : v.AsList())
            if (!AllUtf8(e))
                return false;
    return true;
}

} // namespace FuzzSupport
