#include "puzzle/StageFraming.h"

#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "puzzle/Cube.h"
#include "puzzle/PathPoint.h"
#include "puzzle/PathRoute.h"
#include "puzzle/PathRoutes.h"
#include "puzzle/PlayerRotator.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace StageFraming {

void ViewBox::Add(Engine::Vec2 p, float pad) {
    if (empty) {
        minX = p.x - pad;
        maxX = p.x + pad;
        minY = p.y - pad;
        maxY = p.y + pad;
        empty = false;
        return;
    }
    minX = std::min(minX, p.x - pad);
    maxX = std::max(maxX, p.x + pad);
    minY = std::min(minY, p.y - pad);
    maxY = std::max(maxY, p.y + pad);
}

void ViewBox::Add(const ViewBox& other) {
    if (other.empty)
        return;
    Add(Engine::Vec2{other.minX, other.minY}, 0);
    Add(Engine::Vec2{other.maxX, other.maxY}, 0);
}

Engine::Rect FramingArea(int screenWidth, int screenHeight, const Engine::Rect& safeArea) {
    const float w = static_cast<float>(std::max(1, screenWidth));
    const float h = static_cast<float>(std::max(1, screenHeight));
    const float x0 = std::clamp(safeArea.xMin(), 0.0f, w), x1 = std::clamp(safeArea.xMax(), x0, w);
    const float y0 = std::clamp(safeArea.yMin(), 0.0f, h), y1 = std::clamp(safeArea.yMax(), y0, h);
    const float margin = MARGIN_SHARE * std::min(x1 - x0, y1 - y0);
    const float top = TOP_RESERVE_SHARE * (y1 - y0);
    return Engine::Rect::MinMax(x0 + margin, y0 + margin, std::max(x0 + margin, x1 - margin),
                                std::max(y0 + margin, y1 - margin - top));
}

namespace {

// Whole steps of at most FRAMING_STEP_DEGREES from lo to hi, both ends included.
std::vector<float> Steps(float lo, float hi) {
    std::vector<float> out;
    if (!(hi > lo)) {
        out.push_back(lo);
        return out;
    }
    const int n = static_cast<int>(std::ceil((hi - lo) / FRAMING_STEP_DEGREES));
    for (int i = 0; i <= n; ++i)
        out.push_back(lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(n));
    return out;
}

Engine::Vec3 LocalOf(const PlayerRotator& rotator, const Engine::Vec3& world) {
    const Engine::GameObject& o = rotator.Owner();
    return o.Rotation().Inverse() * (world - o.Position());
}

std::vector<Engine::GameObject*> RouteObjects(const PlayerRotator& rotator) {
    std::vector<Engine::GameObject*> out;
    // The routes in the hierarchy, as the route set collects them when it starts.
    if (const PathRoutes* routes = rotator.Owner().GetComponentInChildren<PathRoutes>(false))
        for (PathRoute* route : routes->Owner().GetComponentsInChildren<PathRoute>(false))
            out.push_back(&route->Owner());
    return out;
}

} // namespace

std::vector<Engine::Vec3> TurnOrientations(const PlayerRotator& r) {
    const std::vector<float> xs = r.m_lockXCompletely ? std::vector<float>{r.m_cameraXClamp}
                                                      : Steps(r.m_cameraNegativeXClamp, r.m_cameraXClamp);
    const std::vector<float> ys = r.m_lockYCompletely ? std::vector<float>{r.m_cameraYClamp}
                                                      : Steps(-r.m_cameraYClamp, r.m_cameraYClamp);
    std::vector<Engine::Vec3> out;
    out.reserve(xs.size() * ys.size() + 1 + r.m_alignedEulers.size());
    for (float x : xs)
        for (float y : ys)
            out.push_back(Engine::Vec3{x, y, 0});
    out.push_back(r.m_startAngle);
    for (const Engine::Vec3& target : r.m_alignedEulers)
        out.push_back(target);
    return out;
}

std::vector<Engine::Vec3> WalkwayPoints(const PlayerRotator& rotator, int stage) {
    std::vector<Engine::Vec3> out;
    const std::vector<Engine::GameObject*> routes = RouteObjects(rotator);
    if (stage < 0 || static_cast<size_t>(stage) >= routes.size())
        return out;
    // The route's waypoints, as the route collects them when it starts.
    const std::vector<PathPoint*> points =
        routes[static_cast<size_t>(stage)]->GetComponentsInChildren<PathPoint>(false);
    for (const PathPoint* p : points)
        if (const Cube* cube = p->m_parentCube.Get())
            out.push_back(LocalOf(rotator, cube->Owner().Position()));
    for (const PathPoint* p : points)
        out.push_back(LocalOf(rotator, p->Owner().Position()));
    return out;
}

std::vector<Engine::Vec3> ClusterPoints(const PlayerRotator& rotator) {
    std::vector<Engine::Vec3> out;
    for (const Cube* cube : rotator.Owner().GetComponentsInChildren<Cube>(true))
        out.push_back(LocalOf(rotator, cube->Owner().Position()));
    return out;
}

ViewBox Project(const Engine::Camera& camera, const std::vector<Engine::Vec3>& points,
                const Engine::Vec3& euler, float pad) {
    // The rotator's orientation is set as world Euler angles; the camera's axes turn the result into its
    // view plane.
    const Engine::Quat toView = camera.Owner().Rotation().Inverse() * Engine::Quat::Euler(euler);
    ViewBox box;
    for (const Engine::Vec3& p : points) {
        const Engine::Vec3 v = toView * p;
        box.Add(Engine::Vec2{v.x, v.y}, pad);
    }
    return box;
}

ViewBox StageBox(const PlayerRotator& rotator, const Engine::Camera& camera, int stage) {
    ViewBox box;
    const std::vector<Engine::Vec3> walkway = WalkwayPoints(rotator, stage);
    if (!walkway.empty())
        for (const Engine::Vec3& e : TurnOrientations(rotator))
            box.Add(Project(camera, walkway, e, POINT_RADIUS));
    const std::vector<Engine::Vec3> cluster = ClusterPoints(rotator);
    if (rotator.HasStage(stage)) {
        box.Add(Project(camera, cluster, rotator.StageBeginning(stage), POINT_RADIUS));
        box.Add(Project(camera, cluster, rotator.StageTarget(stage), POINT_RADIUS));
    }
    return box;
}

Shot FitBox(const ViewBox& box, int screenWidth, int screenHeight, const Engine::Rect& safeArea) {
    const Engine::Rect area = FramingArea(screenWidth, screenHeight, safeArea);
    const float h = static_cast<float>(std::max(1, screenHeight));
    const float w = static_cast<float>(std::max(1, screenWidth));
    Shot shot;
    // Pixels per world unit are h / (2 · size): the box's larger need decides.
    const float bw = std::max(box.Width(), 2 * POINT_RADIUS), bh = std::max(box.Height(), 2 * POINT_RADIUS);
    shot.orthographicSize =
        std::max(bw * h / (2 * std::max(1.0f, area.width)), bh * h / (2 * std::max(1.0f, area.height)));
    const float unitsPerPixel = 2 * shot.orthographicSize / h;
    const float cx = box.empty ? 0 : 0.5f * (box.minX + box.maxX);
    const float cy = box.empty ? 0 : 0.5f * (box.minY + box.maxY);
    const float ax = area.x + 0.5f * area.width, ay = area.y + 0.5f * area.height;
    shot.pivotInView =
        Engine::Vec2{(ax - 0.5f * w) * unitsPerPixel - cx, (ay - 0.5f * h) * unitsPerPixel - cy};
    return shot;
}

Shot CurrentShot(const PlayerRotator& rotator, const Engine::Camera& camera) {
    const Engine::GameObject& cam = camera.Owner();
    const Engine::Vec3 v = cam.Rotation().Inverse() * (rotator.Owner().Position() - cam.Position());
    return Shot{camera.OrthographicSize(), Engine::Vec2{v.x, v.y}};
}

void Apply(const Shot& shot, const PlayerRotator& rotator, Engine::Camera& camera) {
    Engine::GameObject& cam = camera.Owner();
    const Engine::Vec3 pivot = rotator.Owner().Position();
    const float depth = Engine::Vec3::Dot(pivot - cam.Position(), cam.Forward());
    cam.SetPosition(pivot - cam.Right() * shot.pivotInView.x - cam.Up() * shot.pivotInView.y -
                    cam.Forward() * depth);
    camera.SetOrthographicSize(shot.orthographicSize);
}

} // namespace StageFraming
