// The walkway rule in screen terms, shared by the level generator (which tests its integer layouts
// with it) and the level checker (which tests loaded scenes through the chunk camera). Each brings its
// own projection: the generator's is worked out from its fixed camera angles, the checker's is the
// engine camera's, so a scene is proved by what the game really draws.
//
// Seen along a grid diagonal, a stage's walkway is whole when every waypoint's screen point is that of
// the top of some cube (a point one unit above a cube's centre) and consecutive waypoints lie one grid
// step apart on the screen, unless the first of the two is a break point (the character hops the gap).
// Screen distances are in world units on the camera's view plane.
#pragma once

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace Walkway {

// On-screen length of one grid step seen along a grid diagonal: sqrt(2/3) world units.
inline constexpr float SCREEN_STEP = 0.8164966f;

// True when the unit vector `direction` runs along a grid diagonal: each of its components is
// +-1/sqrt(3), within `tolerance` after scaling by sqrt(3). Only then does one grid step have the same
// screen length in every direction and a push along the view leave a cube where it is drawn.
inline bool IsGridDiagonal(const Engine::Vec3& direction, float tolerance = 1e-3f) {
    const Engine::Vec3 d = direction * std::sqrt(3.0f);
    for (float c : {d.x, d.y, d.z})
        if (std::abs(std::abs(c) - 1) > tolerance)
            return false;
    return true;
}

struct Waypoint {
    Engine::Vec2 screen;     // where the waypoint is drawn
    bool breakPoint = false; // the character hops from here to the next one
};

// The first fault of a walkway, if any. `waypoint` counts from 0; for a gap it is the first of the two.
struct Fault {
    enum class Kind { NONE, EMPTY, OFF_CUBE, GAP };
    Kind kind = Kind::NONE;
    size_t waypoint = 0;
    float gap = 0; // the screen distance of a GAP
    explicit operator bool() const { return kind != Kind::NONE; }
};

// Tests a stage's waypoints (in walking order) against the screen points of the cubes' tops.
inline Fault FindFault(const std::vector<Waypoint>& route, const std::vector<Engine::Vec2>& cubeTops,
                       float onCubeTolerance, float stepTolerance) {
    if (route.empty())
        return {Fault::Kind::EMPTY, 0, 0};
    for (size_t i = 0; i < route.size(); ++i) {
        const Engine::Vec2 p = route[i].screen;
        bool onCube = false;
        for (const Engine::Vec2& top : cubeTops)
            onCube = onCube || Engine::Vec2::Distance(p, top) <= onCubeTolerance;
        if (!onCube)
            return {Fault::Kind::OFF_CUBE, i, 0};
        if (i + 1 < route.size() && !route[i].breakPoint) {
            const float gap = Engine::Vec2::Distance(p, route[i + 1].screen);
            if (std::abs(gap - SCREEN_STEP) > stepTolerance)
                return {Fault::Kind::GAP, i, gap};
        }
    }
    return {};
}

} // namespace Walkway
