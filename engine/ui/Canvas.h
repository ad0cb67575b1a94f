// Canvases: the roots of user-interface trees.
//
// A root canvas (one with no canvas above it) defines the canvas area, the screen in canvas units:
// screen pixels ÷ scale factor (the CanvasScaler's, else 1), centred on the canvas object.
//   ScreenSpaceOverlay  the area covers the whole screen; world units are pixels (the canvas object is
//                       placed at the screen centre, scaled by the scale factor).
//   ScreenSpaceCamera   the area covers the world camera's viewport at m_planeDistance in front of it
//                       (the canvas object is placed and turned with the camera); without a camera it
//                       behaves as an overlay.
//   WorldSpace          the canvas object stays where it is put; its own rectangle is the area.
// A screen-space root canvas stretches its own RectTransform over the area when it is created (a
// RectTransform is added when the object has none); code may pull its edges in afterwards.
// Drawing order: overlay canvases above the others; then by m_sortingOrder; then scene order.
#pragma once

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

#include <array>
#include <cstdint>

namespace Engine {

class CanvasScaler;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_worldCamera;
    float m_planeDistance = 100;
    int m_sortingOrder = 0;
    float m_textScale = 1;

    void SetWorldCamera(Camera* camera) { m_worldCamera = Ref<Camera>(camera); }
    Camera* WorldCamera() const { return m_worldCamera.Get(); }
    void SetPlaneDistance(float d) { m_planeDistance = d; }
    float PlaneDistance() const { return m_planeDistance; }
    void SetRenderMode(RenderMode m) { m_renderMode = m; }
    RenderMode GetRenderMode() const { return m_renderMode; }
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int s) { m_sortingOrder = s; }

    // The size of this canvas's rectangle in canvas units (after scaling).
    Vec2 Size() const;
    // The canvas area of a root canvas in canvas units (screen ÷ scale factor); a nested canvas answers
    // its root's.
    Vec2 AreaSize() const;
    // Scale factor of the root canvas (its CanvasScaler's, else 1).
    float ScaleFactor() const;
    // Texts under this canvas are drawn this many times their font size (the player's large-text
    // setting), each only as far as it still fits its rectangle's width; 1 unless set, at least 1.
    float TextScale() const { return m_textScale; }
    void SetTextScale(float scale) { m_textScale = scale >= 1 ? scale : 1; }
    bool IsRootCanvas() const;
    Canvas* RootCanvas() const;
    // The camera that shows this canvas: none for overlays; the world camera (or the main camera for a
    // world-space canvas without one).
    Camera* EffectiveCamera() const;
    // Screen pixels of a world point on this canvas.
    Vec2 WorldToScreen(const Vec3& world) const;
    // Places a root canvas's object for its render mode (UiSystem does this every frame).
    void PlaceRoot() const;

    void OnCreate() override;
    static void Describe(Fields<Canvas>& f);

private:
    // The canvases above and the scaler, looked up again only when the world's structure changed.
    struct Links {
        unsigned long long version = ~0ull;
        Canvas* root = nullptr;
        bool isRoot = true;
        const CanvasScaler* rootScaler = nullptr;
    };
    const Links& Linked() const;
    mutable Links m_links;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Scales a root canvas with the screen: with ScaleWithScreenSize (the default) the factor is
// 2^lerp(log2(w / refW), log2(h / refH), m_matchWidthOrHeight); with ConstantPixelSize it is
// m_scaleFactor.
class CanvasScaler : public Component {
public:
    ScaleMode m_uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 m_referenceResolution{1080, 1920};
    float m_matchWidthOrHeight = 0; // 0: match width, 1: match height
    float m_scaleFactor = 1;

    float ScaleFactor() const;
    Vec2 ReferenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(Vec2 r) { m_referenceResolution = r; }
    static void Describe(Fields<CanvasScaler>& f);

private:
    // The last scale worked out and what it was worked out from (the screen's pixels, the reference
    // resolution and the match), as bits: the layout asks for it many times a frame.
    struct Scaled {
        std::array<std::uint32_t, 5> from{};
        float scale = 0;
        bool set = false;
    };
    mutable Scaled m_scaled;
};

// Fades and blocks a subtree: the effective alpha is the product of the groups above; a group with
// m_interactable false makes the selectables below it non-interactable; one with m_blocksRaycasts false
// hides the graphics below it from hit-testing.
class CanvasGroup : public Component {
public:
    float m_alpha = 1;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;

    float Alpha() const { return m_alpha; }
    void SetAlpha(float a) { m_alpha = a; }
    static void Describe(Fields<CanvasGroup>& f);
};

// Product of the alphas of the enabled CanvasGroups on the object and its ancestors.
float EffectiveAlpha(const GameObject& object);
// False when an enabled CanvasGroup on the object or an ancestor switches interaction / raycasts off.
bool GroupsAllowInteraction(const GameObject& object);
bool GroupsAllowRaycasts(const GameObject& object);

} // namespace Engine

VANTAGE_ENUM_NAMES(Engine::RenderMode, {{"ScreenSpaceOverlay", Engine::RenderMode::ScreenSpaceOverlay},
                                        {"ScreenSpaceCamera", Engine::RenderMode::ScreenSpaceCamera},
                                        {"WorldSpace", Engine::RenderMode::WorldSpace}})
VANTAGE_ENUM_NAMES(Engine::ScaleMode, {{"ConstantPixelSize", Engine::ScaleMode::ConstantPixelSize},
                                       {"ScaleWithScreenSize", Engine::ScaleMode::ScaleWithScreenSize}})
