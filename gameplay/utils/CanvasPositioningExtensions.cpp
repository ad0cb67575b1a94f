/*
 * Converts world and screen points to viewport coordinates first, then lets
 * ViewportToCanvasPosition do the final step for both. The random point goes the other way, from
 * the viewport into the world, and involves no canvas.
 */
#include "gameplay/utils/CanvasPositioningExtensions.h"

#include "engine/input/Input.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

#include <stdexcept>

using Engine::Vec3;

Vec3 CanvasPositioningExtensions::ViewportToCanvasPosition(const Engine::Canvas& canvas,
                                                           const Vec3& viewportPosition) {
    const Engine::Vec2 size = canvas.Size();
    // On an 800 by 600 canvas, viewport point (0.75, 0.5) gives (200, 0, 0). The incoming z is
    // dropped.
    return {(viewportPosition.x - 0.5f) * size.x, (viewportPosition.y - 0.5f) * size.y, 0};
}

Vec3 CanvasPositioningExtensions::WorldToCanvasPosition(const Engine::Canvas& canvas,
                                                        const Vec3& worldPosition,
                                                        const Engine::Camera* camera) {
    // The main camera is looked up only when none is given, and the second test catches a failed
    // lookup before the pointer is used.
    if (!camera)
        camera = Engine::Camera::Main();
    if (!camera)
        throw std::logic_error("WorldToCanvasPosition: no camera given and no main camera");
    return ViewportToCanvasPosition(canvas, camera->WorldToViewportPoint(worldPosition));
}

Vec3 CanvasPositioningExtensions::ScreenToCanvasPosition(const Engine::Canvas& canvas,
                                                         const Vec3& screenPosition) {
    // Pixel x = 480 on a screen 1920 wide becomes 0.25, a quarter of the canvas width left of its
    // centre.
    const Vec3 viewport{screenPosition.x / static_cast<float>(Engine::Screen::Width()),
                        screenPosition.y / static_cast<float>(Engine::Screen::Height()), 0};
    return ViewportToCanvasPosition(canvas, viewport);
}

Vec3 CanvasPositioningExtensions::GetRandomVisableWorldPoint(float zPos) {
    const Engine::Camera* camera = Engine::Camera::Main();
    if (!camera)
        throw std::logic_error("GetRandomVisableWorldPoint: no main camera");
    const float x = Engine::Random::Value();
    const float y = Engine::Random::Value();
    Vec3 p = camera->ViewportToWorldPoint({x, y, 0});
    // Replaced after the conversion, so zPos has no influence on x and y.
    p.z = zPos;
    return p;
}
