// The assert dialog: a component on the "Assert" object, visible while that object is active. It is
// drawn in immediate mode: BuildGui describes the frame's box, labels and buttons in screen pixels
// (origin bottom-left), and whoever draws it (the desktop player) reports a click with ClickAt or
// Press. While it shows, the game clock is stopped (time scale 0); IGNORE and CLOSE restore the clock's
// earlier speed before calling back.
//
// Layout, for a screen of W x H pixels: a grey box 0.9 W x 0.85 H, centred, titled "ASSERT" (font 70);
// the message in the central 80 % of the box (font 40); along the box's bottom edge two buttons, each
// half the box's width and a tenth of its height (font 60): "IGNORE" left, "CLOSE" right. Text is white.
#pragma once

#include "core/debugging/AssertManager.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace GVCore::Debugging {

struct GuiRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Engine::Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// One element of an immediate-mode frame.
struct GuiElement {
    enum class Kind { Box, Label, Button };
    Kind kind = Kind::Box;
    GuiRect rect;
    std::string text;
    int fontSize = 0;
    Engine::Rgba colour; // box fill, or text colour
    std::string id;      // buttons: what Press takes
};

class AssertDialog : public Engine::Component {
public:
    static constexpr const char* BUTTON_IGNORE = "IGNORE";
    static constexpr const char* BUTTON_CLOSE = "CLOSE";
    static constexpr int TITLE_FONT_SIZE = 70;
    static constexpr int MESSAGE_FONT_SIZE = 40;
    static constexpr int BUTTON_FONT_SIZE = 60;

    // Stores the entry and the callbacks; also remembers the clock's speed and stops it.
    void Initialise(const ErrorContainer& errorContainer, std::function<void()> closedCallback,
                    std::function<void(const std::string&)> ignoreCallback);

    bool Visible() const;
    const ErrorContainer& GetErrorContainer() const { return m_errorContainer; }
    float PreviousTimeScale() const { return m_previousTimeScale; }

    // The frame's elements for a screen of the given size; empty while hidden.
    std::vector<GuiElement> BuildGui(float screenWidth, float screenHeight) const;
    // A click at a pixel; true when it hit a button (which then acts).
    bool ClickAt(Engine::Vec2 pixel, float screenWidth, float screenHeight);
    // Presses a button by id ("IGNORE" or "CLOSE"); unknown ids throw std::invalid_argument.
    void Press(const std::string& buttonId);

private:
    void RestoreTimeScale();

    ErrorContainer m_errorContainer;
    float m_previousTimeScale = 1.0f;
    std::function<void()> m_closedCallback;
    std::function<void(const std::string&)> m_ignoreCallback;
};

} // namespace GVCore::Debugging
