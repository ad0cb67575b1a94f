// The turn, frame by frame, as the player sees it: plays shipped levels headless with a scripted finger
// and prints what each frame would draw (the pose at the frame's own time, as the front ends draw it).
//
//   turn_trace trace [--levels 1,3,30] [--fps 30,60,90,120,144]
//       a steady drag and its coast per level and frame rate: frames without motion while the content
//       spins (drawn, and as the last physics step left it), the ratio of the largest to the smallest
//       per-frame step during the steady part of the drag, and how far the cube under the finger moved
//       on the screen against the finger
//   turn_trace table [--levels 1,3,15,30] [--fps 60]
//       a slow drag (100 px over 2 s) and a flick (100 px over 0.05 s) per level: the turn at release,
//       at rest, the coast between them, and whether the stage snapped
//
// Not a test: it measures, and prints figures for people to read.
#include "app/bot/AutoplayBot.h"
#include "app/runner/Game.h"
#include "app/runner/Options.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/StaticResets.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "puzzle/PlayerRotator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef VANTAGE_SOURCE_DIR
#define VANTAGE_SOURCE_DIR "."
#endif

namespace {

constexpr int FINGER = 7;
constexpr float MOVING = 1e-4f;   // degrees: a drawn step below this is a frame without motion
constexpr float SPINNING = 0.02f; // rad/s: the body still turns

std::vector<int> ParseList(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::stoi(item));
    return out;
}

// One headless game at a level, played up to the moment its puzzle takes input.
class Session {
public:
    Session(int level, double fps) : m_dt(1.0 / fps) {
        m_dir = std::filesystem::temp_directory_path() /
                ("turn_trace_" + std::to_string(level) + "_" + std::to_string(static_cast<int>(fps)));
        std::filesystem::remove_all(m_dir);
        Engine::StaticResets::ResetAll(); // each session is a fresh process to the game
        Vantage::Options o;
        o.headless = true;
        o.quiet = true;
        o.dataDir = m_dir.string();
        o.assetsDir = std::string(VANTAGE_SOURCE_DIR) + "/assets";
        o.startLevel = level;
        o.fps = fps;
        Engine::Log::SetConsoleEnabled(false);
        Engine::Random::InitState(1);
        m_game.emplace(o);
        Vantage::BotSettings bot;
        bot.seed = 1;
        Vantage::AutoplayBot player(m_game->World(), bot);
        // The bot taps through the start screen; the finger is ours once the puzzle takes input.
        for (int f = 0; f < 60 * 30 && !Playing(); ++f) {
            player.BeforeFrame(m_dt);
            m_game->Step(m_dt);
            player.AfterFrame();
        }
        const std::vector<Engine::Touch> down = Input().Touches();
        for (const Engine::Touch& t : down)
            Input().EndTouch(t.fingerId);
        for (int f = 0; f < 5; ++f)
            Step();
        if (std::getenv("TURN_TRACE_VERBOSE"))
            if (PlayerRotator* r = Rotator())
                std::fprintf(stderr, "level %d: %s, stage %d, %.3f deg/px, start (%g, %g)\n", level,
                             r->Owner().Parent() ? r->Owner().Parent()->Name().c_str() : "?",
                             r->m_currentStageNum, static_cast<double>(r->DegreesPerPixel()),
                             static_cast<double>(r->m_startAngle.x), static_cast<double>(r->m_startAngle.y));
    }
    ~Session() {
        m_game.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    Engine::World& World() { return m_game->World(); }
    Engine::InputState& Input() { return World().Service<Engine::InputState>(); }
    PlayerRotator* Rotator() {
        for (PlayerRotator* r : World().FindComponents<PlayerRotator>())
            if (r->m_ready)
                return r;
        return nullptr;
    }
    bool Playing() {
        PlayerRotator* r = Rotator();
        return r && !r->m_aligned;
    }
    // One frame; returns the drawn orientation (world) of the content and, as the simulation holds it.
    void Step() { m_game->Step(m_dt); }
    Engine::Quat Drawn(PlayerRotator& r) {
        const Engine::DrawPoses poses(World());
        return r.Owner().Rotation();
    }
    double Dt() const { return m_dt; }

    const Engine::Camera* CameraOf(const PlayerRotator& r) {
        for (const Engine::Camera* c : World().FindComponents<Engine::Camera>())
            if (c->IsActiveAndEnabled() && c->Owner().GetScene() == r.Owner().GetScene())
                return c;
        return Engine::Camera::Main();
    }

private:
    double m_dt;
    std::filesystem::path m_dir;
    std::optional<Vantage::Game> m_game;
};

// The drag's direction for a level: along the axis it may turn (horizontal unless y is pinned), away
// from the target so that nothing snaps on the way.
Engine::Vec2 DragDirection(const PlayerRotator& r) {
    const Engine::Vec3 e = r.Owner().EulerAngles();
    const Engine::Vec3 target = r.m_alignedEulers[static_cast<size_t>(r.m_currentStageNum)];
    if (r.m_lockYCompletely) {
        const float error = target.x - PlayerRotator::Wrap(e.x);
        return {0, (error > 0 ? -1.0f : 1.0f) * PlayerRotator::DRAG_SIGN_PITCH};
    }
    const float error = Engine::DeltaAngle(PlayerRotator::Wrap(e.y), target.y);
    return {(error > 0 ? -1.0f : 1.0f) * PlayerRotator::DRAG_SIGN_YAW, 0};
}

struct TraceResult {
    int dragFrames = 0, coastFrames = 0;
    int stillDrawn = 0, stillStepped = 0; // frames without motion while spinning
    float steadyRatio = 0;                // largest / smallest drawn step, steady part of the drag
    float steppedRatio = 0;               // the same for the pose of the last step (no interpolation)
    float follow = 0;                     // screen move of the cube under the finger / the finger's move
    bool snapped = false;
};

TraceResult Trace(int level, double fps) {
    Session s(level, fps);
    TraceResult out;
    PlayerRotator* r = s.Rotator();
    if (!r) {
        std::fprintf(stderr, "level %d: the puzzle never took input\n", level);
        return out;
    }
    const Engine::Vec2 dir = DragDirection(*r);
    const float w = static_cast<float>(s.Input().ScreenWidth());
    const float h = static_cast<float>(s.Input().ScreenHeight());
    const Engine::Vec2 start{w * 0.5f - dir.x * w * 0.3f, h * 0.5f - dir.y * h * 0.15f};
    // 0.6 of the screen's smaller side over 1.2 s.
    const float distance = 0.6f * std::min(w, h);
    const double duration = 1.2;
    const int frames = static_cast<int>(std::lround(duration / s.Dt()));

    // The cube nearest the finger on the screen, the nearest to the camera among close ones.
    const Engine::Camera* camera = s.CameraOf(*r);
    Engine::GameObject* under = nullptr;
    float best = 1e30f;
    if (camera)
        for (Engine::MeshRenderer* m : r->Owner().GetComponentsInChildren<Engine::MeshRenderer>(false)) {
            const Engine::Vec3 p = camera->WorldToScreenPoint(m->Owner().Position());
            const float d = Engine::Vec2::Distance({p.x, p.y}, start) + 0.01f * p.z;
            if (d < best) {
                best = d;
                under = &m->Owner();
            }
        }
    // Relative to the pivot: the level's camera may slide to frame the stage meanwhile.
    auto screenOf = [&](Engine::GameObject& o) {
        const Engine::Vec3 p = camera->WorldToScreenPoint(o.Position());
        const Engine::Vec3 pivot = camera->WorldToScreenPoint(r->Owner().Position());
        return Engine::Vec2{p.x - pivot.x, p.y - pivot.y};
    };

    std::vector<float> drawn, stepped;
    Engine::Quat lastDrawn = s.Drawn(*r), lastStepped = r->Owner().Rotation();
    auto record = [&](std::vector<float>& d, std::vector<float>& st, bool spinning) {
        const Engine::Quat now = r->Owner().Rotation();
        const Engine::Quat shown = s.Drawn(*r);
        const float a = Engine::Quat::Angle(lastDrawn, shown);
        const float b = Engine::Quat::Angle(lastStepped, now);
        d.push_back(a);
        st.push_back(b);
        if (spinning && a < MOVING) {
            ++out.stillDrawn;
            if (std::getenv("TURN_TRACE_VERBOSE"))
                std::fprintf(stderr, "still frame %zu (%s): drawn step %g, last step's %g\n", d.size(),
                             &d == &drawn ? "drag" : "coast", static_cast<double>(a), static_cast<double>(b));
        }
        if (spinning && b < MOVING)
            ++out.stillStepped;
        lastDrawn = shown;
        lastStepped = now;
    };

    s.Input().BeginTouch(FINGER, start);
    s.Step();
    record(drawn, stepped, false);
    // Where the cube under the finger is drawn, frame by frame; its move against the finger's over the
    // first quarter of the drag (while it is still near where the finger took it).
    std::vector<Engine::Vec2> underAt;
    auto drawnUnder = [&] {
        const Engine::DrawPoses poses(s.World());
        underAt.push_back(under ? screenOf(*under) : Engine::Vec2{});
    };
    drawnUnder();
    for (int f = 1; f <= frames && s.Playing(); ++f) {
        s.Input().MoveTouch(FINGER,
                            start + dir * (distance * static_cast<float>(f) / static_cast<float>(frames)));
        s.Step();
        record(drawn, stepped, f > 1);
        drawnUnder();
        ++out.dragFrames;
    }
    const size_t quarter = underAt.size() / 4;
    if (under && quarter > 0)
        out.follow = Engine::Vec2::Dot(underAt[quarter] - underAt[0], dir) /
                     (distance * static_cast<float>(quarter) / static_cast<float>(frames));
    // Steady part: the middle half of the drag.
    auto ratio = [&](const std::vector<float>& steps) {
        float lo = 1e30f, hi = 0;
        const size_t a = steps.size() / 4, b = steps.size() * 3 / 4;
        for (size_t i = a; i < b && i < steps.size(); ++i) {
            lo = std::min(lo, steps[i]);
            hi = std::max(hi, steps[i]);
        }
        return lo > 0 ? hi / lo : INFINITY;
    };
    out.steadyRatio = ratio(drawn);
    out.steppedRatio = ratio(stepped);
    s.Input().EndTouch(FINGER);
    // The coast, until the body rests or the stage snaps.
    std::vector<float> coastDrawn, coastStepped;
    for (int f = 0; f < static_cast<int>(6 * fps); ++f) {
        Engine::Rigidbody* body = r->m_rotatingParentRB.Get();
        const bool spinning = body && body->AngularVelocity().Magnitude() > SPINNING && !r->m_aligned;
        if (!spinning)
            break;
        s.Step();
        record(coastDrawn, coastStepped, r->m_aligned ? false : true);
        ++out.coastFrames;
    }
    out.snapped = r->m_aligned;
    return out;
}

struct TableRow {
    float distance = 0;
    float release = 0, rest = 0, coast = 0;
    bool snapped = false;
};

// A distance of 0 asks for the drag that takes the view onto the stage's target.
TableRow DragAndRest(int level, double fps, float distance, double duration) {
    Session s(level, fps);
    TableRow out;
    PlayerRotator* r = s.Rotator();
    if (!r)
        return out;
    if (distance <= 0) {
        const Engine::Vec3 e = r->Owner().EulerAngles();
        const Engine::Vec3 target = r->m_alignedEulers[static_cast<size_t>(r->m_currentStageNum)];
        const float error = r->m_lockYCompletely ? target.x - PlayerRotator::Wrap(e.x)
                                                 : Engine::DeltaAngle(PlayerRotator::Wrap(e.y), target.y);
        distance = std::fabs(error) / r->DegreesPerPixel();
        out.distance = distance;
    }
    // Towards the target, as a player would: the drag the stage asks for, shortened or not.
    const Engine::Vec2 dir = DragDirection(*r) * -1.0f;
    const float w = static_cast<float>(s.Input().ScreenWidth());
    const float h = static_cast<float>(s.Input().ScreenHeight());
    const Engine::Vec2 start{w * 0.5f - dir.x * distance * 0.5f, h * 0.5f - dir.y * distance * 0.5f};
    const Engine::Quat before = r->Owner().Rotation();
    const int frames = std::max(1, static_cast<int>(std::lround(duration / s.Dt())));
    s.Input().BeginTouch(FINGER, start);
    s.Step();
    for (int f = 1; f <= frames; ++f) {
        s.Input().MoveTouch(FINGER,
                            start + dir * (distance * static_cast<float>(f) / static_cast<float>(frames)));
        s.Step();
    }
    const Engine::Quat released = s.Drawn(*r);
    s.Input().EndTouch(FINGER);
    bool snapped = r->m_aligned;
    for (int f = 0; f < static_cast<int>(8 * fps); ++f) {
        s.Step();
        snapped = snapped || r->m_aligned;
        const Engine::Rigidbody* body = r->m_rotatingParentRB.Get();
        if (r->m_aligned && f > static_cast<int>(0.5 * fps))
            break;
        if (!r->m_aligned && body && body->AngularVelocity().Magnitude() < 1e-3f)
            break;
    }
    const Engine::Quat rest = r->Owner().Rotation();
    out.release = Engine::Quat::Angle(before, released);
    out.rest = Engine::Quat::Angle(before, rest);
    out.coast = Engine::Quat::Angle(released, rest);
    out.snapped = snapped;
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || (args[0] != "trace" && args[0] != "table")) {
        std::fprintf(stderr, "usage: turn_trace trace|table [--levels L,L...] [--fps F,F...]\n");
        return 2;
    }
    const bool table = args[0] == "table";
    std::vector<int> levels = table ? std::vector<int>{1, 3, 15, 30} : std::vector<int>{1, 3, 30};
    std::vector<int> rates = table ? std::vector<int>{60} : std::vector<int>{30, 60, 90, 120, 144};
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--levels")
            levels = ParseList(args[i + 1]);
        else if (args[i] == "--fps")
            rates = ParseList(args[i + 1]);
        else {
            std::fprintf(stderr, "turn_trace: unknown flag '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (!table) {
        std::printf("steady drag (0.6 of the smaller side over 1.2 s), then its coast\n");
        std::printf("%5s %4s %6s %6s | %10s %10s | %8s %8s | %6s %7s\n", "level", "fps", "drag", "coast",
                    "still", "still-step", "max/min", "step-m/m", "follow", "snapped");
        int failures = 0;
        for (int level : levels)
            for (int fps : rates) {
                const TraceResult t = Trace(level, fps);
                std::printf("%5d %4d %6d %6d | %10d %10d | %8.3f %8.3f | %6.2f %7s\n", level, fps,
                            t.dragFrames, t.coastFrames, t.stillDrawn, t.stillStepped,
                            static_cast<double>(t.steadyRatio), static_cast<double>(t.steppedRatio),
                            static_cast<double>(t.follow), t.snapped ? "yes" : "no");
                if (t.stillDrawn > 0 || !(t.steadyRatio <= 1.3f))
                    ++failures;
            }
        std::printf("still: drawn frames without motion while the content spins (still-step: the same "
                    "for the pose of the last physics step, as drawn before interpolation)\n");
        std::printf("%s\n", failures ? "FAIL: a frame without motion, or uneven steps"
                                     : "ok: every frame moves, "
                                       "steps within 1.3");
        return failures ? 1 : 0;
    }
    std::printf("turn from where the drag began (onto: the drag that takes the view onto the target)\n");
    std::printf("%5s %-6s %7s %6s | %9s %8s %7s %7s\n", "level", "drag", "pixels", "secs", "release", "rest",
                "coast", "snapped");
    for (int level : levels)
        for (int fps : rates)
            for (auto [name, distance, duration] :
                 {std::tuple{"slow", 100.0f, 2.0}, std::tuple{"flick", 100.0f, 0.05},
                  std::tuple{"onto", 0.0f, 1.0}}) {
                const TableRow t = DragAndRest(level, fps, distance, duration);
                if (distance <= 0)
                    distance = t.distance;
                std::printf("%5d %-6s %7.0f %6.2f | %8.1f° %7.1f° %6.1f° %7s\n", level, name,
                            static_cast<double>(distance), duration, static_cast<double>(t.release),
                            static_cast<double>(t.rest), static_cast<double>(t.coast),
                            t.snapped ? "yes" : "no");
            }
    return 0;
}
