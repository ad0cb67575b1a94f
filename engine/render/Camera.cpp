/*
 * Finds the world's active cameras and converts points between world, viewport and screen space,
 * using the owner's position and rotation, the camera's fields and the current screen size.
 * Nothing is cached, so a change to any of these shows in the next call. World points pass through
 * the viewport form on their way to pixels, and the way back runs the same steps in reverse.
 * PixelRect is the base for the aspect ratio and for the pixel conversions.
 */
#include "engine/render/Camera.h"

#include "engine/assets/Fields.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <cmath>
#include <stdexcept>

namespace Engine {

// Searches the world on each call, so a camera that was just retagged or disabled is taken into
// account at once.
Camera* Camera::Main() {
    World* w = World::CurrentOrNull();
    if (!w)
        return nullptr;
    for (Camera* c : w->FindComponents<Camera>(false))
        if (c->Owner().CompareTag("MainCamera") && c->IsActiveAndEnabled())
            return c;
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> out;
    World* w = World::CurrentOrNull();
    if (!w)
        return out;
    for (Camera* c : w->FindComponents<Camera>(false))
        if (c->IsActiveAndEnabled())
            out.push_back(c);
    return out;
}

Rect Camera::PixelRect() const {
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    // A viewport rectangle of {0.5, 0, 0.5, 1} on a 1920 by 1080 screen gives {960, 0, 960, 1080}.
    return {m_viewportRect.x * w, m_viewportRect.y * h, m_viewportRect.width * w, m_viewportRect.height * h};
}

float Camera::Aspect() const {
    const Rect r = PixelRect();
    // Written as a negated comparison so that NaN also ends up here, as well as zero and negative
    // sizes.
    if (!(r.width > 0) || !(r.height > 0))
        return 1;
    return r.width / r.height;
}

Mat4 Camera::ProjectionMatrix() const {
    if (m_orthographic) {
        // A zero size would make left equal right and bottom equal top, a box that has no
        // projection.
        if (m_orthographicSize == 0)
            throw std::invalid_argument("camera orthographic size is zero");
        const float h = m_orthographicSize;
        const float w = h * Aspect();
        return Mat4::Ortho(-w, w, -h, h, m_nearClip, m_farClip);
    }
    return Mat4::Perspective(m_fieldOfView, Aspect(), m_nearClip, m_farClip);
}

Mat4 Camera::ViewMatrix() const {
    const GameObject& o = Owner();
    return Mat4::TRS(o.Position(), o.Rotation(), Vec3::One()).Inverse();
}

// View space: x right, y up, z forward. Half extents of the view at a distance z in front:
// perspective z·tan(fov/2) high; orthographic the size itself.
Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const GameObject& o = Owner();
    // Undoes position, then rotation; the object's scale plays no part, as in ViewMatrix.
    const Vec3 v = o.Rotation().Inverse() * (world - o.Position());
    const float aspect = Aspect();
    float halfH;
    if (m_orthographic)
        halfH = m_orthographicSize;
    else
        halfH = v.z * std::tan(m_fieldOfView * 0.5f * DEG2RAD);
    // A point in the camera's own plane has no perspective image; IEEE division gives infinities there.
    const float halfW = halfH * aspect;
    // With a 60 degree field of view and z = 10, halfH is about 5.77, so v.y = 5.77 maps to 1 and
    // v.y = 0 to 0.5. Behind the camera z is negative and so are the perspective half extents,
    // which mirrors the image; check the sign of the returned z.
    return {0.5f + 0.5f * v.x / halfW, 0.5f + 0.5f * v.y / halfH, v.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    const GameObject& o = Owner();
    const float aspect = Aspect();
    const float halfH =
        m_orthographic ? m_orthographicSize : viewport.z * std::tan(m_fieldOfView * 0.5f * DEG2RAD);
    const float halfW = halfH * aspect;
    // Maps 0..1 to -1..1 and scales by the half extents. In perspective, z = 0 gives the camera's
    // position whatever x and y are.
    const Vec3 v{(viewport.x * 2 - 1) * halfW, (viewport.y * 2 - 1) * halfH, viewport.z};
    return o.Position() + o.Rotation() * v;
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& viewport) const {
    const Rect r = PixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& screen) const {
    const Rect r = PixelRect();
    // An empty viewport gives 0 on that axis instead of a division by zero.
    return {r.width != 0 ? (screen.x - r.x) / r.width : 0, r.height != 0 ? (screen.y - r.y) / r.height : 0,
            screen.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

void Camera::Describe(Fields<Camera>& f) {
    f.Field("m_orthographic", &Camera::m_orthographic)
        .Field("m_orthographicSize", &Camera::m_orthographicSize)
        .Field("m_fieldOfView", &Camera::m_fieldOfView)
        .Field("m_nearClip", &Camera::m_nearClip)
        .Field("m_farClip", &Camera::m_farClip)
        .Field("m_backgroundColor", &Camera::m_backgroundColor)
        .Field("m_clearFlags", &Camera::m_clearFlags)
        .Field("m_viewportRect", &Camera::m_viewportRect)
        .Field("m_depth", &Camera::m_depth);
}

} // namespace Engine
