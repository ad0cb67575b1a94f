#include "app/render/WorldRenderer.h"

#include "app/render/UiPass.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace Vantage::Desktop {

WorldRenderer::WorldRenderer() : m_text(std::make_unique<TextCache>()) {}
WorldRenderer::~WorldRenderer() = default;

namespace {

Engine::Rgba Emission(const Engine::Material& m) {
    if (!m.IsKeywordEnabled("_EMISSION") || !m.HasProperty("_EmissionColor"))
        return Engine::Rgba{0, 0, 0, 1};
    return m.GetColor("_EmissionColor");
}

} // namespace

void WorldRenderer::Draw(Engine::World& world, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<Engine::Camera*> cameras = world.FindComponents<Engine::Camera>();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Engine::Camera* a, const Engine::Camera* b) {
        return a->m_depth < b->m_depth;
    });
    auto meshes = world.FindComponents<Engine::MeshRenderer>();
    auto sprites = world.FindComponents<Engine::SpriteRenderer>();
    auto lines = world.FindComponents<Engine::LineRenderer>();
    auto particles = world.FindComponents<Engine::ParticleSystem>();

    for (Engine::Camera* cam : cameras) {
        const Engine::Rect r = cam->m_viewportRect;
        const int vx = static_cast<int>(r.x * static_cast<float>(width));
        const int vy = static_cast<int>(r.y * static_cast<float>(height));
        const int vw = std::max(1, static_cast<int>(r.width * static_cast<float>(width)));
        const int vh = std::max(1, static_cast<int>(r.height * static_cast<float>(height)));
        glViewport(vx, vy, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        if (cam->m_clearFlags == Engine::CameraClearFlags::SolidColor) {
            const Engine::Rgba bg = cam->m_backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam->m_clearFlags == Engine::CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const Engine::Mat4 vp = cam->ProjectionMatrix() * cam->ViewMatrix();
        for (Engine::MeshRenderer* mr : meshes) {
            if (!mr->IsVisible())
                continue;
            const MeshBuffers& mesh = mr->m_mesh == "Quad"     ? m_device.Quad()
                                      : mr->m_mesh == "Sphere" ? m_device.Sphere()
                                                               : m_device.Cube();
            auto materials = mr->SharedMaterials();
            for (size_t i = 0; i < materials.size(); ++i)
                if (mr->HasOwnCopy(i))
                    materials[i] = mr->Materials()[i];
            Engine::Rgba color = Engine::Rgba::White(), emission{0, 0, 0, 1};
            if (!materials.empty() && materials.front()) {
                color = materials.front()->Color();
                emission = Emission(*materials.front());
            }
            m_device.DrawMesh(mesh, mr->Owner().LocalToWorldMatrix(), vp, color, emission);
        }
        glDisable(GL_CULL_FACE);
        for (Engine::SpriteRenderer* sr : sprites)
            if (sr->IsVisible())
                m_device.DrawMesh(m_device.Quad(), sr->Owner().LocalToWorldMatrix(), vp, sr->Color(),
                                  Engine::Rgba{0, 0, 0, 1});
        glDisable(GL_DEPTH_TEST);
        for (Engine::LineRenderer* lr : lines)
            if (lr->IsVisible())
                m_device.DrawLines(lr->WorldPositions(), vp, 0.004f * std::max(0.1f, lr->WidthAt(0.5f)),
                                   lr->m_color);
        for (Engine::ParticleSystem* ps : particles)
            if (ps->IsActiveAndEnabled() && ps->IsPlaying())
                m_device.DrawMesh(m_device.Sphere(),
                                  Engine::Mat4::TRS(ps->Owner().Position(), Engine::Quat::Identity(),
                                                    Engine::Vec3{0.3f, 0.3f, 0.3f}),
                                  vp, ps->m_color, ps->m_color);
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    DrawUi(world, m_device, *m_text, width, height);
}

} // namespace Vantage::Desktop
