// Touch, mouse and screen input.
//
// The front ends (window and page), the bot and tests feed an InputState (the current world's service,
// reached with Input::State()); game code reads through the static Input and Screen facades. Fed touches,
// pointer moves and button changes are latched at the start of the next frame (the scene-loads phase), so
// every reader of one frame sees the same values and "went down this frame" is true for exactly one
// frame. Screen size and safe area take effect at once.
//
// A touch counts as the primary (left) button: the button is held while a touch is down, and the
// pointer position follows the first touch. Positions are pixels with the origin at the bottom-left.
//
// Keys are latched the same way (held, went down this frame). The arrow keys make the axes
// "Horizontal" (right minus left) and "Vertical" (up minus down), each -1, 0 or 1.
#pragma once

#include "engine/input/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/scene/World.h"

#include <string_view>
#include <vector>

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The keys the game reads (the front ends map their own key codes onto these).
enum class Key { Escape, Enter, Space, Tab, Left, Right, Up, Down, COUNT };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition; // movement since the previous frame, pixels
    TouchPhase phase = TouchPhase::Began;
};

class InputState : public WorldService {
public:
    static constexpr int DEFAULT_SCREEN_WIDTH = 540;
    static constexpr int DEFAULT_SCREEN_HEIGHT = 960;
    static constexpr float DEFAULT_MOUSE_SENSITIVITY = 0.1f;

    explicit InputState(World& world);

    // ---- Feeding (effective at the start of the next frame) ----
    // A finger touches down; an id already down throws std::invalid_argument.
    void BeginTouch(int id, Vec2 pixels);
    // Moves a finger that is down; an unknown id throws std::invalid_argument.
    void MoveTouch(int id, Vec2 pixels);
    // Lifts a finger: it is reported with phase Ended for one frame, then gone. Unknown ids throw.
    void EndTouch(int id);
    void SetPointer(Vec2 pixels);
    // Primary button (0), right (1) or middle (2); other indices throw std::out_of_range.
    void SetButton(bool down, int button = 0);
    // A key goes down or up; a change back and forth before the next latch still counts as a press.
    void SetKey(Key key, bool down);
    // Every key up (the window lost the focus: its key-up events go elsewhere).
    void ReleaseKeys();
    // ---- Immediate ----
    // Both must be positive (std::invalid_argument otherwise). The safe area follows the screen until
    // one is set.
    void SetScreenSize(int width, int height);
    void SetSafeArea(const Rect& pixels);
    void SetMouseSensitivity(float sensitivity);
    float MouseSensitivity() const { return m_sensitivity; }

    // ---- Reading (latched values of this frame) ----
    int TouchCount() const { return static_cast<int>(m_touches.size()); }
    const Touch& GetTouch(int index) const; // std::out_of_range
    const std::vector<Touch>& Touches() const { return m_touches; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    Vec2 MousePosition() const { return m_pointer; }
    Vec2 PointerDelta() const { return m_pointerDelta; }
    // "Mouse X" / "Mouse Y": pointer movement this frame × sensitivity; "Horizontal" / "Vertical": the
    // arrow keys held; other names throw std::invalid_argument naming the axis.
    float GetAxis(std::string_view name) const;
    int ScreenWidth() const { return m_width; }
    int ScreenHeight() const { return m_height; }
    Rect SafeArea() const;

    // Latches the fed values now (the scene-loads phase does this every frame).
    void Latch();
    void OnPhase(FramePhase phase, float deltaTime) override;

private:
    struct RawTouch {
        int id = 0;
        Vec2 position;
        bool down = true; // false once ended
        bool reportedBegan = false;
    };
    struct ButtonRaw {
        bool down = false;
        int presses = 0;  // down transitions since the last latch
        int releases = 0; // up transitions since the last latch
    };

    std::vector<RawTouch> m_raw;
    ButtonRaw m_rawButtons[3];
    static constexpr int KEY_COUNT = static_cast<int>(Key::COUNT);
    ButtonRaw m_rawKeys[KEY_COUNT];
    bool m_keyHeld[KEY_COUNT] = {};
    bool m_keyDown[KEY_COUNT] = {};
    Vec2 m_rawPointer;
    bool m_pointerKnown = false;

    std::vector<Touch> m_touches;
    std::vector<Touch> m_previousTouches; // scratch of Latch
    bool m_held[3] = {false, false, false};
    bool m_down[3] = {false, false, false};
    bool m_up[3] = {false, false, false};
    bool m_touchHeld = false;
    Vec2 m_pointer;
    Vec2 m_latchedPointer;
    Vec2 m_pointerDelta;

    int m_width = DEFAULT_SCREEN_WIDTH;
    int m_height = DEFAULT_SCREEN_HEIGHT;
    bool m_hasSafeArea = false;
    Rect m_safeArea;
    float m_sensitivity = DEFAULT_MOUSE_SENSITIVITY;
};

// Reading facade over the current world's InputState.
class Input {
public:
    static InputState& State();
    static int TouchCount() { return State().TouchCount(); }
    static Touch GetTouch(int index) { return State().GetTouch(index); }
    static bool GetMouseButton(int button) { return State().GetMouseButton(button); }
    static bool GetMouseButtonDown(int button) { return State().GetMouseButtonDown(button); }
    static bool GetMouseButtonUp(int button) { return State().GetMouseButtonUp(button); }
    static bool GetKey(Key key) { return State().GetKey(key); }
    static bool GetKeyDown(Key key) { return State().GetKeyDown(key); }
    static Vec2 MousePosition() { return State().MousePosition(); }
    static float GetAxis(std::string_view name) { return State().GetAxis(name); }
};

// Screen facts of the current world (defaults 540 × 960 when there is no world).
class Screen {
public:
    static int Width();
    static int Height();
    static Rect SafeArea();
    static void SetSafeArea(const Rect& pixels);
    static void SetSize(int width, int height);
};

} // namespace Engine
