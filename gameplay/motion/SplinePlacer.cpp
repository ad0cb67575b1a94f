/*
 * Spawns a row of template copies along a spline when the component starts. OnStart checks its
 * references and density first, so a rejected setup creates nothing. It then walks the spline
 * parameter t from 0 in equal steps, placing and optionally turning one copy per step.
 */
#include "gameplay/motion/SplinePlacer.h"

#include "engine/platform/Log.h"
#include "engine/scene/World.h"

#include <stdexcept>
#include <string>

namespace GVGameplay {

void SplinePlacer::OnStart() {
    if (!m_spline) {
        Engine::Log::Error("Spline is null", Owner().Name());
        return;
    }
    if (!m_objectToSpawn) {
        Engine::Log::Error("Object to spawn on spline is null", Owner().Name());
        return;
    }
    // Written as a negated comparison so that NaN is rejected along with zero and negatives.
    if (!(m_density > 0))
        return;
    // Keeps the int counter k from overflowing; infinity ends up here too.
    if (!(m_density < 2147483647.0f))
        throw std::out_of_range("SplinePlacer density " + std::to_string(m_density) + " is too large");

    Engine::World& world = GetWorld();
    const float step = 1.0f / m_density;
    float t = 0;
    for (int k = 1;; ++k) {
        Engine::GameObject* copy = world.Instantiate(*m_objectToSpawn, &Owner());
        copy->SetPosition(m_spline->GetPoint(t));
        copy->SetRotation(Engine::Quat::Identity());
        if (m_faceDirection) {
            const Engine::Vec3 hint = DirectionHint(Owner(), m_rotationDirection);
            // The copy stands at GetPoint(t) as a world position; the tangent there is in the same space.
            copy->LookAt(copy->Position() + m_spline->GetDirection(t), hint);
        }
        t += step;
        // Tested after placing, so a fraction rounds up: density 2.5 gives copies at t = 0, 0.4
        // and 0.8.
        if (!(m_density > static_cast<float>(k)))
            break;
    }
}

void SplinePlacer::Describe(Engine::Fields<SplinePlacer>& f) {
    f.Field("m_spline", &SplinePlacer::m_spline)
        .Field("m_density", &SplinePlacer::m_density)
        .Field("m_objectToSpawn", &SplinePlacer::m_objectToSpawn)
        .Field("m_faceDirection", &SplinePlacer::m_faceDirection)
        .Field("m_rotationDirection", &SplinePlacer::m_rotationDirection);
}

} // namespace GVGameplay
