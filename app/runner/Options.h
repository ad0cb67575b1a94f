// The command line of the vantage executable.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantage {

// The sides --size accepts, in pixels: below the smallest the screens' texts and buttons no longer fit
// to be played (the smallest phones are 320 points wide); above the largest no phone goes.
inline constexpr int MIN_SCREEN_SIDE = 240;
inline constexpr int MAX_SCREEN_SIDE = 8192;

struct Options {
    bool help = false;
    bool headless = false;
    std::optional<long long> frames; // stop after this many frames
    std::optional<std::string> dataDir;
    std::string assetsDir;                   // empty: the assets folder next to the executable's source tree
    double fps = 60;                         // headless frame rate
    bool quiet = false;                      // no engine log on stderr
    bool window = false;                     // insist on the desktop player
    std::string screenshot;                  // PNG written after --frames frames (desktop player)
    std::optional<long long> screenshotFrom; // --screenshot-from N: also every frame from N on, numbered
    bool benchFrames = false;                // desktop: print frame, CPU and drawing times at the end
    bool unthrottled = false;                // desktop: no vsync, no frame-rate sleep, fixed frame duration
    int windowWidth = 540;                   // --size WxH: the window (and, headless, the screen) in pixels
    int windowHeight = 960;
    std::optional<long long> startLevel; // --level N: play from the level shown as N (stored as N - 1)
    bool autoplay = false;               // the bot plays through the input layer
    std::optional<long long> levels;     // quit cleanly after this many more levels are completed
    bool events = false;                 // one JSON line on stdout per gameplay event
    unsigned long long seed = 1;         // the bot's own choices and the shared generator's start
    std::optional<std::string> language; // --language CODE: the texts' language for this run (not saved)
    bool dumpPrefs = false;              // print the preference store's entries (after the run, if any)
    bool dumpPrefsOnly = false;          // --dump-prefs with nothing else to do: print the store, run nothing
    std::string openScreen; // --open NAME: the game opens that screen by itself (screenshots); empty: none

    // True when the command line asks for the game to run (headless, window, bot, limits, events).
    bool RunsGame() const;
};

// A bad command line: the message is one line for stderr.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses argv[1..]; throws UsageError naming the bad flag or value.
Options ParseOptions(const std::vector<std::string>& args);

// The one-line usage and the full help text.
std::string UsageLine();
std::string HelpText();

} // namespace Vantage
