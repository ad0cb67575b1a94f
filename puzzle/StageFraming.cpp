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
    // Of the longer side: on a wide screen the label keeps its size while the height shrinks.
    const float top = TOP_RESERVE_SHARE * std::max(y1 - y0, x1 - x0);
    return Engine::Rect::MinMax(x0 + margin, y0 + margin, std::max(x0 + margin, x1 - margin),
                                std::max(y0 + margin, y1 - margin - top));
}

namespace {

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
    for (const Cube* cube : rotator.Cubes())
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

namespace {

ViewBox Shifted(ViewBox box, Engine::Vec2 by) {
    if (!box.empty) {
        box.minX += by.x;
        box.maxX += by.x;
        box.minY += by.y;
        box.maxY += by.y;
    }
    return box;
}

} // namespace

StageView ViewOfStage(const PlayerRotator& rotator, const Engine::Camera& camera, int stage) {
    StageView view;
    if (!rotator.HasStage(stage))
        return view;
    const Engine::Vec3 begin = rotator.StageBeginning(stage), target = rotator.StageTarget(stage);
    // Where the stage begins the middle is kept where it is at the target.
    const Engine::Vec3 mid = ClusterMiddle(rotator);
    const Engine::Vec2 shift = InView(camera, mid, target) - InView(camera, mid, begin);
    const std::vector<Engine::Vec3> walkway = WalkwayPoints(rotator, stage);
    if (!walkway.empty()) {
        view.walkway = Project(camera, walkway, target, POINT_RADIUS);
        view.must = view.walkway;
        view.must.Add(Shifted(Project(camera, walkway, begin, POINT_RADIUS), shift));
    }
    const std::vector<Engine::Vec3> cluster = ClusterPoints(rotator);
    view.whole = view.must;
    view.whole.Add(Shifted(Project(camera, cluster, begin, POINT_RADIUS), shift));
    view.whole.Add(Project(camera, cluster, target, POINT_RADIUS));
    if (view.must.empty)
        view.must = view.whole; // a stage without a walkway: the cluster is what is played
    return view;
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

Shot FitStage(const StageView& view, int screenWidth, int screenHeight, const Engine::Rect& safeArea) {
    if (view.walkway.empty)
        return FitBox(view.whole, screenWidth, screenHeight, safeArea);
    // Pixels per world unit are h / (2 · size): the largest size at which the walkway at its target
    // still fills its share of the safe area's smaller side.
    const float w = static_cast<float>(std::max(1, screenWidth));
    const float h = static_cast<float>(std::max(1, screenHeight));
    const float safeW = std::clamp(safeArea.xMax(), 0.0f, w) - std::clamp(safeArea.xMin(), 0.0f, w);
    const float safeH = std::clamp(safeArea.yMax(), 0.0f, h) - std::clamp(safeArea.yMin(), 0.0f, h);
    const float smaller = std::max(1.0f, std::min(safeW, safeH));
    const float extent = std::max(view.walkway.Width(), view.walkway.Height());
    const float largest = extent * h / (2 * WALKWAY_FILL_SHARE * smaller);
    // The most that keeps the walkway large: the whole cluster, else the walkway where the stage
    // begins and at its target, else at its target alone.
    for (const ViewBox* box : {&view.whole, &view.must}) {
        const Shot shot = FitBox(*box, screenWidth, screenHeight, safeArea);
        if (shot.orthographicSize <= largest)
            return shot;
    }
    Shot shot = FitBox(view.walkway, screenWidth, screenHeight, safeArea);
    if (shot.orthographicSize >= largest)
        return shot;
    // Larger than the walkway needs, as the share asks, centred on it.
    const float ratio = largest / shot.orthographicSize;
    const float cx = 0.5f * (view.walkway.minX + view.walkway.maxX);
    const float cy = 0.5f * (view.walkway.minY + view.walkway.maxY);
    shot.orthographicSize = largest;
    shot.pivotInView =
        Engine::Vec2{(shot.pivotInView.x + cx) * ratio - cx, (shot.pivotInView.y + cy) * ratio - cy};
    return shot;
}

Engine::Rect ScreenBox(const ViewBox& box, const Shot& shot, int screenWidth, int screenHeight) {
    if (box.empty || shot.orthographicSize <= 0)
        return {};
    const float w = static_cast<float>(std::max(1, screenWidth));
    const float h = static_cast<float>(std::max(1, screenHeight));
    const float pixelsPerUnit = h / (2 * shot.orthographicSize);
    auto x = [&](float v) { return 0.5f * w + (v + shot.pivotInView.x) * pixelsPerUnit; };
    auto y = [&](float v) { return 0.5f * h + (v + shot.pivotInView.y) * pixelsPerUnit; };
    return Engine::Rect::MinMax(x(box.minX), y(box.minY), x(box.maxX), y(box.maxY));
}

Engine::Vec3 ClusterMiddle(const PlayerRotator& rotator) {
    const std::vector<Engine::Vec3> cluster = ClusterPoints(rotator);
    Engine::Vec3 mid;
    for (const Engine::Vec3& p : cluster)
        mid += p;
    return cluster.empty() ? mid : mid * (1.0f / static_cast<float>(cluster.size()));
}

Engine::Vec2 InView(const Engine::Camera& camera, const Engine::Vec3& local, const Engine::Vec3& euler) {
    const Engine::Vec3 v = camera.Owner().Rotation().Inverse() * (Engine::Quat::Euler(euler) * local);
    return {v.x, v.y};
}

Shot FitSpin(const PlayerRotator& rotator, const Engine::Camera& camera, float pitch, int screenWidth,
             int screenHeight, const Engine::Rect& safeArea) {
    // The cluster about its middle, every eighth of a turn: near enough for the box.
    std::vector<Engine::Vec3> cluster = ClusterPoints(rotator);
    const Engine::Vec3 mid = ClusterMiddle(rotator);
    for (Engine::Vec3& p : cluster)
        p = p - mid;
    ViewBox box;
    for (int k = 0; k < 8; ++k)
        box.Add(
            Project(camera, cluster, Engine::Vec3{pitch, 45.0f * static_cast<float>(k), 0}, POINT_RADIUS));
    return FitBox(box, screenWidth, screenHeight, safeArea);
}

Shot CurrentShot(const PlayerRotator& rotator, const Engine::Camera& camera) {
    const Engine::GameObject& cam = camera.Owner();
    const Engine::Vec3 v = cam.Rotation().Inverse() * (rotator.HomePivot() - cam.Position());
    return Shot{camera.OrthographicSize(), Engine::Vec2{v.x, v.y}};
}

void Apply(const Shot& shot, const PlayerRotator& rotator, Engine::Camera& camera) {
    Engine::GameObject& cam = camera.Owner();
    // The pivot's own place: the spins slide the object to turn the cluster in place, and the camera
    // stays put for them.
    const Engine::Vec3 pivot = rotator.HomePivot();
    const float depth = Engine::Vec3::Dot(pivot - cam.Position(), cam.Forward());
    cam.SetPosition(pivot - cam.Right() * shot.pivotInView.x - cam.Up() * shot.pivotInView.y -
                    cam.Forward() * depth);
    camera.SetOrthographicSize(shot.orthographicSize);
}

} // namespace StageFraming
