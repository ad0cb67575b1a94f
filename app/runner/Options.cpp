/*
 * Turns the command line into an Options value, or throws UsageError at the first thing it cannot
 * accept. ParseOptions walks the arguments once, sending the numeric and size values through the
 * small parsers above it, which accept a text only when all of it was read. Rules that join
 * several flags are tested after the walk, so flags may come in any order. The usage and help
 * texts at the end are written by hand, so a new flag has to be added to them as well as to the
 * parser.
 */
#include "app/runner/Options.h"
#include "engine/platform/FloatChars.h"
#include "ui/Localization.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace Vantage {

namespace {

// Reads a signed number so that "-3" parses and is then refused by the sign test.
long long ParseCount(const std::string& flag, const std::string& value) {
    long long n = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // from_chars stops at the first character it cannot use, so the end pointer has to be compared
    // too: "12x" yields 12 with p at the "x" and is refused. An empty text and a number too large
    // for long long come back as an error code.
    if (ec != std::errc() || p != value.data() + value.size() || n < 0)
        throw UsageError(flag + " needs a whole number of 0 or more, not '" + value + "'");
    return n;
}

// Accepts numbers above 0 up to and including 10000.
double ParsePositive(const std::string& flag, const std::string& value) {
    double d = 0;
    auto [p, ec] = Engine::FloatFromChars(value.data(), value.data() + value.size(), d);
    // The finite test is needed besides the range: a NaN compares false with both limits and would
    // pass them.
    if (ec != std::errc() || p != value.data() + value.size() || !std::isfinite(d) || d <= 0 || d > 10000)
        throw UsageError(flag + " needs a number above 0 (up to 10000), not '" + value + "'");
    return d;
}

// Slower frames than this are no game to play or test: each would ask for many physics steps.
constexpr double MIN_FPS = 10;

// Narrows ParsePositive to MIN_FPS and above: "10" passes, "9.9" is refused here, and "0" is
// already refused by the call below.
double ParseFps(const std::string& flag, const std::string& value) {
    const double fps = ParsePositive(flag, value);
    if (fps < MIN_FPS)
        throw UsageError(flag + " needs at least " + std::to_string(static_cast<int>(MIN_FPS)) +
                         " frames per second, not '" + value + "'");
    return fps;
}

// Kept apart from ParseCount so a seed can use the whole unsigned range. No sign test is needed,
// because from_chars takes no minus sign for an unsigned type.
unsigned long long ParseSeed(const std::string& flag, const std::string& value) {
    unsigned long long n = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || p != value.data() + value.size())
        throw UsageError(flag + " needs a whole number of 0 or more, not '" + value + "'");
    return n;
}

// "WxH", each side MIN_SCREEN_SIDE..MAX_SCREEN_SIDE pixels.
std::pair<int, int> ParseSize(const std::string& flag, const std::string& value) {
    // The first "x" splits the text: in "540x960" it is at index 3, so the width is read from the
    // three characters before it and the height from the rest. In "540x960x2" the height stops at
    // the second "x", short of the end, and the size is refused.
    const size_t x = value.find('x');
    int w = 0, h = 0;
    const char* end = value.data() + value.size();
    if (x != std::string::npos) {
        auto [pw, ew] = std::from_chars(value.data(), value.data() + x, w);
        auto [ph, eh] = std::from_chars(value.data() + x + 1, end, h);
        if (ew == std::errc() && eh == std::errc() && pw == value.data() + x && ph == end &&
            w >= MIN_SCREEN_SIDE && h >= MIN_SCREEN_SIDE && w <= MAX_SCREEN_SIDE && h <= MAX_SCREEN_SIDE)
            return {w, h};
    }
    // Reached for a missing "x", a side that does not parse and a side out of range alike, so the
    // message states the whole rule.
    throw UsageError(flag + " needs WIDTHxHEIGHT in pixels (" + std::to_string(MIN_SCREEN_SIDE) + " to " +
                     std::to_string(MAX_SCREEN_SIDE) + " each), not '" + value + "'");
}

} // namespace

// Tells whether a flag asks for an actual run. Flags that merely adjust one, such as --seed,
// --level or --open, do not count, so --dump-prefs combined with just those still prints the store
// alone.
bool Options::RunsGame() const {
    return headless || window || autoplay || events || frames || levels || !screenshot.empty();
}

// Expects the arguments without the program's name, which would be refused as an unknown option.
// When a flag that takes a value is repeated, the last value stands, though the earlier ones must
// be valid too.
Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the flag's value and moves i onto it, so the loop does not
        // read it as an option. It is taken as it stands, even when it begins with dashes:
        // "--data-dir --quiet" names a folder "--quiet". The reference a still names the flag
        // afterwards.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError(a + " needs a value");
            return args[++i];
        };
        // Help is just recorded and parsing goes on, so a bad option beside --help still throws.
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--window")
            o.window = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--events")
            o.events = true;
        else if (a == "--dump-prefs")
            o.dumpPrefs = true;
        else if (a == "--levels")
            o.levels = ParseCount(a, value());
        else if (a == "--seed")
            o.seed = ParseSeed(a, value());
        else if (a == "--bench-frames")
            o.benchFrames = true;
        else if (a == "--unthrottled")
            o.unthrottled = true;
        else if (a == "--screenshot") {
            const std::string& v = value();
            // An empty name means "no screenshot" in the checks below, so it cannot be accepted as
            // a value.
            if (v.empty())
                throw UsageError("--screenshot needs a file name");
            o.screenshot = v;
        } else if (a == "--screenshot-from")
            o.screenshotFrom = ParseCount(a, value());
        else if (a == "--size") {
            const auto [w, h] = ParseSize(a, value());
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--level") {
            const long long n = ParseCount(a, value());
            // Levels count from 1 here, but Game stores the number less one: --level 1 is stored
            // as 0. The upper limit also keeps the value within int for that store.
            if (n < 1 || n > 1000000)
                throw UsageError("--level needs a level number from 1 (as the game shows it)");
            o.startLevel = n;
        } else if (a == "--open") {
            const std::string& v = value();
            // Screen names are matched exactly, including case; a new one has to be added to this
            // test, the message and the help text.
            if (v != "play" && v != "pause" && v != "settings" && v != "about" && v != "levels" &&
                v != "complete")
                throw UsageError("--open needs one of play, pause, settings, about, levels, complete");
            o.openScreen = v;
        } else if (a == "--language") {
            const std::string& v = value();
            // Refused here, before the game is built, with the message listing the codes from the
            // shipped languages.
            if (!UI::Localization::IsShipped(v)) {
                std::string codes;
                for (const UI::LanguageInfo& l : UI::Localization::Languages())
                    codes += std::string(codes.empty() ? "" : ", ") + l.code;
                throw UsageError("--language needs one of " + codes + ", not '" + v + "'");
            }
            o.language = v;
        } else if (a == "--frames")
            o.frames = ParseCount(a, value());
        else if (a == "--fps")
            o.fps = ParseFps(a, value());
        else if (a == "--data-dir") {
            const std::string& v = value();
            if (v.empty())
                throw UsageError("--data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--assets") {
            const std::string& v = value();
            // Game takes an empty assets folder to mean that its default is wanted, so an empty
            // value is refused rather than quietly ignored.
            if (v.empty())
                throw UsageError("--assets needs a folder");
            o.assetsDir = v;
        } else
            throw UsageError("unknown option '" + a + "'");
    }
    // From here on the flags are tested against each other, which has to wait until all of them
    // have been read.
    if (!o.screenshot.empty() && !o.frames)
        throw UsageError("--screenshot needs --frames N (the frame after which the picture is taken)");
    if (o.screenshotFrom && o.screenshot.empty())
        throw UsageError("--screenshot-from needs --screenshot FILE (the frames are FILE's name numbered)");
    // --frames is required so that the measured run has an end.
    if (o.benchFrames && (o.headless || !o.frames))
        throw UsageError("--bench-frames needs the window and --frames N");
    if (o.unthrottled && o.headless)
        throw UsageError("--unthrottled needs the window: headless runs never wait");
    if (!o.screenshot.empty() && o.headless)
        throw UsageError("--screenshot needs the window: it cannot be combined with --headless");
    // Printing the store alone opens no window and runs no frame.
    if (o.dumpPrefs && !o.RunsGame()) {
        // headless is set last because RunsGame and the checks above read it as the user gave it.
        // "--dump-prefs" by itself sets both fields; with "--frames 10" it sets neither, and the
        // store is printed when the run finishes.
        o.dumpPrefsOnly = true;
        o.headless = true;
    }
    return o;
}

// Kept as its own function because HelpText opens with the same line.
std::string UsageLine() {
    return "usage: vantage [--headless | --window] [--autoplay] [--levels N] [--frames N] [--fps F] "
           "[--events] "
           "[--seed S] [--level N] [--language CODE] [--size WxH] [--screenshot FILE [--screenshot-from N]] "
           "[--bench-frames] "
           "[--unthrottled] "
           "[--data-dir DIR] [--assets DIR] [--dump-prefs] [--open SCREEN] "
           "[--quiet] [--help]";
}

// The limits, defaults and language codes in this text are typed out, unlike the error messages
// for --size and --language, which build theirs from the constants and the language list. Changing
// a limit or adding a language means editing this text too.
std::string HelpText() {
    return UsageLine() +
           "\n\n"
           "  --headless       run without a window or audio device, at a fixed frame duration\n"
           "  --autoplay       the bot plays: it taps, drags and waits through the input layer only\n"
           "  --levels N       quit cleanly after N more levels are completed in this run\n"
           "  --frames N       quit cleanly after N frames (headless without --autoplay: 600)\n"
           "  --fps F          frames per second of game time when headless (10 to 10000, default 60)\n"
           "  --data-dir DIR   folder of saved progress and logs (default $XDG_DATA_HOME/vantage,\n"
           "                   else ~/.local/share/vantage)\n"
           "  --assets DIR     folder of the game's data files (default: share/vantage beside an installed\n"
           "                   program, else the assets/ it was built from)\n"
           "  --events         one JSON line on stdout per gameplay event:\n"
           "                   {\"frame\":F,\"time\":T,\"event\":\"LevelLoaded\",\"level\":L}\n"
           "  --seed S         seed of the bot's choices and of the game's shared generator (default 1),\n"
           "                   so a seed and frame rate repeat a headless (or --unthrottled) run exactly\n"
           "  --level N        store level N (as the game shows it) as the current level, then play\n"
           "  --language CODE  the texts' language for this run: en, de, fr, es or pt (default: the one\n"
           "                   chosen in the game, else the system's)\n"
           "  --size WxH       the window's size in pixels, 240 to 8192 a side, no larger than the display\n"
           "                   (headless: the screen's; default 540x960)\n"
           "  --dump-prefs     print the preference store as one JSON object, bucket records decoded (after "
           "the run;\n"
           "                   alone: print the store of the data folder and exit)\n"
           "  --screenshot F   write the window's picture as a PNG after --frames frames\n"
           "  --screenshot-from N  also write every frame from frame N on, as F's name with _FRAME before\n"
           "                   its extension (F_000520.png): a level change frame by frame\n"
           "  --bench-frames   print the whole frame (swap to swap), the CPU time per frame, the drawing\n"
           "                   time and the start-up to the first presented frame when the run ends\n"
           "  --unthrottled    the window neither waits for the display nor sleeps to the frame rate, and\n"
           "                   steps the game by 1/F seconds a frame (as screenshots do)\n"
           "  --open SCREEN    start the level and open a screen by itself (play: none; pause; settings,\n"
           "                   about, levels over the pause screen; complete), for screenshots\n"
           "  --quiet          do not copy the engine log to stderr\n"
           "  --help           show this text\n";
}

} // namespace Vantage
