/*
 * Proves that each scene holding a Chunk can be played, and prints the verdict. RunCommandLine
 * hands the assets folder to CheckAssets, which picks the scenes from their documents and gives
 * each one a new world: PrepareWorld adds the managers, then CheckScene turns the rotator to every
 * stage target and judges the walkway through the scene's own camera. CheckFraming repeats the
 * view for each phone shape. The results gather in a Report, and the bot plays the levels only
 * when that report holds no problem. Process-wide statics and the playing flag are shared by all
 * worlds, so they are reset before each world and after the last.
 */
#include "app/levels/LevelChecker.h"

#include "app/levels/Difficulty.h"
#include "app/levels/PaletteCheck.h"
#include "app/runner/Game.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/DataError.h"
#include "engine/assets/Json.h"
#include "engine/input/Input.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/GameManager.h"
#include "game/SystemTypes.h"
#include "level/Chunk.h"
#include "level/ChunkCamera.h"
#include "level/ScenarioManager.h"
#include "puzzle/Cube.h"
#include "puzzle/PathPoint.h"
#include "puzzle/PathRoute.h"
#include "puzzle/PathRoutes.h"
#include "puzzle/PlayerRotator.h"
#include "puzzle/ProjectPaletteManager.h"
#include "puzzle/SimplePaletteManager.h"
#include "puzzle/StageCamera.h"
#include "puzzle/StageFraming.h"
#include "puzzle/StageSnap.h"
#include "puzzle/Walkway.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <typeindex>

namespace LevelCheck {

namespace {

constexpr const char* USAGE =
    "usage: vantage-levels check [--assets DIR] [--figures] [--scenes-only] | snap [--assets DIR]";

// snprintf bounds the text to the buffer, so a number too long for 31 characters is cut rather
// than written past the end. Fixed(12.345f, 1) gives "12.3".
std::string Fixed(float v, int decimals = 2) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

std::string Angles(const Engine::Vec3& e) {
    return "(" + Fixed(e.x, 1) + ", " + Fixed(e.y, 1) + ", " + Fixed(e.z, 1) + ")";
}

// The pointers are borrowed from the scene and die with it. With includeInactive false, a
// component on a switched-off object is not found, so it does not count as part of the level.
template <class T> std::vector<T*> InScene(const Engine::Scene& scene, bool includeInactive) {
    std::vector<T*> out;
    for (Engine::GameObject* root : scene.Roots())
        for (T* c : root->GetComponentsInChildren<T>(includeInactive))
            out.push_back(c);
    return out;
}

// Works on the raw JSON, so no component is created to answer the question. A missing or wrongly
// shaped "objects", "components" or "type" simply means no match instead of an exception, and the
// type name must be equal to chunkType letter for letter.
bool ChunkSceneDocument(const Engine::Json& doc, const std::string& chunkType) {
    const auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array())
        return false;
    for (const Engine::Json& o : *objects) {
        const auto comps = o.find("components");
        if (comps == o.end() || !comps->is_array())
            continue;
        for (const Engine::Json& c : *comps) {
            const auto type = c.find("type");
            if (type != c.end() && type->is_string() && type->get<std::string>() == chunkType)
                return true;
        }
    }
    return false;
}

// The view plane of the chunk camera, in world units, through the camera's own projection (not the
// generator's: a scene is proved by what the game draws, however it was made).
class ScreenProjector {
public:
    // An orthographic camera's size is half the height it sees. Size 5 with aspect 0.5 gives a
    // plane 10 units high and 5 wide, so the viewport point (0.5, 0.5) becomes (2.5, 5). Both
    // lengths are taken here once: after a change of the camera's size or of the screen, a new
    // projector is needed.
    explicit ScreenProjector(const Engine::Camera& camera) : m_camera(&camera) {
        m_height = 2 * camera.OrthographicSize();
        m_width = m_height * camera.Aspect();
    }
    Engine::Vec2 operator()(const Engine::Vec3& world) const {
        const Engine::Vec3 v = m_camera->WorldToViewportPoint(world);
        return {v.x * m_width, v.y * m_height};
    }

private:
    const Engine::Camera* m_camera;
    float m_width = 1, m_height = 1;
};

// Borrowed pointers into one loaded scene, filled by CheckScene. routes[k] belongs to the
// rotator's m_alignedEulers[k], and CheckScene refuses a scene where the two counts differ before
// anything is indexed this way.
struct Level {
    PlayerRotator* rotator = nullptr;
    const Engine::Camera* camera = nullptr;
    std::vector<std::vector<PathPoint*>> routes;
    std::vector<Cube*> cubes;
};

// The walkway test of one stage at the rotator's current orientation: empty when it holds, else why not.
std::optional<std::string> WalkwayProblem(const Level& level, size_t stage) {
    const ScreenProjector project(*level.camera);
    const std::string where = "stage " + std::to_string(stage + 1) + ": ";
    std::vector<Engine::Vec2> tops;
    // The tops of all the level's cubes are taken, not just those of this stage, since a waypoint
    // may rest on any cube that lines up with it on the screen. The step up is along the world's
    // axis and does not turn with the rotator.
    for (const Cube* cube : level.cubes)
        tops.push_back(project(cube->Owner().Position() + Engine::Vec3::Up()));
    std::vector<Walkway::Waypoint> route;
    for (const PathPoint* p : level.routes[stage])
        route.push_back({project(p->Owner().Position()), p->IsBreakPoint()});
    using Kind = Walkway::Fault::Kind;
    const Walkway::Fault fault = Walkway::FindFault(route, tops, ON_CUBE_TOLERANCE, CONTINUITY_TOLERANCE);
    // Fault indices count from 0 and messages from 1. A gap lies between a waypoint and the one
    // after it, so a fault at index 2 reads "waypoints 3 and 4".
    const std::string first = std::to_string(fault.waypoint + 1);
    if (fault.kind == Kind::EMPTY)
        return where + "the route has no waypoint";
    if (fault.kind == Kind::OFF_CUBE)
        return where + "waypoint " + first + " is not on a cube";
    if (fault.kind == Kind::GAP)
        return where + "waypoints " + first + " and " + std::to_string(fault.waypoint + 2) + " are " +
               Fixed(fault.gap) + " apart on the screen (one grid step is " + Fixed(Walkway::SCREEN_STEP) +
               ")";
    // The walkway reads as one only when the camera looks along a grid diagonal of the rotator.
    const Engine::Quat toLocal = level.rotator->Owner().Rotation().Inverse();
    if (!Walkway::IsGridDiagonal(toLocal * level.camera->Owner().Forward()))
        return where + "the chunk camera does not look along a grid diagonal of the rotator";
    return std::nullopt;
}

// Screen pixels of a set of world points.
struct PixelBox {
    // The limits start inside out, so the first point sets all four. A box that got no point
    // counts as inside any rectangle but has a hugely negative size, so it is the fill test in
    // CheckFraming, not the safe area test, that tells an empty walkway apart.
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    void Add(const Engine::Vec3& p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    bool Inside(const Engine::Rect& r) const {
        return minX >= r.xMin() && maxX <= r.xMax() && minY >= r.yMin() && maxY <= r.yMax();
    }
    float Size() const { return std::max(maxX - minX, maxY - minY); }
};

// Rotator-local points of what the framing check projects: the corners of a unit cube around each
// cube's centre, in the cube's own axes, and of a box of one unit around a point the character stands
// on.
void AddCorners(std::vector<Engine::Vec3>& out, const Engine::GameObject& rotator,
                const Engine::GameObject& object, bool ownAxes) {
    // The three low bits of i pick the sign on x, y and z, which visits each corner once: i = 5
    // has bits 1 and 4 set and gives (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i) {
        const Engine::Vec3 corner{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
        const Engine::Vec3 world = ownAxes ? object.TransformPoint(corner) : object.Position() + corner;
        // Taking away the rotator's position and current rotation leaves points that can be put at
        // any orientation later as pivot + turn * point, without touching the scene.
        out.push_back(rotator.Rotation().Inverse() * (world - rotator.Position()));
    }
}

bool InsideClamps(const PlayerRotator& r, const Engine::Vec3& e, std::string& why) {
    constexpr float EPS = 1e-3f;
    if (r.m_lockXCompletely ? std::abs(e.x - r.m_cameraXClamp) > EPS
                            : (e.x < r.m_cameraNegativeXClamp - EPS || e.x > r.m_cameraXClamp + EPS)) {
        why = r.m_lockXCompletely ? "x is not the pinned " + Fixed(r.m_cameraXClamp, 1)
                                  : "x is outside [" + Fixed(r.m_cameraNegativeXClamp, 1) + ", " +
                                        Fixed(r.m_cameraXClamp, 1) + "]";
        return false;
    }
    if (r.m_lockYCompletely ? std::abs(e.y - r.m_cameraYClamp) > EPS
                            : std::abs(e.y) > r.m_cameraYClamp + EPS) {
        why = r.m_lockYCompletely ? "y is not the pinned " + Fixed(r.m_cameraYClamp, 1)
                                  : "y is outside +-" + Fixed(r.m_cameraYClamp, 1);
        return false;
    }
    return true;
}

// The share of a stage's waypoints, at its target, where the character standing there is not hidden
// behind a cube: a cube nearer the camera whose outline covers the character's centre on the screen.
float CharacterVisibleShare(const PlayerRotator& rotator, const Engine::Camera& camera, int stage) {
    const Engine::GameObject& content = rotator.Owner();
    const PathRoutes* routes = content.GetComponentInChildren<PathRoutes>(false);
    if (!routes)
        return 0;
    const auto all = routes->Owner().GetComponentsInChildren<PathRoute>(false);
    // A stage without a route gives 0, the same answer as a stage where the character is hidden at
    // every waypoint.
    if (stage < 0 || static_cast<size_t>(stage) >= all.size())
        return 0;
    const Engine::Quat local = content.Rotation().Inverse();
    const Engine::Quat turn = Engine::Quat::Euler(rotator.StageTarget(stage));
    const Engine::Quat toView = camera.Owner().Rotation().Inverse();
    // Takes a world point into the rotator's own axes, turns it to the stage's target, then into
    // the camera's axes, where x and y lie on the screen and a smaller z is nearer the camera. The
    // scene itself is not turned. The pivot and the camera's position are left out because only
    // differences between two placed points are used.
    auto placed = [&](const Engine::Vec3& world) {
        return toView * (turn * (local * (world - content.Position())));
    };
    std::vector<Engine::Vec3> cubes;
    for (const Cube* c : content.GetComponentsInChildren<Cube>(false))
        cubes.push_back(placed(c->Owner().Position()));
    int shown = 0, points = 0;
    for (const PathPoint* p :
         all[static_cast<size_t>(stage)]->Owner().GetComponentsInChildren<PathPoint>(false)) {
        // The offset goes through the camera's rotation but not through `turn`: the character
        // stands in world directions however the level is turned beneath it.
        const Engine::Vec3 at = placed(p->Owner().Position()) + toView * CHARACTER_OFFSET;
        bool hidden = false;
        for (const Engine::Vec3& c : cubes) {
            const float dx = c.x - at.x, dy = c.y - at.y;
            // A cube hides the character only if it is nearer by more than CUBE_HALF, which leaves
            // out the cube the character stands beside at about the same depth. The cube's outline
            // on the screen is taken as a disc of COVER_RADIUS, compared in squares to spare a
            // root.
            if (c.z < at.z - CUBE_HALF && dx * dx + dy * dy < COVER_RADIUS * COVER_RADIUS)
                hidden = true;
        }
        ++points;
        shown += hidden ? 0 : 1;
    }
    // Three waypoints in view out of four give 0.75. A route without points gives 0 rather than a
    // division by zero.
    return points ? static_cast<float>(shown) / static_cast<float>(points) : 0;
}

// An in-memory preference store for the time of a check; the previous store comes back afterwards.
class ScratchPrefs {
public:
    // m_previous is declared before m_store, so the store in use is remembered before the new one
    // is made and installed. The pointer is not owned: the previous store must outlive this
    // object.
    ScratchPrefs() : m_previous(&Engine::Prefs::Store()), m_store(Engine::PrefsStore::InMemory()) {
        Engine::Prefs::Install(m_store.get());
    }
    // The body runs before m_store is destroyed, so the installed pointer never refers to a store
    // that is gone. Nested objects of this class must end in reverse order, which scoping gives.
    ~ScratchPrefs() { Engine::Prefs::Install(m_previous); }
    ScratchPrefs(const ScratchPrefs&) = delete;
    ScratchPrefs& operator=(const ScratchPrefs&) = delete;

private:
    Engine::PrefsStore* m_previous;
    std::unique_ptr<Engine::PrefsStore> m_store;
};

// Every scene is looked at from a new process's state, with the components that behave differently in
// the running game (tutorial pulses, grid snapping) kept to their editing behaviour.
void StartInspecting() {
    // Call this before the World is built, not after: PrepareWorld throws if a manager of an
    // earlier world is still registered. The playing flag is not saved here, so callers remember
    // it and put it back.
    Engine::StaticResets::ResetAll();
    Engine::Application::SetPlaying(false);
}

} // namespace

// Judges one stage on one phone shape by lending the world's input state that screen, then giving
// back the old one. With `frame` true the camera is moved to the stage's shot, and a StageCamera
// added for this stays on the camera's object; with false the camera is judged as it stands. Only
// the first problem found is kept, in the order safe area, fill, character size.
Framing CheckFraming(Engine::World& world, PlayerRotator& rotator, Engine::Camera& camera, int stage,
                     const ScreenShape& shape, bool frame) {
    Engine::InputState& screen = world.Service<Engine::InputState>();
    const int oldWidth = screen.ScreenWidth(), oldHeight = screen.ScreenHeight();
    const Engine::Rect oldSafe = screen.SafeArea();
    screen.SetScreenSize(shape.width, shape.height);
    // The bottom inset lifts the rectangle and both insets shorten it: 1080 x 2340 with 100 below
    // and 140 above gives y = 100 and a height of 2100. It has to be set before the camera is
    // framed, so that the shot is made for this shape.
    const Engine::Rect safe{0, shape.safeBottom, static_cast<float>(shape.width),
                            static_cast<float>(shape.height) - shape.safeBottom - shape.safeTop};
    screen.SetSafeArea(safe);
    if (frame) {
        StageCamera* framer = camera.Owner().GetComponent<StageCamera>();
        if (!framer)
            framer = camera.Owner().AddComponent<StageCamera>();
        framer->SnapToStage(stage);
    }
    const float smaller = std::min(safe.width, safe.height);
    // The same margin is cut from all four sides, measured on the smaller one. With a share of
    // 0.05 and a smaller side of 1000 pixels it would be 50 pixels each.
    const float margin = FIT_MARGIN_SHARE * smaller;
    const Engine::Rect inner{safe.x + margin, safe.y + margin, safe.width - 2 * margin,
                             safe.height - 2 * margin};

    // The walkway of the stage (the cubes under its waypoints and the points the character stands on),
    // as rotator-local corners.
    const Engine::GameObject& content = rotator.Owner();
    std::vector<Engine::Vec3> walkway;
    if (const PathRoutes* routes = content.GetComponentInChildren<PathRoutes>(false)) {
        const auto all = routes->Owner().GetComponentsInChildren<PathRoute>(false);
        if (stage >= 0 && static_cast<size_t>(stage) < all.size())
            for (const PathPoint* p :
                 all[static_cast<size_t>(stage)]->Owner().GetComponentsInChildren<PathPoint>(false)) {
                // Each waypoint adds a box for the character's place and, if it has a parent cube,
                // that cube. A cube shared by several waypoints goes in more than once, which does
                // not change the bounding box.
                AddCorners(walkway, content, p->Owner(), false);
                if (const Cube* c = p->m_parentCube.Get())
                    AddCorners(walkway, content, c->Owner(), true);
            }
    }
    const std::string where = std::string(shape.name) + ", stage " + std::to_string(stage + 1) + ": ";
    Framing out;
    // The rotator turned to `euler` (world Euler angles, as the rotator sets them), projected through
    // the camera: its view and projection matrices, then the screen's pixels.
    const Engine::Mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    const Engine::Rect pixels = camera.PixelRect();
    const Engine::Vec3 pivot = content.Position();
    auto project = [&](const std::vector<Engine::Vec3>& points, const Engine::Quat& turn) {
        PixelBox box;
        for (const Engine::Vec3& p : points) {
            const Engine::Vec3 ndc = viewProjection.MultiplyPoint(pivot + turn * p);
            // Clip coordinates run from -1 to 1 across the camera's pixel rectangle, so 0 on a
            // rectangle 1080 wide starting at 0 lands on pixel 540.
            box.Add(Engine::Vec3{pixels.x + (ndc.x + 1) * 0.5f * pixels.width,
                                 pixels.y + (ndc.y + 1) * 0.5f * pixels.height, 0});
        }
        return box;
    };
    // Does nothing once a problem is known, so a later look cannot replace the first message.
    auto look = [&](const Engine::Vec3& euler, const char* what) {
        if (!out.problem && !project(walkway, Engine::Quat::Euler(euler)).Inside(inner))
            out.problem = where + "the walkway leaves the safe area " + what + " " + Angles(euler);
    };
    if (rotator.HasStage(stage)) {
        look(rotator.StageTarget(stage), "at its target");
        const Engine::Quat target = Engine::Quat::Euler(rotator.StageTarget(stage));
        // The longer side of the walkway's box against the smaller side of the safe area, so the
        // share can pass 1: a box 900 wide and 1200 high on a smaller side of 1080 gives 1.11 and
        // still fits a tall phone.
        out.fill = project(walkway, target).Size() / smaller;
        // The orthographic size is half the view's height: 2340 pixels and size 6 give 195 pixels
        // a unit. The floor of 1e-6 keeps a zero size from dividing by zero. A perspective camera
        // has no single scale and gets 0, which makes the character's share 0 as well.
        const float pixelsPerUnit =
            camera.Orthographic() ? pixels.height / (2 * std::max(1e-6f, camera.OrthographicSize())) : 0;
        // Measured against the full screen width, not the safe area. At 195 pixels a unit on a
        // width of 1080, one world unit is about 18% of the width.
        out.character = CHARACTER_SIZE * pixelsPerUnit / static_cast<float>(shape.width);
        // This figure is only reported in FramingTable; no problem is raised from it here.
        out.visible = CharacterVisibleShare(rotator, camera, stage);
    }
    if (!out.problem && out.fill < FILL_SHARE)
        out.problem = where + "the walkway fills only " + Fixed(100 * out.fill, 0) +
                      "% of the safe area's smaller side (at least " + Fixed(100 * FILL_SHARE, 0) +
                      "% is needed)";
    if (!out.problem && out.character < CHARACTER_SHARE)
        out.problem = where + "the character is only " + Fixed(100 * out.character, 1) +
                      "% of the screen's width (at least " + Fixed(100 * CHARACTER_SHARE, 1) + "% is needed)";
    screen.SetScreenSize(oldWidth, oldHeight);
    screen.SetSafeArea(oldSafe);
    return out;
}

// Only the first problem is spelled out to keep one line per scene; three problems end in "(and 2
// more)". The failing branch reads problems.front(), so it relies on Ok() being false only when
// the list has an entry.
std::string SceneReport::Line() const {
    if (Ok())
        return scene + " ok: " + std::to_string(stages) + (stages == 1 ? " stage, " : " stages, ") +
               std::to_string(cubes) + (cubes == 1 ? " cube" : " cubes");
    std::string line = scene + " FAIL: " + problems.front();
    if (problems.size() > 1)
        line += " (and " + std::to_string(problems.size() - 1) + " more)";
    return line;
}

int Report::Failed() const {
    int n = 0;
    for (const SceneReport& s : scenes)
        n += s.Ok() ? 0 : 1;
    return n;
}

// Errors that belong to no scene follow after semicolons and are not in the failed count, so "0
// failed" can still come with an error behind it.
std::string Report::Summary() const {
    const int failed = Failed();
    std::string s = std::to_string(scenes.size()) +
                    " chunk scenes checked: " + std::to_string(static_cast<int>(scenes.size()) - failed) +
                    " ok, " + std::to_string(failed) + " failed";
    for (const std::string& e : errors)
        s += "; " + e;
    return s;
}

// Needs a world with no managers yet and statics already reset. Both managers must turn out to be
// the registered instance, since scene components find them that way; if an older one still holds
// the place, the check stops with an exception instead of judging scenes against the wrong world.
void PrepareWorld(Engine::World& world) {
    GameManager* game = world.CreateObject("GameManager")->AddComponent<GameManager>();
    // Registered for the scenes' lookups (before it is switched off, so that the lookup finds it), but it
    // never starts a level.
    if (GameManager::Instance() != game)
        throw std::logic_error("PrepareWorld: another game flow controller is registered");
    game->SetEnabled(false);
    game->m_canvas = world.CreateObject("Canvas")->AddComponent<Engine::Canvas>();
    auto* palettes = world.CreateObject("Palettes")->AddComponent<ProjectPaletteManager>();
    // Made in code, so bringing up a scene does not depend on a palette asset. The colours of the
    // real palettes are judged apart, in ColourProblems.
    auto palette = std::make_shared<ProjectPalette>();
    palette->background = Engine::Rgba{0.2f, 0.3f, 0.5f, 1};
    palette->gradient = Engine::Rgba{0.4f, 0.6f, 0.8f, 1};
    palettes->m_palettes.push_back(palette);
    if (ProjectPaletteManager::Instance() != palettes)
        throw std::logic_error("PrepareWorld: another palette manager is registered");
}

// Works in groups: loading, the needed components, the settings, then the views. Within a group
// every problem is collected, but a group with problems ends the check where the next one would
// dereference or index what was found missing. The world must have gone through PrepareWorld.
SceneReport CheckScene(Engine::World& world, const std::string& sceneName) {
    SceneReport rep;
    rep.scene = sceneName;
    auto fail = [&](std::string why) { rep.problems.push_back(std::move(why)); };

    Engine::Scene* scene = nullptr;
    {
        // Captures only the loading, so an error that the engine logs without throwing still fails
        // the scene. The scope ends before the checks begin.
        Engine::LogCapture log;
        try {
            scene = &world.LoadSceneNow(sceneName);
        } catch (const Engine::DataError& e) {
            fail(std::string("does not load: ") + e.what());
            return rep;
        } catch (const std::exception& e) {
            fail(std::string("loading failed: ") + e.what());
            return rep;
        }
        for (const Engine::LogEntry& entry : log.Entries())
            if (entry.type == Engine::LogType::Error)
                fail("loading logged an error: " + entry.text);
    }

    Level level;
    const auto rotators = InScene<PlayerRotator>(*scene, false);
    const auto routeSets = InScene<PathRoutes>(*scene, false);
    const auto chunkCameras = InScene<ChunkCamera>(*scene, false);
    level.cubes = InScene<Cube>(*scene, false);
    rep.cubes = static_cast<int>(level.cubes.size());
    // Exactly one rotator and one route set are asked for, because the code below takes the front
    // of each list. Several chunk cameras are allowed, and the first is the one judged.
    if (rotators.size() != 1)
        fail("has " + std::to_string(rotators.size()) + " PlayerRotators (one is needed)");
    if (routeSets.size() != 1)
        fail("has " + std::to_string(routeSets.size()) + " PathRoutes (one is needed)");
    if (chunkCameras.empty())
        fail("has no ChunkCamera");
    if (!rep.Ok())
        return rep;

    PlayerRotator& rotator = *rotators.front();
    level.rotator = &rotator;
    // A missing camera is noted without returning, so the body and stage settings are still
    // reported in the same run. The camera is not used until the test after the start angle has
    // passed.
    level.camera = chunkCameras.front()->Owner().GetComponent<Engine::Camera>();
    if (!level.camera)
        fail("the ChunkCamera's object has no Camera");
    else if (!level.camera->Orthographic())
        fail("the chunk camera is not orthographic");

    // The body.
    const Engine::Rigidbody* body = rotator.m_rotatingParentRB.Get();
    // The order matters: the null test comes first, and the settings are read only once the body
    // is known to be the rotator's own.
    if (!body)
        fail("m_rotatingParentRB is not set");
    else if (&body->Owner() != &rotator.Owner())
        fail("m_rotatingParentRB is not on the rotator's object");
    else if (body->m_useGravity || !body->m_freezePosition || body->m_isKinematic)
        fail("the rotator's body must turn only by torque (no gravity, no translation, not kinematic)");

    // Stages, routes, settings.
    for (PathRoute* route : routeSets.front()->Owner().GetComponentsInChildren<PathRoute>(false))
        level.routes.push_back(route->Owner().GetComponentsInChildren<PathPoint>(false));
    const size_t stages = rotator.m_alignedEulers.size();
    rep.stages = static_cast<int>(stages);
    if (stages == 0)
        fail("has no stages (m_alignedEulers is empty)");
    // The loops below run over the stages and index the routes with the same number, so a mismatch
    // must end the check before them.
    if (stages != level.routes.size())
        fail(std::to_string(stages) + (stages == 1 ? " stage" : " stages") + " but " +
             std::to_string(level.routes.size()) + (level.routes.size() == 1 ? " route" : " routes"));
    for (size_t k = 0; k < level.routes.size(); ++k)
        if (level.routes[k].empty())
            fail("route " + std::to_string(k + 1) + " has no waypoints");
    // Written as "not above 0" so that NaN fails too, which a test for "at or below 0" would let
    // through.
    if (!(rotator.m_acceptableRange > 0))
        fail("m_acceptableRange must be above 0");
    if (!(rotator.m_minSpeedBeforeSnap > 0))
        fail("m_minSpeedBeforeSnap must be above 0");
    for (size_t k = 0; k < stages; ++k) {
        const Engine::Vec3& t = rotator.m_alignedEulers[k];
        std::string why;
        if (!InsideClamps(rotator, t, why))
            fail("stage " + std::to_string(k + 1) + ": target " + Angles(t) + " cannot be reached: " + why);
        if (t.z != 0)
            fail("stage " + std::to_string(k + 1) + ": target " + Angles(t) + " has a roll (z must be 0)");
    }
    {
        std::string why;
        if (!InsideClamps(rotator, rotator.m_startAngle, why))
            fail("the start " + Angles(rotator.m_startAngle) + " is outside the clamps: " + why);
    }
    if (!rep.Ok() || !level.camera)
        return rep;

    // The walkways, seen through the chunk camera.
    Engine::GameObject& content = rotator.Owner();
    // The steps below turn the real object, because WalkwayProblem reads live positions. The
    // scene's own rotation is kept to be put back before the framing check.
    const Engine::Quat authored = content.Rotation();
    for (size_t k = 0; k < stages; ++k) {
        content.SetEulerAngles(rotator.m_alignedEulers[k]);
        if (auto problem = WalkwayProblem(level, k))
            fail(*problem);
    }
    // Really a puzzle: broken where the player starts, and each later stage broken until it is turned to.
    content.SetRotation(Engine::Quat::Euler(rotator.m_startAngle));
    // The stage number is set before the windows are measured, so that the IsWithinRange test
    // answers for stage 1. Two things must be false at the start: the angle being close enough to
    // snap, and the walkway already looking whole from an angle farther away.
    rotator.m_currentStageNum = 0;
    rotator.MeasureStageWindows(); // the windows the game snaps with
    if (rotator.IsWithinRange(content.EulerAngles()))
        fail("stage 1 is already aligned at the start orientation " + Angles(rotator.m_startAngle));
    else if (!WalkwayProblem(level, 0))
        fail("stage 1's walkway is already whole at the start orientation " + Angles(rotator.m_startAngle));
    // Here a problem is what is wanted: no fault means that the stage needs no turning. With three
    // stages, stage 2 is tried at stage 1's target and stage 3 at stage 2's.
    for (size_t k = 1; k < stages; ++k) {
        content.SetEulerAngles(rotator.m_alignedEulers[k - 1]);
        if (!WalkwayProblem(level, k))
            fail("stage " + std::to_string(k + 1) + "'s walkway is already whole at stage " +
                 std::to_string(k) + "'s target");
    }
    // Put back before framing, since the boxes around the standing points are laid along the
    // world's axes at the orientation the rotator has at that moment.
    content.SetRotation(authored);

    // Framed on every phone shape.
    Engine::Camera& camera = *chunkCameras.front()->Owner().GetComponent<Engine::Camera>();
    rep.leastFill = 1e30f;
    // One list per stage, and the shapes are the outer loop, so each list is filled in the order
    // of PHONE_SHAPES. FramingTable prints its columns under headings in that same order.
    rep.framings.assign(stages, {});
    for (const ScreenShape& shape : PHONE_SHAPES)
        for (size_t k = 0; k < stages; ++k) {
            const Framing framing = CheckFraming(world, rotator, camera, static_cast<int>(k), shape);
            rep.leastFill = std::min(rep.leastFill, framing.fill);
            rep.framings[k].push_back(framing);
            if (framing.problem)
                fail(*framing.problem);
        }
    return rep;
}

// Palettes give their gradient colour as the backdrop, not the background colour. An asset of
// another type under either prefix is passed over, and one that does not load becomes a problem of
// its own without stopping the rest.
std::vector<std::string> ColourProblems(const std::filesystem::path& assetsDir) {
    Vantage::RegisterSystemTypes();
    Engine::AssetDatabase index(assetsDir);
    std::vector<PaletteCheck::NamedColour> backdrops, cubes;
    std::vector<std::string> out;
    for (const std::string& path : index.AssetPaths()) {
        try {
            // rfind from position 0 tests for a prefix: "palettes/a" matches, "old/palettes/a"
            // does not.
            if (path.rfind("palettes/", 0) == 0) {
                if (auto palette = std::dynamic_pointer_cast<ProjectPalette>(index.LoadAsset(path)))
                    backdrops.push_back({path, palette->gradient});
            } else if (path.rfind("materials/Cube", 0) == 0) {
                if (auto material = std::dynamic_pointer_cast<Engine::Material>(index.LoadAsset(path)))
                    cubes.push_back({path, material->Color()});
            }
        } catch (const Engine::DataError& e) {
            out.push_back(path + " does not load: " + e.what());
        }
    }
    for (std::string& problem : PaletteCheck::Problems(backdrops, cubes))
        out.push_back(std::move(problem));
    return out;
}

Report CheckAssets(const std::filesystem::path& assetsDir) {
    Report report;
    // With an error code, a folder that is missing or cannot be read gives false here instead of
    // an exception.
    std::error_code ec;
    if (!std::filesystem::is_directory(assetsDir, ec)) {
        report.errors.push_back("no assets folder " + assetsDir.string());
        return report;
    }
    Vantage::RegisterSystemTypes();
    // The name comes from the type registry, so it is the one the scene documents use. The types
    // have to be registered before it is asked for.
    const std::string chunkType =
        Engine::TypeRegistry::Global().NameOf(std::type_index(typeid(GVGameplay::Chunk)));

    // Which scenes hold a Chunk: read from their documents, so that no other scene is brought up.
    std::vector<std::string> chunkScenes;
    {
        Engine::AssetDatabase index(assetsDir);
        for (const std::string& name : index.SceneNames()) {
            try {
                if (ChunkSceneDocument(index.LoadScene(name)->Document(), chunkType))
                    chunkScenes.push_back(name);
            } catch (const Engine::DataError& e) {
                // Whether a broken document holds a Chunk cannot be known, so it is listed as a
                // failed scene instead of being dropped.
                SceneReport bad;
                bad.scene = name;
                bad.problems.push_back(std::string("does not load: ") + e.what());
                report.scenes.push_back(bad);
            }
        }
    }
    // Without this, a folder with no chunk scenes would pass with nothing checked.
    if (chunkScenes.empty())
        report.errors.push_back("no chunk scene in " + assetsDir.string());
    for (const std::string& problem : ColourProblems(assetsDir))
        report.errors.push_back(problem);

    const bool wasPlaying = Engine::Application::IsPlaying();
    for (const std::string& name : chunkScenes) {
        // Reset, build, prepare, check, in that order for each scene. The world is destroyed at
        // the end of the round, before the next reset, so one scene's objects and statics do not
        // reach the next.
        StartInspecting();
        Engine::World world(Engine::WorldOptions{assetsDir.string()});
        PrepareWorld(world);
        report.scenes.push_back(CheckScene(world, name));
    }
    Engine::StaticResets::ResetAll();
    Engine::Application::SetPlaying(wasPlaying);
    return report;
}

// A table for tuning rather than a verdict: it returns 0 whatever the figures are. It reads the
// same chunk scenes as CheckAssets, but passes over one without exactly one rotator or without a
// camera.
int ReportSnapWindows(const std::filesystem::path& assetsDir, std::ostream& out) {
    Vantage::RegisterSystemTypes();
    const std::string chunkType =
        Engine::TypeRegistry::Global().NameOf(std::type_index(typeid(GVGameplay::Chunk)));
    std::vector<std::string> chunkScenes;
    {
        Engine::AssetDatabase index(assetsDir);
        for (const std::string& name : index.SceneNames())
            if (ChunkSceneDocument(index.LoadScene(name)->Document(), chunkType))
                chunkScenes.push_back(name);
    }
    char line[200];
    std::snprintf(line, sizeof line, "%-8s %5s %6s | %7s %7s | %9s %8s", "scene", "stage", "data", "x", "y",
                  "gap", "px");
    out << "the snap's window per stage: the data's m_acceptableRange, the half-widths the game uses (the\n"
           "wider of the data and the looks-joined window), and the largest joint gap at their edge, in "
           "cube\n"
           "edges and in pixels on a 1080 x 2340 phone framed for the stage\n"
        << line << "\n";
    const bool wasPlaying = Engine::Application::IsPlaying();
    const Engine::Rect phone{0, 0, 1080, 2340};
    for (const std::string& name : chunkScenes) {
        StartInspecting();
        {
            Engine::World world(Engine::WorldOptions{assetsDir.string()});
            PrepareWorld(world);
            Engine::Scene& scene = world.LoadSceneNow(name);
            const auto rotators = InScene<PlayerRotator>(scene, false);
            const auto cameras = InScene<Engine::Camera>(scene, false);
            if (rotators.size() != 1 || cameras.empty())
                continue;
            PlayerRotator& r = *rotators.front();
            const Engine::Camera& camera = *cameras.front();
            for (int stage = 0; stage < static_cast<int>(r.m_alignedEulers.size()); ++stage) {
                const StageSnap::Window joined = StageSnap::LooksJoined(r, camera.Owner().Rotation(), stage);
                // The wider window wins on each axis separately: data of 5 degrees with joined
                // half-widths of 8 and 3 gives 8 on x and 5 on y.
                const Engine::Vec2 used{std::max(r.m_acceptableRange, joined.halfWidth.x),
                                        std::max(r.m_acceptableRange, joined.halfWidth.y)};
                const Engine::Vec3 target = r.m_alignedEulers[static_cast<size_t>(stage)];
                float gap = 0;
                // Nine samples: the target, the middles of the window's edges and its corners. A
                // locked axis cannot move, so its offset stays 0 and the samples along it
                // coincide.
                for (float sx : {-1.0f, 0.0f, 1.0f})
                    for (float sy : {-1.0f, 0.0f, 1.0f})
                        gap = std::max(gap,
                                       StageSnap::JointGap(
                                           r, camera.Owner().Rotation(), stage,
                                           target + Engine::Vec3{r.m_lockXCompletely ? 0 : sx * used.x,
                                                                 r.m_lockYCompletely ? 0 : sy * used.y, 0}));
                const StageFraming::Shot shot =
                    StageFraming::FitStage(StageFraming::ViewOfStage(r, camera, stage), 1080, 2340, phone);
                // A shot of size 6.5 shows 13 units over 2340 pixels, 180 a unit, so a gap of 0.05
                // is 9 pixels. A shot without a positive size gives 0 pixels instead of a division
                // by zero.
                const float pixelsPerUnit =
                    shot.orthographicSize > 0 ? 2340.0f / (2 * shot.orthographicSize) : 0;
                std::snprintf(line, sizeof line, "%-8s %5d %5.1f° | %6.1f° %6.1f° | %9.3f %8.1f",
                              name.c_str(), stage + 1, static_cast<double>(r.m_acceptableRange),
                              static_cast<double>(r.m_lockXCompletely ? 0 : used.x),
                              static_cast<double>(r.m_lockYCompletely ? 0 : used.y), static_cast<double>(gap),
                              static_cast<double>(gap * pixelsPerUnit));
                out << line << "\n";
            }
        }
    }
    Engine::StaticResets::ResetAll();
    Engine::Application::SetPlaying(wasPlaying);
    return 0;
}

// One row per stage. A scene whose check ended before framing has no rows. The share in view is
// taken from the first shape alone, because CharacterVisibleShare does not use the screen's size.
std::string FramingTable(const Report& report) {
    std::string out = "scene stage";
    for (const ScreenShape& shape : PHONE_SHAPES)
        out += std::string(" | ") + shape.name + " fill character";
    out += " | character in view\n";
    for (const SceneReport& s : report.scenes)
        for (size_t k = 0; k < s.framings.size(); ++k) {
            out += s.scene + " " + std::to_string(k + 1);
            for (const Framing& f : s.framings[k])
                out += " | " + Fixed(100 * f.fill, 0) + "% " + Fixed(100 * f.character, 1) + "%";
            out += " | " + (s.framings[k].empty() ? std::string("-")
                                                  : Fixed(100 * s.framings[k].front().visible, 0) + "%");
            out += "\n";
        }
    return out;
}

// Returns 2 for a bad command line, 1 when a check fails and 0 otherwise. All arguments are read
// before any work starts, so a mistyped option costs no run.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::filesystem::path assets = Vantage::Game::DefaultAssetsDir();
    if (args.empty() || (args[0] != "check" && args[0] != "snap")) {
        err << USAGE << "\n";
        return 2;
    }
    bool figures = false, difficulty = true;
    for (size_t i = 1; i < args.size(); ++i) {
        // Needs a value that is not empty; a trailing --assets falls through and is reported as
        // unexpected. The value is taken as it stands, even if it looks like an option.
        if (args[i] == "--assets" && i + 1 < args.size() && !args[i + 1].empty()) {
            assets = args[++i];
        } else if (args[i] == "--figures") {
            figures = true;
        } else if (args[i] == "--scenes-only") {
            difficulty = false;
        } else {
            err << "vantage-levels: unexpected argument '" << args[i] << "'\n" << USAGE << "\n";
            return 2;
        }
    }
    // The scenes run against a store in memory: checking never touches saved data.
    const ScratchPrefs scratch;
    // The snap table leaves here, so --figures and --scenes-only are accepted with it but change
    // nothing.
    if (args[0] == "snap")
        return ReportSnapWindows(assets, out);
    const Report report = CheckAssets(assets);
    for (const SceneReport& s : report.scenes)
        out << s.Line() << "\n";
    if (figures)
        out << FramingTable(report);
    out << report.Summary() << "\n";
    // Only levels made of sound scenes are played.
    const bool measured = !difficulty || !report.Ok() || ReportDifficulty(assets, out);
    // `measured` is also true when the play was skipped, so the report has to be asked again: a
    // failed report gives 1 although no level was played.
    return report.Ok() && measured ? 0 : 1;
}

} // namespace LevelCheck
