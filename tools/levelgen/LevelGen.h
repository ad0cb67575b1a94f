// The level generator: builds a chunk scene whose cubes line up into one walkway only when the level is
// turned to each stage's target, from a seed and a few parameters, so that levels can be remade and
// tuned.
//
// How a stage is built. The chunk camera is orthographic and looks along a grid diagonal, so a point
// moved along the view direction by whole steps stays where it is on the screen. A stage's walkway is
// laid out on the screen lattice (the grid seen along the view diagonal at the stage's target: six
// neighbours per cell); each of its cells is then given a depth, a whole number of steps along the view
// diagonal in the rotator's local space (the "push"). At the target the cubes are seen side by side; at
// any other orientation the pushes pull them apart. Waypoints stand one unit above their cube.
//
// Stages change by turns about the vertical axis (targets are yaw steps of 90 degrees with no pitch), and
// the junction between two stages (the last waypoint of one route and the first of the next) sits on
// that axis, through the rotator's pivot, so the character does not move while the content turns
// around it. At each target no cube of another stage shares a screen cell with the stage's walkway or
// with a place the character stands. Every generated level is verified before it is accepted: each
// stage whole at its target and broken when the target is missed by 10 degrees on either axis, stage 0
// broken at the start orientation and every later stage broken at the previous stage's target.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/math/Vec3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LevelGen {

// The camera's Euler angles: pitch atan(1/sqrt 2) and yaw 45 look along (1, -1, 1)/sqrt 3.
inline constexpr float CAMERA_PITCH = 35.26439f;
inline constexpr float CAMERA_YAW = 45.0f;
// Portrait screen of the game (540 x 960).
inline constexpr float SCREEN_ASPECT = 540.0f / 960.0f;

struct Int3 {
    int x = 0, y = 0, z = 0;
    constexpr Int3 operator+(const Int3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Int3 operator-(const Int3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Int3 operator*(int s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Int3&) const = default;
    constexpr auto operator<=>(const Int3&) const = default;
    Engine::Vec3 ToVec3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
};

// The parameters of one level.
struct LevelParams {
    std::string name;
    std::uint32_t seed = 1;
    // One yaw per stage (degrees, multiples of 90 in -90..90); the target of stage k is (0, yaw, 0).
    std::vector<float> targetYaws{0};
    // Waypoints (one cube each) per stage, junctions included; at least 3.
    std::vector<int> cubesPerStage{6};
    Engine::Vec3 start{0, -90, 0}; // signed start orientation (z = 0)
    bool lockX = false;            // x pinned to xClamp (then xClamp must be 0: targets have no pitch)
    bool lockY = false;            // y pinned to yClamp (single-stage levels only)
    float negativeXClamp = -35;
    float xClamp = 60;
    float yClamp = 180;
    float tolerance = 5;   // m_acceptableRange, degrees
    float minSpeed = 0.5f; // m_minSpeedBeforeSnap, rad/s
    int maxPush = 2;       // pushes along the view diagonal lie in [-maxPush, maxPush]
    int hops = 0;          // break-point gaps per stage (the character hops over one missing cube)
    bool tutorial = false; // m_tutorialLevel; stage 0's cubes pulse until the first alignment
    float endPointX = 30;  // the Chunk's end point along x
};

// Tuning shared by every level: the rotator's body. A half-screen drag (270 of 540 pixels) turns the
// content about 90 degrees, and a released spin dies down below the snap speed within about a second.
struct BodyTuning {
    static constexpr float MASS = 5.0f;
    static constexpr float ANGULAR_DRAG = 2.5f;
    static constexpr float INERTIA = 0.85f; // about each of the body's axes
    static constexpr float MAX_ANGULAR_VELOCITY = 7.0f;
};

enum class CubeKind { BASIC, GOAL, JOIN, TOP, START, CORNER, CORNER_MIRROR, OPPOSITE };
const char* CubeKindName(CubeKind kind);

struct CubeOut {
    Int3 cell; // centre, rotator-local
    CubeKind kind = CubeKind::BASIC;
    int rotation = 0; // Cube::Rotation value
    int color1 = 0;   // Cube::Color values
    int color2 = 1;
    bool tutorial = false;
    int stage = 0;
};

struct PointOut {
    Int3 cell; // rotator-local
    bool breakPoint = false;
    int cube = 0; // index into Layout::cubes
};

struct Layout {
    std::vector<CubeOut> cubes;
    std::vector<std::vector<PointOut>> routes; // one per stage, in walking order
    int attempts = 0;                          // tries the generator needed
};

// Builds a verified layout; throws std::invalid_argument for unusable parameters and std::runtime_error
// when no layout passes within the attempt budget.
Layout Generate(const LevelParams& params);

// The checks a layout passes (exposed for tests): stage `stage` of `layout` seen at the rotator
// orientation `euler` (degrees) forms one continuous walkway.
bool WalkwayWhole(const Layout& layout, int stage, const Engine::Vec3& euler, float tolerance = 0.1f);

// The chunk scene of a level.
Engine::Json SceneDocument(const LevelParams& params, const Layout& layout);
// The scene document as file text: one object per line.
std::string FormatScene(const Engine::Json& document);

// The shipped levels: the thirty of the first list, "Template", levels 31 to 60 ("L31" to "L60"), then the
// chunks of the top difficulty ("T01" to "T12").
std::vector<LevelParams> ShippedLevels();

// Writes `<dir>/<name>.scene.json` for every level; returns the file names written. Throws
// std::runtime_error when a file cannot be written.
std::vector<std::string> WriteScenes(const std::vector<LevelParams>& levels, const std::string& dir);

} // namespace LevelGen
