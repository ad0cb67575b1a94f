// The texts of the pause, settings, about and level-select screens and the progress lines of the start
// and level-complete screens, in one place. Texts the templates carry as they stand (titles, button
// labels) are listed here too, so that every text these screens show can be found and translated here.
#pragma once

#include <string>
#include <string_view>

namespace UI::ScreenTexts {

// Pause.
inline constexpr std::string_view PAUSED = "Paused";
inline constexpr std::string_view RESUME = "Resume";
inline constexpr std::string_view RESTART_LEVEL = "Restart level";
inline constexpr std::string_view SETTINGS = "Settings";
inline constexpr std::string_view LEVELS = "Levels";

// Settings.
inline constexpr std::string_view MUSIC = "Music";
inline constexpr std::string_view EFFECTS = "Sound effects";
inline constexpr std::string_view HAPTICS = "Vibration";
inline constexpr std::string_view REDUCE_MOTION = "Reduce motion";
inline constexpr std::string_view TEXT_SIZE = "Text size";
inline constexpr std::string_view TEXT_NORMAL = "Normal";
inline constexpr std::string_view TEXT_LARGE = "Large";
inline constexpr std::string_view COLOUR_BLIND = "Colour-blind colours";
inline constexpr std::string_view LANGUAGE = "Language";
inline constexpr std::string_view LANGUAGE_NAME = "English";
inline constexpr std::string_view FULLSCREEN = "Fullscreen";
inline constexpr std::string_view ABOUT = "About";
inline constexpr std::string_view ON = "On";
inline constexpr std::string_view OFF = "Off";
inline constexpr std::string_view BACK = "Back";

// About: the game, its version and what it ships with.
inline constexpr std::string_view GAME_NAME = "Vantage";
inline constexpr std::string_view VERSION = "Version {0}";
inline constexpr std::string_view MADE_WITH = "Made with";
inline constexpr std::string_view CREDIT_SDL = "SDL 2 (zlib licence)";
inline constexpr std::string_view CREDIT_SQLITE = "SQLite (public domain)";
inline constexpr std::string_view CREDIT_ZLIB = "zlib (zlib licence)";
inline constexpr std::string_view CREDIT_JSON = "JSON for Modern C++ (MIT licence)";
inline constexpr std::string_view CREDIT_FONT = "DejaVu Sans font (Bitstream Vera licence)";

// Level select: the page's range, e.g. "1 – 20".
inline constexpr std::string_view PAGE_RANGE = "{0} – {1}";

// Progress.
inline constexpr std::string_view LEVELS_COMPLETED = "Levels completed: {0}";

// `text` with "{0}" (and "{1}") replaced by the arguments.
std::string Format(std::string_view text, std::string_view a, std::string_view b = {});

} // namespace UI::ScreenTexts
