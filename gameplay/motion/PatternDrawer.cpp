/*
 * Gives each position step on the object a child object with a line from m_initial to m_end. The
 * lines are built once and not updated, so later changes to a step do not show.
 */
#include "gameplay/motion/PatternDrawer.h"

#include "engine/render/LineRenderer.h"
#include "engine/scene/World.h"
#include "gameplay/motion/PatternMovement.h"

namespace GVGameplay {

void PatternDrawer::OnStart() {
    Engine::World& world = GetWorld();
    for (PatternMovement* step : Owner().GetComponents<PatternMovement>()) {
        if (step->GetPatternType() != TYPE::POSITION)
            continue;
        // A copy of the template keeps its own material and width; only its points are set. If it
        // has no LineRenderer on its root, the copy stays but gets no points.
        if (m_lineRenderTemplate) {
            Engine::GameObject* copy = world.Instantiate(*m_lineRenderTemplate, &Owner());
            if (auto* lr = copy->GetComponent<Engine::LineRenderer>())
                lr->SetPositions({step->m_initial, step->m_end});
            continue;
        }
        Engine::GameObject* line = world.CreateObject("LineRender", &Owner());
        auto* lr = line->AddComponent<Engine::LineRenderer>();
        lr->SetPositions({step->m_initial, step->m_end});
        // Without a material set here, the new renderer keeps its default.
        if (m_lineMat)
            lr->SetMaterial(m_lineMat);
        lr->SetWidthCurve(m_lineCurve);
    }
}

void PatternDrawer::Describe(Engine::Fields<PatternDrawer>& f) {
    f.Field("m_lineRenderTemplate", &PatternDrawer::m_lineRenderTemplate)
        .Field("m_lineMat", &PatternDrawer::m_lineMat)
        .Field("m_lineCurve", &PatternDrawer::m_lineCurve);
}

} // namespace GVGameplay
