// The mouse and the fingers of a front end, into the input layer, the same on every platform: the mouse
// is touch 0 (its left button presses it), fingers are touches 1 and up whatever ids the device gives
// them. Positions are screen pixels from the bottom-left.
#pragma once

#include "engine/math/Vec2.h"

#include <cstdint>

namespace Engine {
class InputState;
}

namespace Vantage {

enum class TouchPhase { Began, Moved, Ended };

class PointerInput {
public:
    explicit PointerInput(Engine::InputState& input) : m_input(&input) {}

    // The mouse moved (a held button drags touch 0).
    void MouseMoved(Engine::Vec2 pixels);
    // The left button went down or up at `pixels`; a repeat of the state it is in is ignored.
    void MouseButton(bool down, Engine::Vec2 pixels);
    // A finger of the device's id; a finger reported twice or never begun is ignored.
    void Finger(TouchPhase phase, std::uint64_t deviceId, Engine::Vec2 pixels);

    // The touch id of a device's finger id: 1 and up, never the mouse's 0. Device ids are taken as
    // unsigned (SDL's are signed 64-bit, the browser's small integers), so a negative one maps into the
    // same range.
    static int FingerTouchId(std::uint64_t deviceId) { return 1 + static_cast<int>(deviceId % 1000); }

private:
    Engine::InputState* m_input;
    bool m_mouseDown = false;
};

} // namespace Vantage
