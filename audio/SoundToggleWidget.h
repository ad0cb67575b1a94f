// A single sound on/off button: pressing it sets music and effects together to the opposite of the
// music switch, and shows m_on or m_off to match.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace GVGameplay {

class SoundToggleWidget : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> m_on;  // shown while sound is on
    Engine::Ref<Engine::GameObject> m_off; // shown while it is off

    void OnStart() override { UpdateVisuals(); }
    // Bound to the button in the editor.
    void OnMusicTooglePressed();
    void UpdateVisuals();

    static void Describe(Engine::Fields<SoundToggleWidget>& f) {
        f.Field("m_on", &SoundToggleWidget::m_on).Field("m_off", &SoundToggleWidget::m_off);
        f.Method("OnMusicTooglePressed", &SoundToggleWidget::OnMusicTooglePressed);
    }
};

} // namespace GVGameplay
