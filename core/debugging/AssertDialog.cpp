/*
 * Describes the assert dialog as a list of elements and turns clicks into callbacks. ClickAt
 * rebuilds the same list that is drawn, so hit areas and picture cannot drift apart, and hands the
 * button's id to Press. Initialise stops the clock and Press restores it, so each Initialise is
 * meant to be paired with one button press.
 */
#include "core/debugging/AssertDialog.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <stdexcept>

namespace GVCore::Debugging {

namespace {

constexpr float BOX_WIDTH = 0.9f;
constexpr float BOX_HEIGHT = 0.85f;
constexpr float MESSAGE_AREA = 0.8f;
constexpr float BUTTON_HEIGHT = 0.1f;
constexpr Engine::Rgba BOX_GREY{0.5f, 0.5f, 0.5f, 1.0f};

// Centres the box: a 1000 x 800 screen gives a 900 x 680 box at (50, 60).
GuiRect BoxRect(float w, float h) {
    GuiRect box;
    box.width = w * BOX_WIDTH;
    box.height = h * BOX_HEIGHT;
    box.x = (w - box.width) * 0.5f;
    box.y = (h - box.height) * 0.5f;
    return box;
}

} // namespace

void AssertDialog::Initialise(const ErrorContainer& errorContainer, std::function<void()> closedCallback,
                              std::function<void(const std::string&)> ignoreCallback) {
    m_errorContainer = errorContainer;
    m_closedCallback = std::move(closedCallback);
    m_ignoreCallback = std::move(ignoreCallback);
    Engine::World& world = GetWorld();
    // Read before the clock is stopped; the other way round the remembered speed would be 0 and
    // the game would stay frozen after the dialog.
    m_previousTimeScale = world.TimeScale();
    world.SetTimeScale(0.0f);
}

bool AssertDialog::Visible() const {
    return IsActiveAndEnabled();
}

std::vector<GuiElement> AssertDialog::BuildGui(float screenWidth, float screenHeight) const {
    std::vector<GuiElement> gui;
    if (!Visible())
        return gui;
    const GuiRect box = BoxRect(screenWidth, screenHeight);
    const Engine::Rgba white = Engine::Rgba::White();
    gui.push_back({GuiElement::Kind::Box, box, "ASSERT", TITLE_FONT_SIZE, BOX_GREY, ""});
    GuiRect message;
    // For the 900 x 680 box at (50, 60) the message area is 720 x 544 at (140, 128).
    message.width = box.width * MESSAGE_AREA;
    message.height = box.height * MESSAGE_AREA;
    message.x = box.x + (box.width - message.width) * 0.5f;
    message.y = box.y + (box.height - message.height) * 0.5f;
    gui.push_back({GuiElement::Kind::Label, message, m_errorContainer.message, MESSAGE_FONT_SIZE, white, ""});
    // In the same example the buttons are 450 x 68 at (50, 60) and (500, 60); their top edge, 128,
    // just meets the message area.
    GuiRect ignore{box.x, box.y, box.width * 0.5f, box.height * BUTTON_HEIGHT};
    GuiRect close{box.x + box.width * 0.5f, box.y, box.width * 0.5f, box.height * BUTTON_HEIGHT};
    gui.push_back({GuiElement::Kind::Button, ignore, BUTTON_IGNORE, BUTTON_FONT_SIZE, white, BUTTON_IGNORE});
    gui.push_back({GuiElement::Kind::Button, close, BUTTON_CLOSE, BUTTON_FONT_SIZE, white, BUTTON_CLOSE});
    return gui;
}

bool AssertDialog::ClickAt(Engine::Vec2 pixel, float screenWidth, float screenHeight) {
    // Rectangles include their edges, so a click exactly on the line between the buttons hits
    // both; IGNORE comes first in the list and wins. A hidden dialog yields no elements and
    // therefore no hit.
    for (const GuiElement& e : BuildGui(screenWidth, screenHeight))
        if (e.kind == GuiElement::Kind::Button && e.rect.Contains(pixel)) {
            Press(e.id);
            return true;
        }
    return false;
}

void AssertDialog::RestoreTimeScale() {
    GetWorld().SetTimeScale(m_previousTimeScale);
}

void AssertDialog::Press(const std::string& buttonId) {
    if (buttonId == BUTTON_IGNORE) {
        // The clock is restored before the callback, because the callback may show the next assert
        // in this same dialog, and Initialise would then remember the stopped clock as the earlier
        // speed.
        RestoreTimeScale();
        if (m_ignoreCallback)
            m_ignoreCallback(m_errorContainer.encrypt);
    } else if (buttonId == BUTTON_CLOSE) {
        RestoreTimeScale();
        if (m_closedCallback)
            m_closedCallback();
    } else {
        // Nothing has been changed at this point: the clock stays stopped and no callback has run.
        throw std::invalid_argument("AssertDialog: no button \"" + buttonId + "\"");
    }
}

} // namespace GVCore::Debugging
