// The core pop-ups: an information pop-up with a close button, shown on the host's canvas. The
// system back button (CoreEvents::SystemBackPressed) closes it like its close button.
//
// When the host has a pop-up template, showing makes a copy of it under the canvas (its close button
// calls ClosePopUp, bound in the template's data); without a template the pop-up is only a state
// (tests, headless). Closing destroys the copy and calls the callback once. A second show while one is
// open replaces its text and callback.
#pragma once

#include "core/interface/CoreUIInterface.h"
#include "engine/scene/GameObject.h"

#include <functional>
#include <string>

namespace GVCore::Platform {

class CoreUI {
public:
    explicit CoreUI(Interface::CoreUIInterface* host);
    ~CoreUI();
    CoreUI(const CoreUI&) = delete;
    CoreUI& operator=(const CoreUI&) = delete;

    void ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText = {});
    bool IsPopUpShowing() const { return m_showing; }
    const std::string& PopUpText() const { return m_text; }
    void ClosePopUp();
    // Nullptr when there is no host or it has no canvas.
    Engine::GameObject* GetCanvas() const;

private:
    void HandleSystemBackPressed();

    Engine::Ref<Interface::CoreUIInterface> m_host;
    Engine::Ref<Engine::GameObject> m_popup;
    std::function<void()> m_closedCallback;
    std::string m_text;
    bool m_showing = false;
};

} // namespace GVCore::Platform
