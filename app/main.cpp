// vantage: the game. Headless with --headless (or when no display player is built).
#include "app/headless/Headless.h"
#include "app/runner/Options.h"
#include "engine/platform/Log.h"

#ifdef VANTAGE_HAS_DESKTOP
#include "app/desktop/DesktopPlayer.h"
#endif

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    Vantage::Options options;
    // Bad arguments exit with 2, so a caller can tell them from a failure while running, which
    // exits with 1.
    try {
        options = Vantage::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const Vantage::UsageError& e) {
        std::cerr << "vantage: " << e.what() << " -- " << Vantage::UsageLine() << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << Vantage::HelpText();
        return 0;
    }
    if (options.quiet)
        Engine::Log::SetConsoleEnabled(false);
    try {
#ifdef VANTAGE_HAS_DESKTOP
        // An explicit window request skips the display test and goes straight to the desktop
        // player.
        if (!options.headless && (options.window || Vantage::DisplayAvailable()))
            return Vantage::RunDesktop(options);
#endif
        // Also reached when --headless is combined with a window or screenshot request: the
        // combination is refused here instead of running without the requested output.
        if (options.window || !options.screenshot.empty()) {
            std::cerr << "vantage: no display (or no desktop player in this build); use --headless\n";
            return 1;
        }
        return Vantage::RunHeadless(options);
    } catch (const std::exception& e) {
        std::cerr << "vantage: " << e.what() << "\n";
        return 1;
    }
}
