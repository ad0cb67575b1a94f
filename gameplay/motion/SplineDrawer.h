// Draws a spline as a line through evenly spaced samples, once, in the component's first frame.
//
// With a line template, a copy of it is made under this object and its line renderer (if it has one)
// receives the samples, keeping the template's own material and width. Without one, a child named
// "LineRender" is created with a line renderer that gets the samples, m_lineMat (when set) and
// m_lineCurve; its other settings are the engine's defaults (world coordinates among them).
#pragma once

#include "engine/assets/AssetDatabase.h"
#include "engine/math/Curve.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"
#include "gameplay/motion/Spline.h"

#include <memory>

namespace GVGameplay {

class SplineDrawer : public Engine::Component {
public:
    // Fills the line with floor(m_accuracy) + 1 samples of the spline's GetPoint at t = 0, 1/accuracy,
    // 2/accuracy ... (a running sum); a negative accuracy gives an empty line. An accuracy too large to
    // count the samples in an int throws std::out_of_range.
    void AddPointsSpline(Engine::LineRenderer& lr) const;

    void OnStart() override;

    static void Describe(Engine::Fields<SplineDrawer>& f);

    Engine::Ref<Spline> m_spline;
    std::shared_ptr<const Engine::Template> m_lineRenderTemplate;
    std::shared_ptr<Engine::Material> m_lineMat;
    Engine::Curve m_lineCurve = Engine::Curve::Constant(0, 1, 1);
    float m_accuracy = 100; // editor range 2..1000
};

} // namespace GVGameplay
