#include "app/headless/Headless.h"

#include "app/runner/FrameLoop.h"
#include "app/runner/Game.h"
#include "engine/audio/AudioClip.h"

namespace Vantage {

namespace {

// Everything the contract offers is left as it is: nothing to draw, hear or read, and no real time.
class HeadlessPlatform final : public Platform {
public:
    Pacing FramePacing() const override { return Pacing{}; }
    double Now() const override { return 0; }
};

} // namespace

int RunHeadless(const Options& options) {
    if (options.dumpPrefsOnly)
        return DumpPrefs(options);
    Options run = options;
    if (!run.frames && !run.autoplay)
        run.frames = 600;
    // Nothing is heard: the sounds are not decoded, only their lengths read.
    Engine::SetSoundDecoding(false);
    HeadlessPlatform platform;
    FrameLoop loop(platform, run);
    return loop.Run();
}

} // namespace Vantage
