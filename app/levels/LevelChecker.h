// The level checker: proves that every chunk scene of an assets folder is a solvable puzzle.
//
// Each scene that holds a Chunk is loaded on its own (into a fresh world with the registered types, an
// idle game flow controller and a palette made in code) and checked:
//   - it loads (every referenced asset exists, every field reads);
//   - one PlayerRotator with its rigid body, one PathRoutes, one ChunkCamera on an orthographic camera;
//   - as many stages (m_alignedEulers) as routes, at least one; every route has a waypoint;
//   - every target (and the start) inside the clamps, or on the pinned value of a locked axis;
//   - m_acceptableRange and m_minSpeedBeforeSnap above 0;
//   - at each stage's target, seen through the chunk camera (the walkway rule of puzzle/Walkway.h, the
//     generator's too, with the engine camera's own projection): the camera looks along a grid diagonal of
//     the rotator, consecutive waypoints of the stage's route are one grid step apart on the screen
//     (within CONTINUITY_TOLERANCE) unless the first is a break point, and each waypoint stands on the
//     top of a cube (its screen point is that of a point one unit above a cube's centre, within
//     ON_CUBE_TOLERANCE);
//   - at the start orientation stage 1 fails the rotator's own alignment test and its walkway is broken;
//     every later stage's walkway is broken at the previous stage's target.
//   - framed by the level's camera (StageCamera) on every screen of PHONE_SHAPES, each stage's walkway
//     (its cubes and the points the character stands on) stays inside the safe area, FIT_MARGIN_SHARE
//     clear of its edges, at its target; the walkway at its target fills at
//     least FILL_SHARE of the safe area's smaller side, and the character is at least CHARACTER_SHARE
//     of the screen's width. How much of its walk the character is in view (not behind a cube) is
//     measured and reported, not required.
// Stage and waypoint numbers in messages count from 1.
#pragma once

#include "engine/math/Vec3.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Camera;
class World;
class Scene;
} // namespace Engine

class PlayerRotator;

namespace LevelCheck {

// Screen distances are in world units on the camera's view plane.
inline constexpr float CONTINUITY_TOLERANCE = 0.1f;
inline constexpr float ON_CUBE_TOLERANCE = 0.1f;

// Screens the puzzle must fit, portrait, in pixels: the safe area leaves out `safeBottom` and `safeTop`
// pixels (rounded corners, a notch, the system bars).
struct ScreenShape {
    const char* name;
    int width, height;
    float safeBottom, safeTop;
};
inline constexpr ScreenShape PHONE_SHAPES[] = {
    {"9:16", 1080, 1920, 0, 0},
    {"9:19.5", 1080, 2340, 66, 132},
    {"9:21", 1080, 2520, 72, 144},
    {"3:4", 1536, 2048, 0, 0},
};
inline constexpr float FIT_MARGIN_SHARE = 0.02f;
inline constexpr float FILL_SHARE = 0.5f;
inline constexpr float CHARACTER_SHARE = 1.0f / 30;
// The character: its body's diameter and where its centre sits from the point it stands on (the
// player template's body); a cube's half side, and the radius of the circle inside a cube's outline
// seen along a grid diagonal.
inline constexpr float CHARACTER_SIZE = 0.6f;
inline constexpr Engine::Vec3 CHARACTER_OFFSET{0, -0.2f, 0};
inline constexpr float CUBE_HALF = 0.5f;
inline constexpr float COVER_RADIUS = 0.7071068f;

// How one stage of a level looks on one screen shape, seen through the level's camera.
struct Framing {
    std::optional<std::string> problem; // why it does not fit; none: it fits
    float fill = 0;      // the walkway's projected size at its target ÷ the safe area's smaller side
    float character = 0; // the character's projected size ÷ the screen's width
    float visible = 0;   // the share of the stage's waypoints where the character is not behind a cube
};

// Sets the screen of the world to `shape`, frames `stage` with the camera's StageCamera (added when the
// camera has none) unless `frame` is false, and projects the cubes through the camera at the
// orientations of the stage (the rotator itself is not turned). The screen is restored.
Framing CheckFraming(Engine::World& world, PlayerRotator& rotator, Engine::Camera& camera, int stage,
                     const ScreenShape& shape, bool frame = true);

struct SceneReport {
    std::string scene;
    int stages = 0;
    int cubes = 0;
    std::vector<std::string> problems; // empty: the scene passed
    float leastFill = 0;               // the smallest fill of any stage on any screen shape
    // Per stage (outer) and screen shape (inner, in PHONE_SHAPES order): how it is framed.
    std::vector<std::vector<Framing>> framings;

    bool Ok() const { return problems.empty(); }
    // "J01 ok: 1 stage, 9 cubes" or "J05 FAIL: stage 2: waypoint 4 is not on a cube".
    std::string Line() const;
};

struct Report {
    std::vector<SceneReport> scenes;
    std::vector<std::string> errors; // problems with the folder itself (no chunk scene at all...)

    int Failed() const;
    bool Ok() const { return errors.empty() && Failed() == 0; }
    std::string Summary() const;
};

// The colours of `assetsDir`: every palette's backdrop (palettes/...) against every cube colour
// (materials/Cube...), see PaletteCheck.h. One line per failure.
std::vector<std::string> ColourProblems(const std::filesystem::path& assetsDir);

// Checks the chunk scenes of `assetsDir` (scenes with a Chunk, by name order) and its colours.
Report CheckAssets(const std::filesystem::path& assetsDir);

// Checks one scene of a world's asset index: loads it into `world` and inspects it (the world's frames
// are not stepped). `world` should be prepared with PrepareWorld.
SceneReport CheckScene(Engine::World& world, const std::string& sceneName);

// Gives a world what chunk scenes expect to find when they load: an idle game flow controller with a
// canvas and a palette manager with one palette, both registered as the singletons. Throws
// std::logic_error when another instance of either is registered (reset the singletons first).
void PrepareWorld(Engine::World& world);

// Prints, per chunk scene and stage, the snap's window (the data's tolerance and the looks-joined one of
// puzzle/StageSnap.h) and the joint gap at its edge, on screen. Returns 0.
int ReportSnapWindows(const std::filesystem::path& assetsDir, std::ostream& out);

// One line per stage of every scene: the walkway's fill (of the safe area's smaller side) and the
// character's size (of the screen's width) on each phone shape, and the share of the stage's waypoints
// where the character is in view.
std::string FramingTable(const Report& report);

// The command line: `vantage-levels check [--assets DIR] [--figures]` (--figures adds the table), or
// `vantage-levels snap [--assets DIR]`. Returns the exit code (0 all passed, 1 a failure, 2 a bad
// command line with the usage on `err`).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace LevelCheck
