/*
 * Draws a world camera by camera, then hands the canvases to the interface pass. Collect keeps
 * lists of the drawable components between frames and walks the world again only when its versions
 * change; Draw sorts copies of the camera and canvas lists and reads visibility, transforms and
 * colours anew. Within a camera the order is clear, flat backdrops, meshes, remaining sprites,
 * lines, particles, and the GL state is switched between these steps, so they cannot be reordered
 * freely. The statistics are reset at the start of a Draw, except for the count of rescans.
 */
#include "app/render/WorldRenderer.h"

#include "app/render/UiPass.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Vantage::Render {

WorldRenderer::WorldRenderer(std::unique_ptr<TextRasterizer> text, bool finishLater)
    : m_device(finishLater), m_text(std::make_unique<TextCache>(std::move(text))) {}
WorldRenderer::~WorldRenderer() = default;

namespace {

// Black unless the keyword is on and the property exists: a colour stored while the keyword is off
// adds no light.
Engine::Rgba Emission(const Engine::Material& m) {
    if (!m.IsKeywordEnabled("_EMISSION") || !m.HasProperty("_EmissionColor"))
        return Engine::Rgba{0, 0, 0, 1};
    return m.GetColor("_EmissionColor");
}

// A stable insertion sort: the lists are short and mostly sorted, and it allocates nothing.
template <class T, class Less> void SortStable(std::vector<T>& v, Less less) {
    // The strict comparison stops at an equal element, which keeps ties in order: 1, 0a, 0b
    // becomes 0a, 1, 0b and then 0a, 0b, 1. A `less` that is true for equals would break this.
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j)
            std::swap(v[j], v[j - 1]);
}

// The matrix is stored by columns, with the translation in 12 to 14. The result is not yet divided
// by w, which a caller must test first.
std::array<float, 4> Clip(const Engine::Mat4& m, const Engine::Vec3& p) {
    const auto& a = m.m;
    return {a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
            a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14], a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15]};
}

// The corners of the unit quad in the xy plane that sprites are drawn with, in world space.
void QuadCorners(const Engine::Mat4& model, Engine::Vec3 (&out)[4]) {
    // Listed in order around the edge: CoversView takes neighbours in the array as the ends of a
    // side.
    const Engine::Vec3 local[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    for (int i = 0; i < 4; ++i)
        out[i] = model.MultiplyPoint(local[i]);
}

// True when the quad covers the whole view and lies inside the depth range there.
bool CoversView(const Engine::Vec3 (&corners)[4], const Engine::Mat4& vp) {
    float x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        const auto c = Clip(vp, corners[i]);
        // A corner at or behind the camera plane cannot be divided by w, and one outside the depth
        // range would be clipped, leaving a gap that a clear would paint over.
        if (c[3] <= 1e-6f || c[2] < -c[3] || c[2] > c[3])
            return false;
        x[i] = c[0] / c[3];
        y[i] = c[1] / c[3];
    }
    // Every corner of the view inside the convex quad: the same side of each edge.
    for (float px : {-1.0f, 1.0f})
        for (float py : {-1.0f, 1.0f}) {
            int positive = 0, negative = 0;
            for (int i = 0; i < 4; ++i) {
                const int j = (i + 1) % 4;
                // The sign tells on which side of the edge the view's corner lies; accepting
                // either sign makes the winding irrelevant. For a quad from -0.5 to 0.5 and the
                // corner (1, 1), the bottom edge gives 1.5 and the right edge -0.5: mixed, so not
                // covered. A zero counts for neither side, so a quad from -1 to 1 exactly still
                // covers.
                const float cross = (x[j] - x[i]) * (py - y[i]) - (y[j] - y[i]) * (px - x[i]);
                positive += cross > 0;
                negative += cross < 0;
            }
            if (positive && negative)
                return false;
            if (!positive && !negative)
                return false; // a quad of no area
        }
    return true;
}

// The colour the lit shader gives a flat quad: its normal is the same over the whole quad, so the light
// is too.
Engine::Rgba LitFlatColor(const Engine::Mat4& model, const Engine::Rgba& color) {
    // The third column negated is the local normal (0, 0, -1) turned by the model matrix, as
    // LIT_VS turns a normal.
    const Engine::Vec3 n = Engine::Vec3{-model.m[8], -model.m[9], -model.m[10]}.Normalized();
    const float key = std::max(Engine::Vec3::Dot(n, Engine::Vec3{-0.3f, 1.0f, -0.6f}.Normalized()), 0.0f);
    const float fill = std::max(Engine::Vec3::Dot(n, Engine::Vec3{1.0f, 0.2f, -0.3f}.Normalized()), 0.0f);
    // The directions and weights repeat those of LIT_FS and must change with them, or a backdrop
    // would differ from the same sprite drawn lit. With an unrotated model key is about 0.50 and
    // fill 0.28, so the light is about 0.73. Emission is left out because sprites are drawn with
    // none.
    const float light = 0.45f + 0.45f * key + 0.2f * fill;
    return {std::min(color.r * light, 1.0f), std::min(color.g * light, 1.0f), std::min(color.b * light, 1.0f),
            color.a};
}

// Distance in front of the camera along its view direction.
struct ViewAxis {
    // `forward` must have length 1 for Depth to be a distance; points behind the camera come out
    // negative.
    Engine::Vec3 origin, forward;
    float Depth(const Engine::Vec3& p) const { return Engine::Vec3::Dot(p - origin, forward); }
};

} // namespace

// The lists hold bare pointers, so adding, removing, enabling or disabling a component has to
// change one of the two versions; otherwise Draw would go on using the old lists.
void WorldRenderer::Collect(Engine::World& world) {
    Drawables& d = m_drawables;
    if (d.world == &world && d.structure == world.StructureVersion() &&
        d.activation == world.ActivationVersion())
        return;
    d.world = &world;
    d.structure = world.StructureVersion();
    d.activation = world.ActivationVersion();
    d.cameras.clear();
    d.meshes.clear();
    d.sprites.clear();
    d.lines.clear();
    d.particles.clear();
    d.canvases.clear();
    ++m_stats.rescans;
    world.VisitLoaded(false, [&](const Engine::GameObject& o) {
        for (auto& c : o.Components()) {
            Engine::Component* comp = c.get();
            if (!comp->IsActiveAndEnabled())
                continue;
            // A component goes into the first list whose type matches, so the order of the tests
            // matters for a class derived from another one here. The lists keep the order of the
            // visit, which the stable sorts later use for ties.
            if (auto* cam = dynamic_cast<Engine::Camera*>(comp))
                d.cameras.push_back(cam);
            else if (auto* mr = dynamic_cast<Engine::MeshRenderer*>(comp))
                d.meshes.push_back(mr);
            else if (auto* sr = dynamic_cast<Engine::SpriteRenderer*>(comp))
                d.sprites.push_back(sr);
            else if (auto* lr = dynamic_cast<Engine::LineRenderer*>(comp))
                d.lines.push_back(lr);
            else if (auto* ps = dynamic_cast<Engine::ParticleSystem*>(comp))
                d.particles.push_back(ps);
            else if (auto* cv = dynamic_cast<Engine::Canvas*>(comp))
                d.canvases.push_back(cv);
        }
        return true;
    });
}

// Passed on to the text cache: a negative limit lifts it.
void WorldRenderer::SetNewTextsPerDraw(int limit) {
    m_text->SetNewPerFrame(limit);
}

// Tells of the last Draw that reached the interface pass; one that returned early for an empty
// window leaves the answer as it was.
bool WorldRenderer::TextsDeferred() const {
    return m_text->Deferred() > 0;
}

void WorldRenderer::Draw(Engine::World& world, int width, int height) {
    m_device.FinishSetUp(); // once a frame, for a device whose set-up was left to finish later
    // Comes after the set-up, which is thus finished even while the window has no area. The
    // statistics of the previous Draw remain.
    if (width <= 0 || height <= 0)
        return;
    // A running total, carried over the reset; Collect may add one to it.
    const int rescans = m_stats.rescans;
    m_stats = Stats{};
    m_stats.rescans = rescans;
    // Discards calls counted before this Draw, so that the figure taken at the end is this frame's
    // own.
    m_device.TakeDrawCalls();
    Collect(world);
    const Drawables& d = m_drawables;

    // Sorted in a copy, so the collected list keeps the visit order that settles ties between
    // cameras of equal depth.
    m_cameraOrder.assign(d.cameras.begin(), d.cameras.end());
    SortStable(m_cameraOrder,
               [](const Engine::Camera* a, const Engine::Camera* b) { return a->m_depth < b->m_depth; });

    glViewport(0, 0, width, height);
    // glClear obeys the scissor rectangle, so a leftover one would limit the clear of the window.
    glDisable(GL_SCISSOR_TEST);
    // The window is cleared first only when the first camera does not clear all of it itself.
    const bool firstClearsAll =
        !m_cameraOrder.empty() &&
        m_cameraOrder.front()->m_clearFlags == Engine::CameraClearFlags::SolidColor &&
        m_cameraOrder.front()->m_viewportRect.x <= 0 && m_cameraOrder.front()->m_viewportRect.y <= 0 &&
        m_cameraOrder.front()->m_viewportRect.x + m_cameraOrder.front()->m_viewportRect.width >= 1 &&
        m_cameraOrder.front()->m_viewportRect.y + m_cameraOrder.front()->m_viewportRect.height >= 1;
    // Also taken without a camera. A first camera covering just the left half, for example, would
    // leave old pixels on the right.
    if (!firstClearsAll) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ++m_stats.clears;
    }

    for (Engine::Camera* cam : m_cameraOrder) {
        const Engine::Rect r = cam->m_viewportRect;
        // The camera's rectangle is in fractions of the window: x 0.5 and width 0.5 of 1280 pixels
        // give 640 and 640. The size is kept at 1 pixel or more.
        const int vx = static_cast<int>(r.x * static_cast<float>(width));
        const int vy = static_cast<int>(r.y * static_cast<float>(height));
        const int vw = std::max(1, static_cast<int>(r.width * static_cast<float>(width)));
        const int vh = std::max(1, static_cast<int>(r.height * static_cast<float>(height)));
        glViewport(vx, vy, vw, vh);
        // The viewport does not limit glClear; the scissor keeps this camera's clear inside its
        // own part.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        const Engine::Mat4 vp = cam->ProjectionMatrix() * cam->ViewMatrix();
        const ViewAxis view{cam->Owner().Position(), cam->Owner().Forward()};

        // Backdrops: opaque sprites behind every mesh. The lit shader gives a flat quad one colour, so
        // one that covers the view becomes the clear colour, and another is drawn flat before the meshes
        // without depth or blending; the picture is the same as drawing it lit behind them.
        float nearestMeshBack = -1e30f; // the farthest point of any mesh from the camera
        for (Engine::MeshRenderer* mr : d.meshes) {
            if (!mr->IsVisible())
                continue;
            const Engine::Mat4 m = mr->Owner().LocalToWorldMatrix();
            // Half the diagonal of a unit cube under this matrix, when its axes stay
            // perpendicular: 0.87 at scale 1, and 1.22 at scale 2, 1, 1. Rotation does not change
            // it.
            const float radius = 0.5f * std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2] +
                                                  m.m[4] * m.m[4] + m.m[5] * m.m[5] + m.m[6] * m.m[6] +
                                                  m.m[8] * m.m[8] + m.m[9] * m.m[9] + m.m[10] * m.m[10]);
            nearestMeshBack =
                std::max(nearestMeshBack, view.Depth(Engine::Vec3{m.m[12], m.m[13], m.m[14]}) + radius);
        }
        // One mark per sprite, by its index in the list: 0 is drawn lit after the meshes, 1 flat
        // before them, 2 has become the clear colour and is not drawn.
        m_backdrop.assign(d.sprites.size(), 0);
        bool clearWithBackdrop = false;
        Engine::Rgba clearColor = cam->m_backgroundColor;
        for (size_t i = 0; i < d.sprites.size(); ++i) {
            Engine::SpriteRenderer* sr = d.sprites[i];
            // A translucent sprite needs what lies behind it for blending, so it stays with the
            // lit ones.
            if (!sr->IsVisible() || sr->Color().a < 1)
                continue;
            const Engine::Mat4 model = sr->Owner().LocalToWorldMatrix();
            Engine::Vec3 corners[4];
            QuadCorners(model, corners);
            float nearest = 1e30f;
            for (const auto& c : corners)
                nearest = std::min(nearest, view.Depth(c));
            // Even the nearest corner must lie beyond the meshes. If they reach to 12, a quad at
            // 15 is a backdrop, but a tilted one with a corner at 11 is not. Without a visible
            // mesh the bound is -1e30, which lets the sprites through.
            if (nearest <= nearestMeshBack)
                continue;
            m_backdrop[i] = 1;
            // Needs a camera that clears to a colour, as no other clear would paint it. The first
            // covering sprite takes the place; later backdrops keep mark 1 and are drawn over the
            // clear.
            if (!clearWithBackdrop && cam->m_clearFlags == Engine::CameraClearFlags::SolidColor &&
                CoversView(corners, vp)) {
                clearWithBackdrop = true;
                clearColor = LitFlatColor(model, sr->Color());
                m_backdrop[i] = 2;
            }
        }

        // With other clear flags than these two nothing is cleared, and the camera draws over the
        // colour and depth already there.
        if (cam->m_clearFlags == Engine::CameraClearFlags::SolidColor) {
            glClearColor(clearColor.r, clearColor.g, clearColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            ++m_stats.clears;
        } else if (cam->m_clearFlags == Engine::CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
            ++m_stats.clears;
        }
        m_stats.backdropsAsClear += clearWithBackdrop ? 1 : 0;
        // With the depth test off GL writes no depth either, so the backdrops cannot hide a mesh
        // drawn after them. Culling is off because a quad may face either way.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        for (size_t i = 0; i < d.sprites.size(); ++i)
            if (m_backdrop[i] == 1) {
                Engine::SpriteRenderer* sr = d.sprites[i];
                const Engine::Mat4 model = sr->Owner().LocalToWorldMatrix();
                Engine::Vec3 corners[4];
                QuadCorners(model, corners);
                m_device.DrawSolid(corners, vp, LitFlatColor(model, sr->Color()));
                ++m_stats.backdropsUnlit;
            }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (Engine::MeshRenderer* mr : d.meshes) {
            if (!mr->IsVisible())
                continue;
            // A name other than the two tested, an empty one included, gives the cube.
            const MeshBuffers& mesh = mr->m_mesh == "Quad"     ? m_device.Quad()
                                      : mr->m_mesh == "Sphere" ? m_device.Sphere()
                                                               : m_device.Cube();
            // The list holds this renderer's own copies where it made them: no copy of it is needed.
            const Engine::Material* first = mr->m_materials.empty() ? nullptr : mr->m_materials.front().get();
            // Stays white without emission when the list is empty or its first material is null.
            Engine::Rgba color = Engine::Rgba::White(), emission{0, 0, 0, 1};
            if (first) {
                color = first->Color();
                emission = Emission(*first);
            }
            m_device.DrawMesh(mesh, mr->Owner().LocalToWorldMatrix(), vp, color, emission);
        }
        // Sprites show from both sides, so culling ends here. The depth test stays on: a nearer
        // mesh still hides them. They blend in list order, not by distance.
        glDisable(GL_CULL_FACE);
        for (size_t i = 0; i < d.sprites.size(); ++i) {
            Engine::SpriteRenderer* sr = d.sprites[i];
            if (!m_backdrop[i] && sr->IsVisible())
                m_device.DrawMesh(m_device.Quad(), sr->Owner().LocalToWorldMatrix(), vp, sr->Color(),
                                  Engine::Rgba{0, 0, 0, 1});
        }
        // From here on nothing is hidden by depth: lines, then particles, lie over this camera's
        // meshes and sprites.
        glDisable(GL_DEPTH_TEST);
        // The width at 0.5 serves for the whole line: 2 gives 0.008 in clip space, and widths
        // below 0.1 count as 0.1.
        for (Engine::LineRenderer* lr : d.lines)
            if (lr->IsVisible())
                m_device.DrawLines(lr->WorldPositions(), vp, 0.004f * std::max(0.1f, lr->WidthAt(0.5f)),
                                   lr->m_color);
        // A playing system is shown as one sphere of scale 0.3 at its owner's position. Its colour
        // is passed as emission too, so the shading cannot make it darker than that colour.
        for (Engine::ParticleSystem* ps : d.particles)
            if (ps->IsActiveAndEnabled() && ps->IsPlaying())
                m_device.DrawMesh(m_device.Sphere(),
                                  Engine::Mat4::TRS(ps->Owner().Position(), Engine::Quat::Identity(),
                                                    Engine::Vec3{0.3f, 0.3f, 0.3f}),
                                  vp, ps->m_color, ps->m_color);
    }
    // Back to the whole window, as the interface is laid over the pictures of all cameras.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    m_canvasOrder.assign(d.canvases.begin(), d.canvases.end());
    SortStable(m_canvasOrder, [](const Engine::Canvas* a, const Engine::Canvas* b) {
        return a->m_sortingOrder < b->m_sortingOrder;
    });
    // Sets its own blend and depth state and also ends the text cache's frame, so it has to run
    // once per Draw for TextsDeferred to be up to date.
    DrawUi(m_canvasOrder, world, m_device, *m_text, width, height);
    // Read last, so that it includes the interface's draw calls.
    m_stats.drawCalls = m_device.TakeDrawCalls();
}

} // namespace Vantage::Render
