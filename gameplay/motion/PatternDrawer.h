// Draws the straight path of each position step on its object as a two-point line (start and end
// values as they stand, in the line renderer's own coordinate setting), once, in its first frame.
// Other step types are not drawn. Line templates, materials and width curves work as for SplineDrawer.
#pragma once

#include "engine/assets/AssetDatabase.h"
#include "engine/math/Curve.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

#include <memory>

namespace GVGameplay {

class PatternDrawer : public Engine::Component {
public:
    void OnStart() override;

    static void Describe(Engine::Fields<PatternDrawer>& f);

    std::shared_ptr<const Engine::Template> m_lineRenderTemplate;
    std::shared_ptr<Engine::Material> m_lineMat;
    Engine::Curve m_lineCurve = Engine::Curve::Constant(0, 1, 1);
};

} // namespace GVGameplay
