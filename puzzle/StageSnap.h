// How far off its target a stage may rest and still look joined: the snap's window worked out from what
// is drawn.
//
// Off the target, the cubes a stage's walkway is made of slide apart on the screen, the more the further
// they were pushed along the view. A joint of the walkway (two consecutive waypoints, unless the first
// is a break point) looks joined while its screen vector stays within LOOKS_JOINED cube edges of the
// one it has at the target. The window of a stage is, per free axis, the largest turn off the target
// (either way, and both axes at once at its corners) at which every joint still looks joined, at most
// MAX_WINDOW degrees. Screen lengths are in world units on the camera's view plane, a cube's edge
// being one.
#pragma once

#include "engine/math/Quat.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

class PlayerRotator;

namespace StageSnap {

// Seen along the diagonal, neighbouring cubes of a joined walkway overlap on the screen by about 0.6 of
// an edge (a cube is drawn 1.41 edges across, one grid step is 0.82): shifted by less than 0.4, the
// two still touch and the path reads as one.
inline constexpr float LOOKS_JOINED = 0.4f;
inline constexpr float MAX_WINDOW = 12.0f;
inline constexpr float SCAN_STEP = 0.1f;

// The largest on-screen move of any joint of stage `stage`'s walkway, with the rotator at `euler`
// (world Euler degrees), from where it is drawn at the stage's target; 0 for a stage without joints.
float JointGap(const PlayerRotator& rotator, const Engine::Quat& cameraRotation, int stage,
               const Engine::Vec3& euler);

struct Window {
    Engine::Vec2 halfWidth; // degrees off the target on x and y (0 on a locked axis)
    float gapAtEdge = 0;    // the largest joint gap on the window's edge and corners, cube edges
};

// The looks-joined window of a stage (see the top of this file).
Window LooksJoined(const PlayerRotator& rotator, const Engine::Quat& cameraRotation, int stage);

} // namespace StageSnap
