// Host of the core pop-ups on the boot object: the canvas they appear on and the template of the
// information pop-up (a text and a close button). Both are set in the editor and may be none.
#pragma once

#include "engine/assets/AssetDatabase.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <memory>
#include <string>

namespace GVCore::Interface {

class CoreUIInterface : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> m_canvas;
    std::shared_ptr<const Engine::Template> m_popupInfoTemplate;
    std::string m_defaultInfoText = "";

    Engine::GameObject* GetCanvas() const { return m_canvas.Get(); }
    const std::shared_ptr<const Engine::Template>& GetPopupInfoTemplate() const {
        return m_popupInfoTemplate;
    }

    static void Describe(Engine::Fields<CoreUIInterface>& f) {
        f.Field("m_canvas", &CoreUIInterface::m_canvas)
            .Field("m_popupInfoTemplate", &CoreUIInterface::m_popupInfoTemplate)
            .Field("m_defaultInfoText", &CoreUIInterface::m_defaultInfoText);
    }
};

} // namespace GVCore::Interface
