// Conversions from viewport, world and screen points to positions on a canvas, in the canvas's own size
// units with the origin at its centre: ((vx - 0.5) * width, (vy - 0.5) * height, 0).
#pragma once

#include "engine/math/Vec3.h"

namespace Engine {
class Camera;
class Canvas;
} // namespace Engine

class CanvasPositioningExtensions {
public:
    static Engine::Vec3 ViewportToCanvasPosition(const Engine::Canvas& canvas,
                                                 const Engine::Vec3& viewportPosition);
    // Through the camera's viewport point; camera null = the main camera. Throws std::logic_error when
    // there is no camera to use.
    static Engine::Vec3 WorldToCanvasPosition(const Engine::Canvas& canvas, const Engine::Vec3& worldPosition,
                                              const Engine::Camera* camera = nullptr);
    // Pixels (origin bottom-left) divided by the screen size.
    static Engine::Vec3 ScreenToCanvasPosition(const Engine::Canvas& canvas,
                                               const Engine::Vec3& screenPosition);
    // The main camera's world point of a uniformly random viewport point (x, y in [0, 1], depth 0), with
    // its z replaced by zPos. Throws std::logic_error when there is no main camera.
    static Engine::Vec3 GetRandomVisableWorldPoint(float zPos);
};
