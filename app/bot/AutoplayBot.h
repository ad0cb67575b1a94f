// The autoplay bot: plays the game as a player would, through the input layer only.
//
// Before every frame it looks at what the last frame left on screen and moves one finger:
//   - a start screen or a level-complete screen on top of the screen stack: after a short reaction
//     time it taps the screen's button (the centre of the button's screen rectangle, checked by a
//     hit test), or the screen itself when it has none;
//   - a level whose rotation puzzle takes input: it puts the finger down on the content (its position
//     projected through the level's camera) and drags, frame by frame, so that the drag's torque turns
//     the view onto the current stage's target; close to the target and slow enough it lets go and
//     lets the spin settle until the game snaps the view;
//   - otherwise (the walk, the intro, screens animating) it waits with the finger up.
// It reads what a player sees or knows: the screens, the rotator's public state (the stage's target,
// the window and speed it must meet, the clamps), the content's orientation and spin, and the screen
// projection. It never sets an orientation or calls an operation of the game.
//
// Stall guard: when nothing moves on (no stage, snap, screen or level change) for `stallSeconds` of
// game time, Stalled() turns true with a reason naming what the bot was waiting for.
#pragma once

#include "engine/math/Vec2.h"
#include "engine/platform/Random.h"
#include "engine/scene/Object.h"

#include <string>
#include <vector>

namespace Engine {
class InputState;
class World;
} // namespace Engine

namespace UI {
class Screen;
}

class PlayerRotator;
class Navigator;

namespace Vantage {

struct BotSettings {
    unsigned long long seed = 1;
    double stallSeconds = 30;
};

class AutoplayBot {
public:
    enum class Phase { Waiting, Tapping, Dragging, Settling };

    explicit AutoplayBot(Engine::World& world, BotSettings settings = {});

    // Feeds the input of the frame about to be stepped with duration `deltaTime`.
    void BeforeFrame(double deltaTime);
    // Progress bookkeeping after the frame.
    void AfterFrame();

    bool Stalled() const { return !m_stallReason.empty(); }
    const std::string& StallReason() const { return m_stallReason; }
    Phase CurrentPhase() const { return m_phase; }
    int TapCount() const { return m_taps; }
    long long DragFrames() const { return m_dragFrames; }

    // The finger the bot uses.
    static constexpr int FINGER = 1;

private:
    PlayerRotator* PlayingRotator() const;
    void Drag(PlayerRotator& rotator, float deltaTime);
    void Tap(UI::Screen& screen);
    Engine::Vec2 TapPoint(UI::Screen& screen);
    Engine::Vec2 ContentAnchor(const PlayerRotator& rotator);
    void Lift();
    void Press(Engine::Vec2 at);
    bool InsideScreen(Engine::Vec2 p, float margin) const;
    std::string Describe() const;
    // Writes what progress looks like this frame into `out` (its storage is reused).
    void WriteSignature(std::string& out) const;
    // The rotators and the walking character of the world, found again only when its structure or an
    // activation changed.
    void Watch() const;

    Engine::World* m_world;
    Engine::InputState* m_input;
    BotSettings m_settings;
    Engine::Rng m_rng;
    Phase m_phase = Phase::Waiting;

    bool m_down = false;
    Engine::Vec2 m_finger;
    long long m_releaseFrame = -1; // a tap's finger goes up before this frame

    Engine::Ref<UI::Screen> m_tapScreen;
    long long m_tapDueFrame = 0;
    int m_taps = 0;

    Engine::Ref<PlayerRotator> m_rotator;
    int m_stage = -1;
    Engine::Vec2 m_anchor;
    float m_positionGain = 2.0f; // wanted turn rate per degree of error, 1/s
    float m_velocityGain = 0.3f; // share of the spin error corrected per frame
    long long m_dragFrames = 0;

    std::string m_signature;
    std::string m_nextSignature;
    mutable unsigned long long m_watchedStructure = ~0ull, m_watchedActivation = ~0ull;
    mutable std::vector<PlayerRotator*> m_rotators;
    mutable const Navigator* m_navigator = nullptr;
    double m_lastProgress = 0;
    std::string m_stallReason;
};

} // namespace Vantage
