// The platform contract of the frame loop (app/runner/FrameLoop.h): what each front end fills in around
// the one loop. The desktop window (app/desktop/), the browser page (app/web/) and the headless runner
// (app/headless/) each implement it; none of them steps the game itself.
//
// Per frame the loop calls, in this order:
//   1. PollEvents: the screen's size and what the player did since the last frame, into the world's
//      input (through the loop's PointerInput); a closed window asks the loop to quit, focus loss and
//      a hidden page pause it.
//   2. Now (the clock), then the game steps: one step of the real time since the last frame, or fixed
//      steps of 1/fps (FramePacing); none while paused.
//   3. Present: the world drawn and shown (nothing headless); `last` marks the final frame of the run.
// Around the run: Attach once the game is built (sound sink), StorageSaved after every save of the
// store, Detach before the game goes, Finished with the exit code once the store is saved.
#pragma once

namespace Engine {
class World;
}

namespace Vantage {

class FrameLoop;

// How a front end's frames advance game time.
struct Pacing {
    // Steps of 1/fps of game time, so that a seed and a frame rate repeat a run exactly; else one step a
    // frame of the real time since the last frame, at most a third of a second (a long stall is not a
    // jump in game time).
    bool fixedStep = true;
    // With fixed steps: the steps of one frame fill about this many milliseconds of real time, at least
    // one step (the page's fixed-frame mode); 0 is one step a frame.
    double batchMilliseconds = 0;
};

// What the loop tells Present about the frame being shown.
struct FrameInfo {
    double startedAt = 0; // the clock (Platform::Now) when the frame's steps began
    bool paused = false;  // the game did not step (the window is away)
    bool last = false;    // the run ends after this frame
    long long frame = 0;  // frames stepped so far, this one included
};

class Platform {
public:
    virtual ~Platform() = default;

    // Clock and pacing.
    virtual Pacing FramePacing() const = 0;
    // Seconds from an arbitrary origin; only differences are used.
    virtual double Now() const = 0;

    // The game is built: the sound sink goes on the world's audio system, and the like.
    virtual void Attach(Engine::World&) {}
    // Before the game is torn down: whatever Attach gave the world is taken back.
    virtual void Detach(Engine::World&) {}
    // Events to input (step 1 above).
    virtual void PollEvents(FrameLoop&) {}
    // Draws and shows the frame (step 3 above).
    virtual void Present(Engine::World&, const FrameInfo&) {}
    // Storage sync: the store has just been written; copy the data folder where it persists.
    virtual void StorageSaved() {}
    // True where pausing must also save the store (a hidden page may be closed with no further notice).
    virtual bool SavesOnPause() const { return false; }
    // The run has ended: the game quit, the store saved (or said not to be); `exitCode` is the process's.
    virtual void Finished(int /*exitCode*/) {}
};

} // namespace Vantage
