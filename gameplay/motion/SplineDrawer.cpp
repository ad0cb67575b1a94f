/*
 * Turns a spline into a visible line once, in OnStart: it samples points at even steps of t and
 * hands them to a line renderer on a child object, taken from a template or built from scratch.
 */
#include "gameplay/motion/SplineDrawer.h"

#include "engine/platform/Log.h"
#include "engine/scene/World.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace GVGameplay {

// Needs a non-null spline, which OnStart checks first. An accuracy of 4 gives 5 samples at t = 0,
// 0.25, 0.5, 0.75 and 1; 0 gives just the start. A negative or NaN accuracy leaves the list empty.
void SplineDrawer::AddPointsSpline(Engine::LineRenderer& lr) const {
    std::vector<Engine::Vec3> samples;
    if (m_accuracy >= 0) {
        // Keeps the conversion to int below in range; infinity is refused here as well.
        if (!(m_accuracy < 2147483647.0f))
            throw std::out_of_range("SplineDrawer accuracy " + std::to_string(m_accuracy) + " is too large");
        const int count = static_cast<int>(std::floor(m_accuracy)) + 1;
        const float step = 1.0f / m_accuracy;
        samples.reserve(static_cast<size_t>(count));
        float t = 0;
        for (int i = 0; i < count; ++i) {
            samples.push_back(m_spline->GetPoint(t));
            t += step;
        }
    }
    // The size has to be read before the samples are moved out.
    lr.SetPositionCount(static_cast<int>(samples.size()));
    lr.SetPositions(std::move(samples));
}

void SplineDrawer::OnStart() {
    if (!m_spline) {
        Engine::Log::Error("Spline is null", Owner().Name());
        return;
    }
    Engine::World& world = GetWorld();
    // A template brings its own look, so the material and width curve set here apply only to a
    // line built from scratch.
    if (m_lineRenderTemplate) {
        Engine::GameObject* copy = world.Instantiate(*m_lineRenderTemplate, &Owner());
        if (auto* lr = copy->GetComponent<Engine::LineRenderer>())
            AddPointsSpline(*lr);
        return;
    }
    Engine::GameObject* line = world.CreateObject("LineRender", &Owner());
    auto* lr = line->AddComponent<Engine::LineRenderer>();
    AddPointsSpline(*lr);
    if (m_lineMat)
        lr->SetMaterial(m_lineMat);
    lr->SetWidthCurve(m_lineCurve);
}

void SplineDrawer::Describe(Engine::Fields<SplineDrawer>& f) {
    f.Field("m_spline", &SplineDrawer::m_spline)
        .Field("m_lineRenderTemplate", &SplineDrawer::m_lineRenderTemplate)
        .Field("m_lineMat", &SplineDrawer::m_lineMat)
        .Field("m_lineCurve", &SplineDrawer::m_lineCurve)
        .Field("m_accuracy", &SplineDrawer::m_accuracy);
}

} // namespace GVGameplay
