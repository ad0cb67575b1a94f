// Destroys its own scene object m_killTime seconds (scaled game time) after it is created.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/scene/Component.h"

namespace GVGameplay {

class KillMePlease : public Engine::Component {
public:
    void OnCreate() override;
    static void Describe(Engine::Fields<KillMePlease>& f) {
        f.Field("m_killTime", &KillMePlease::m_killTime);
    }

    float m_killTime = 0;
};

} // namespace GVGameplay
