// The user's locale, for the few things game text takes from it: grouped whole numbers and the order of
// names.
//
// Rules:
// - The locale is named by the environment: LC_ALL, else the category's own variable (LC_NUMERIC for
//   numbers, LC_COLLATE for names), else LANG; the first one that is set and not empty wins. SetCurrent
//   overrides the environment for both (the game's own language choice, tests).
// - "C" and "POSIX" (with or without a suffix such as ".UTF-8") and no setting at all mean that nobody
//   chose a language: they read as "en_US", so a fresh machine shows "1,234,567".
// - A named locale that is not installed on the machine falls back: numbers are grouped the en-US way
//   (',' every three digits), names compare in byte order (which is code-point order for UTF-8).
// - Installed locales are opened once and kept; every function may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Locale {
public:
    // The locale names are compared under (LC_ALL / LC_COLLATE / LANG, or the override), "en_US" when
    // none is chosen.
    static std::string Current();
    // The locale numbers are written in (LC_ALL / LC_NUMERIC / LANG, or the override).
    static std::string CurrentNumeric();
    // Replaces the environment's choice for every category; nullopt goes back to the environment.
    static void SetCurrent(std::optional<std::string> name);

    // The whole number with the thousands grouping of the current locale and no decimals:
    // 1234567 -> "1,234,567" under en-US, "1.234.567" under de-DE.
    static std::string FormatThousands(long long value);
    // The same with an explicit separator and grouping (the sizes of the digit groups from the right,
    // the last size repeating; an empty grouping or a size of 0 ends the grouping).
    static std::string FormatGrouped(long long value, std::string_view separator, std::string_view grouping);

    // Negative when a sorts before b, 0 when they are equivalent, positive when after, under the
    // current locale's collation (byte order when that locale is not installed).
    static int Compare(std::string_view a, std::string_view b);

    // True when the named locale is installed (directly or as "<name>.UTF-8").
    static bool IsInstalled(std::string_view name);
};

} // namespace Engine
