// Cameras: projection data and the conversions between world, viewport and screen points.
//
// A camera looks along its object's +z with x right and y up. Viewport points are normalised over the
// camera's viewport rectangle ((0,0) bottom-left, (1,1) top-right) with z the distance in front of the
// camera along its forward axis; screen points are pixels (origin bottom-left) with the same z. The
// viewport rectangle is a fraction of the screen (Screen::Width() × Screen::Height()).
#pragma once

#include "engine/assets/Fields.h"
#include "engine/input/Rect.h"
#include "engine/math/Mat4.h"
#include "engine/math/Rgba.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing, Skybox };

class Camera : public Component {
public:
    bool m_orthographic = false;
    float m_orthographicSize = 5; // half the view height in world units
    float m_fieldOfView = 60;     // vertical, degrees
    float m_nearClip = 0.3f;
    float m_farClip = 1000;
    Rgba m_backgroundColor{0.19f, 0.30f, 0.47f, 0};
    CameraClearFlags m_clearFlags = CameraClearFlags::SolidColor;
    Rect m_viewportRect{0, 0, 1, 1};
    float m_depth = 0;

    // The first enabled camera on an active object tagged "MainCamera" in the current world, or null.
    static Camera* Main();
    // Every enabled camera on an active object of the current world, in scene order.
    static std::vector<Camera*> AllCameras();

    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const; // z = distance in front of the camera
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const; // z = distance in front of the camera
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;

    void SetBackgroundColor(const Rgba& c) { m_backgroundColor = c; }
    Rgba BackgroundColor() const { return m_backgroundColor; }
    void SetViewportRect(const Rect& r) { m_viewportRect = r; }
    Rect ViewportRect() const { return m_viewportRect; }
    // The viewport rectangle in screen pixels.
    Rect PixelRect() const;
    // Width ÷ height of the viewport in pixels (1 when the viewport is empty).
    float Aspect() const;
    void SetOrthographic(bool o) { m_orthographic = o; }
    bool Orthographic() const { return m_orthographic; }
    void SetOrthographicSize(float s) { m_orthographicSize = s; }
    float OrthographicSize() const { return m_orthographicSize; }
    void SetFieldOfView(float degrees) { m_fieldOfView = degrees; }
    float FieldOfView() const { return m_fieldOfView; }

    // View space to GL clip space (see Mat4). Throws std::invalid_argument for unusable settings
    // (field of view outside (0, 180), near not below far, a zero orthographic size).
    Mat4 ProjectionMatrix() const;
    // World to view space: the inverse of the object's position and orientation (scale ignored).
    Mat4 ViewMatrix() const;

    static void Describe(Fields<Camera>& f);
};

} // namespace Engine

VANTAGE_ENUM_NAMES(Engine::CameraClearFlags, {{"SolidColor", Engine::CameraClearFlags::SolidColor},
                                              {"Depth", Engine::CameraClearFlags::Depth},
                                              {"Nothing", Engine::CameraClearFlags::Nothing},
                                              {"Skybox", Engine::CameraClearFlags::Skybox}})
