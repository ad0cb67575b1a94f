// Places copies of a template along a spline, once, in the component's first frame.
//
// ceil(m_density) copies go at t = 0, 1/density, 2/density ... (t = 1 itself is never used, so a closed
// path gets no doubled copy), each at the spline's GetPoint(t) taken as a world position, with the
// identity orientation, under this object. With m_faceDirection each copy then looks along the path:
// at this object's local position plus the spline's GetVelocity(t), with the up hint taken from this
// object's axes.
#pragma once

#include "engine/assets/AssetDatabase.h"
#include "engine/scene/Component.h"
#include "gameplay/motion/DirectionVector.h"
#include "gameplay/motion/Spline.h"

#include <memory>

namespace GVGameplay {

class SplinePlacer : public Engine::Component {
public:
    void OnStart() override;

    static void Describe(Engine::Fields<SplinePlacer>& f);

    Engine::Ref<Spline> m_spline;
    float m_density = 3;
    std::shared_ptr<const Engine::Template> m_objectToSpawn;
    bool m_faceDirection = false;
    DirectionVector m_rotationDirection = DirectionVector::UP;
};

} // namespace GVGameplay
