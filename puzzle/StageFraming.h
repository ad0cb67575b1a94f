// Framing of a level's puzzle on the screen: which part of the view each stage needs, and the
// orthographic size and view-plane position of the level's camera that put it inside the screen's safe
// area whatever the screen's shape.
//
// The illusion of a level depends only on the camera's view direction (its projection is orthographic
// along it), so the framing may change the orthographic size and slide the camera across its view
// plane, never turn it. Boxes are in the camera's view plane, in world units, relative to the rotator's
// pivot: x along the camera's right axis, y along its up axis.
//
// What a stage needs in view, for the stage being played: its walkway (the cubes under the stage's
// waypoints, and the waypoints, where the character stands) at the stage's target, filling at least
// WALKWAY_FILL_SHARE of the safe area's smaller side. As much more as that share allows comes into the
// shot: first the whole cluster and the walkway where the stage begins (the start angle for the first
// stage, the previous target for a later one) and at its target, else the walkway at those two
// orientations, else the walkway at its target alone. While the player turns, parts may go beyond the
// edges; what is played (the walkway lining up) stays in view and large enough to read. Every point
// is padded by POINT_RADIUS, the half-diagonal of a unit cube.
#pragma once

#include "engine/input/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <vector>

namespace Engine {
class Camera;
}

class PlayerRotator;

namespace StageFraming {

inline constexpr float POINT_RADIUS = 0.8660254f;
// Kept clear inside the safe area on every side, as a share of its smaller side.
inline constexpr float MARGIN_SHARE = 0.04f;
// Kept clear at the top of the safe area for the level label, as a share of its height.
inline constexpr float TOP_RESERVE_SHARE = 0.06f;
// The share of the safe area's smaller side the stage's walkway at its target is framed to fill at
// least (padded points: a little above what the level checker asks of the cubes' outlines).
inline constexpr float WALKWAY_FILL_SHARE = 0.58f;

struct ViewBox {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool empty = true;

    void Add(Engine::Vec2 p, float pad);
    void Add(const ViewBox& other);
    float Width() const { return empty ? 0 : maxX - minX; }
    float Height() const { return empty ? 0 : maxY - minY; }
};

// Where the camera shows the pivot and how much it shows.
struct Shot {
    float orthographicSize = 5;
    Engine::Vec2 pivotInView; // the pivot's view-plane position relative to the camera's axis
};

// The part of the screen (pixels, origin bottom-left) the puzzle may use: the safe area less the
// margin and the label's reserve. The safe area is clipped to the screen first.
Engine::Rect FramingArea(int screenWidth, int screenHeight, const Engine::Rect& safeArea);

// The rotator-local positions of the walkway of a stage (its cubes, then its waypoints) and of every
// cube of the cluster. A stage without a route answers an empty walkway.
std::vector<Engine::Vec3> WalkwayPoints(const PlayerRotator& rotator, int stage);
std::vector<Engine::Vec3> ClusterPoints(const PlayerRotator& rotator);

// The view-plane box of rotator-local points seen through `camera` with the rotator at `euler`
// (world Euler angles), relative to the pivot.
ViewBox Project(const Engine::Camera& camera, const std::vector<Engine::Vec3>& points,
                const Engine::Vec3& euler, float pad);

// What stage `stage` may show (see the top of this file): the walkway at its target, the walkway where
// the stage begins and at its target, and that with the whole cluster at both.
struct StageView {
    ViewBox walkway, must, whole;
};
StageView ViewOfStage(const PlayerRotator& rotator, const Engine::Camera& camera, int stage);

// The shot that fits `box` into the framing area of a screen, centred in it.
Shot FitBox(const ViewBox& box, int screenWidth, int screenHeight, const Engine::Rect& safeArea);
// The shot for a stage on a screen (see the top of this file).
Shot FitStage(const StageView& view, int screenWidth, int screenHeight, const Engine::Rect& safeArea);

// The shot that keeps the whole cluster inside the framing area of `safeArea` while it spins about the
// up axis from the orientation `euler` (the spin after the goal).
Shot FitSpin(const PlayerRotator& rotator, const Engine::Camera& camera, const Engine::Vec3& euler,
             int screenWidth, int screenHeight, const Engine::Rect& safeArea);

// The shot the camera has now, relative to the rotator's pivot.
Shot CurrentShot(const PlayerRotator& rotator, const Engine::Camera& camera);
// Sets the camera's orthographic size and slides it across its view plane (its distance along the
// view axis and its orientation are kept).
void Apply(const Shot& shot, const PlayerRotator& rotator, Engine::Camera& camera);

} // namespace StageFraming
