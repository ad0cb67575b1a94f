/*
 * Mouse presses are filtered by the remembered button state, while finger reports go straight to
 * the input layer, whose invalid_argument exceptions weed out the bad ones.
 */
#include "app/runner/PointerInput.h"

#include "engine/input/Input.h"

#include <stdexcept>

namespace Vantage {

void PointerInput::MouseMoved(Engine::Vec2 pixels) {
    m_input->SetPointer(pixels);
    if (m_mouseDown)
        m_input->MoveTouch(0, pixels);
}

void PointerInput::MouseButton(bool down, Engine::Vec2 pixels) {
    m_input->SetPointer(pixels);
    // A repeated press still updates the pointer above, but begins no second touch.
    if (down == m_mouseDown)
        return;
    m_mouseDown = down;
    if (down)
        m_input->BeginTouch(0, pixels);
    else
        m_input->EndTouch(0);
    m_input->SetButton(down);
}

void PointerInput::Finger(TouchPhase phase, std::uint64_t deviceId, Engine::Vec2 pixels) {
    // A signed -1 arrives as 2^64 - 1, whose remainder by 1000 is 615, giving touch 616.
    const int id = FingerTouchId(deviceId);
    try {
        switch (phase) {
        case TouchPhase::Began:
            m_input->BeginTouch(id, pixels);
            break;
        case TouchPhase::Moved:
            m_input->MoveTouch(id, pixels);
            break;
        case TouchPhase::Ended:
            m_input->EndTouch(id);
            break;
        }
    } catch (const std::invalid_argument&) {
        // a finger the device reported twice or never began: ignore it
    }
}

} // namespace Vantage
