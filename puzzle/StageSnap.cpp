/*
 * Measures how far a stage's walkway slides apart on the screen when the rotator is turned off its
 * target, and searches for the widest turn that still looks joined. Joints collects waypoint pairs
 * in rotator space; Gap projects them at two rotations and compares the results. JointGap does
 * this for one rotation, LooksJoined for many with the same joint list.
 */
#include "puzzle/StageSnap.h"

#include "engine/scene/GameObject.h"
#include "puzzle/PathPoint.h"
#include "puzzle/PathRoute.h"
#include "puzzle/PathRoutes.h"
#include "puzzle/PlayerRotator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace StageSnap {

namespace {

struct Joint {
    Engine::Vec3 from, to; // rotator-local waypoint positions
};

// The joints of a stage's route, as the route collects its waypoints when it starts.
std::vector<Joint> Joints(const PlayerRotator& rotator, int stage) {
    std::vector<Joint> out;
    const PathRoutes* routes = rotator.Owner().GetComponentInChildren<PathRoutes>(false);
    if (!routes || stage < 0)
        return out;
    const std::vector<PathRoute*> list = routes->Owner().GetComponentsInChildren<PathRoute>(false);
    if (static_cast<size_t>(stage) >= list.size())
        return out;
    const std::vector<PathPoint*> points =
        list[static_cast<size_t>(stage)]->Owner().GetComponentsInChildren<PathPoint>(false);
    const Engine::GameObject& o = rotator.Owner();
    // Undoing the rotator's present rotation makes the joints independent of how it is turned now,
    // so Gap can apply other rotations to them.
    const Engine::Quat toLocal = o.Rotation().Inverse();
    // Points A, B (break), C, D give the joints A-B and C-D; fewer than two points give none.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (!points[i]->IsBreakPoint())
            out.push_back({toLocal * (points[i]->Owner().Position() - o.Position()),
                           toLocal * (points[i + 1]->Owner().Position() - o.Position())});
    return out;
}

// Drops the depth along the view, so a push towards or away from the camera does not count.
Engine::Vec2 OnScreen(const Engine::Quat& toView, const Joint& j) {
    const Engine::Vec3 v = toView * (j.to - j.from);
    return {v.x, v.y};
}

float Gap(const std::vector<Joint>& joints, const Engine::Quat& cameraRotation, const Engine::Vec3& target,
          const Engine::Vec3& euler) {
    const Engine::Quat atTarget = cameraRotation.Inverse() * Engine::Quat::Euler(target);
    const Engine::Quat now = cameraRotation.Inverse() * Engine::Quat::Euler(euler);
    float gap = 0;
    for (const Joint& j : joints)
        gap = std::max(gap, Engine::Vec2::Distance(OnScreen(now, j), OnScreen(atTarget, j)));
    return gap;
}

Engine::Vec3 TargetOf(const PlayerRotator& rotator, int stage) {
    if (stage < 0 || static_cast<size_t>(stage) >= rotator.m_alignedEulers.size())
        return {};
    return rotator.m_alignedEulers[static_cast<size_t>(stage)];
}

} // namespace

float JointGap(const PlayerRotator& rotator, const Engine::Quat& cameraRotation, int stage,
               const Engine::Vec3& euler) {
    return Gap(Joints(rotator, stage), cameraRotation, TargetOf(rotator, stage), euler);
}

Window LooksJoined(const PlayerRotator& rotator, const Engine::Quat& cameraRotation, int stage) {
    Window out;
    const std::vector<Joint> joints = Joints(rotator, stage);
    // TargetOf returns zero angles for an unknown stage, which could pass for a real target, so
    // the range is tested first.
    if (joints.empty() || stage < 0 || static_cast<size_t>(stage) >= rotator.m_alignedEulers.size())
        return out;
    const Engine::Vec3 target = TargetOf(rotator, stage);
    auto gapAt = [&](float dx, float dy) {
        return Gap(joints, cameraRotation, target, target + Engine::Vec3{dx, dy, 0});
    };
    // Per free axis, the largest turn either way that still looks joined.
    auto scan = [&](bool locked, bool xAxis) {
        if (locked)
            return 0.0f;
        float last = 0;
        // The slack lets the step at 12 degrees be tried although repeated adding gathers rounding
        // error.
        for (float d = SCAN_STEP; d <= MAX_WINDOW + 1e-4f; d += SCAN_STEP) {
            const bool joined = xAxis ? gapAt(d, 0) <= LOOKS_JOINED && gapAt(-d, 0) <= LOOKS_JOINED
                                      : gapAt(0, d) <= LOOKS_JOINED && gapAt(0, -d) <= LOOKS_JOINED;
            // If +2.1 still joins but -2.1 does not, the result is 2.0.
            if (!joined)
                break;
            last = d;
        }
        return last;
    };
    Engine::Vec2 w{scan(rotator.m_lockXCompletely, true), scan(rotator.m_lockYCompletely, false)};
    // The window is a box: its corners must look joined too.
    auto edge = [&](const Engine::Vec2& h) {
        float gap = 0;
        for (float sx : {-1.0f, 0.0f, 1.0f})
            for (float sy : {-1.0f, 0.0f, 1.0f})
                if (sx != 0 || sy != 0)
                    gap = std::max(gap, gapAt(sx * h.x, sy * h.y));
        return gap;
    };
    // One factor for both axes keeps a locked axis at 0. After 40 rounds about 13 % of the width
    // is left: 12 degrees become about 1.5.
    for (int i = 0; i < 40 && edge(w) > LOOKS_JOINED; ++i)
        w = w * 0.95f;
    out.halfWidth = w;
    out.gapAtEdge = edge(w);
    return out;
}

} // namespace StageSnap
