// Renderers: data the renderer draws (window and page). Visible while the component is enabled and its object
// active. Mesh, sprite and line renderers live in their own headers.
#pragma once

#include "engine/assets/AssetDatabase.h"
#include "engine/math/Curve.h"
#include "engine/math/Rgba.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Renderer : public Component {
public:
    int m_sortingOrder = 0;
    // Enabled and on an active object.
    bool IsVisible() const { return IsActiveAndEnabled(); }
    static void Describe(Fields<Renderer>& f);
};

// A mesh drawn with a list of materials. SharedMaterials() hands out the list of shared materials (a
// copy of the list, the same material objects); Material() makes, on first use, a copy of the first
// material that belongs to this renderer alone, so changing it changes only this renderer.
class MeshRenderer : public Renderer {
public:
    std::string m_mesh = "Cube"; // "Cube" | "Quad" | "Sphere" | an asset path
    std::vector<std::shared_ptr<Engine::Material>> m_materials;

    std::vector<std::shared_ptr<Engine::Material>> SharedMaterials() const { return m_materials; }
    // Replaces the list; copies made by Material()/Materials() are forgotten.
    void SetSharedMaterials(std::vector<std::shared_ptr<Engine::Material>> materials);
    // The first material (null when the list is empty).
    std::shared_ptr<Engine::Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Engine::Material> material);
    // This renderer's own copy of the first material, made on first use (null when the list is empty).
    std::shared_ptr<Engine::Material> Material();
    // This renderer's own copies of every material, made on first use.
    std::vector<std::shared_ptr<Engine::Material>> Materials();
    // True when the material at `index` is this renderer's own copy.
    bool HasOwnCopy(size_t index) const { return index < m_ownCopy.size() && m_ownCopy[index]; }

    static void Describe(Fields<MeshRenderer>& f);

private:
    std::vector<bool> m_ownCopy;
};

class SpriteRenderer : public Renderer {
public:
    Rgba m_color = Rgba::White();
    std::string m_sprite; // asset path, may be empty
    bool m_flipX = false;
    bool m_flipY = false;

    Rgba Color() const { return m_color; }
    void SetColor(const Rgba& c) { m_color = c; }
    const std::string& Sprite() const { return m_sprite; }
    void SetSprite(std::string sprite) { m_sprite = std::move(sprite); }

    static void Describe(Fields<SpriteRenderer>& f);
};

// A polyline. Points are world coordinates with m_useWorldSpace (the default), else local to the object.
// The width along the line is m_widthCurve (over 0..1) × m_widthMultiplier.
class LineRenderer : public Renderer {
public:
    std::vector<Vec3> m_positions;
    bool m_useWorldSpace = true;
    Curve m_widthCurve = Curve::Constant(0, 1, 1);
    float m_widthMultiplier = 1;
    Rgba m_color = Rgba::White();
    std::shared_ptr<Engine::Material> m_material;
    bool m_loop = false;

    // Grows with zero points or shrinks; a negative count throws std::invalid_argument.
    void SetPositionCount(int count);
    int PositionCount() const { return static_cast<int>(m_positions.size()); }
    void SetPosition(int index, const Vec3& p); // std::out_of_range
    Vec3 GetPosition(int index) const;          // std::out_of_range
    void SetPositions(std::vector<Vec3> points) { m_positions = std::move(points); }
    const std::vector<Vec3>& Positions() const { return m_positions; }
    void SetMaterial(std::shared_ptr<Engine::Material> m) { m_material = std::move(m); }
    const std::shared_ptr<Engine::Material>& GetMaterial() const { return m_material; }
    void SetWidthCurve(Curve c) { m_widthCurve = std::move(c); }
    const Curve& WidthCurve() const { return m_widthCurve; }
    void SetWidthMultiplier(float w) { m_widthMultiplier = w; }
    float WidthMultiplier() const { return m_widthMultiplier; }
    // Width at a fraction 0..1 of the line.
    float WidthAt(float t) const { return m_widthCurve.Evaluate(t) * m_widthMultiplier; }
    // The points in world coordinates.
    std::vector<Vec3> WorldPositions() const;

    static void Describe(Fields<LineRenderer>& f);
};

} // namespace Engine
