// Immediate-mode drawing: components that derive from GuiBehaviour describe boxes, labels and buttons
// every user-interface pass (the draw phase of each frame, also while the clock is stopped) in
// OnGUI(Gui&). Rectangles are screen pixels with the origin at the bottom-left, like the rest of the
// input. The pass records draw commands for the renderer; a button reports a click in the pass
// of the frame in which the primary pointer is released over it after going down over it.
#pragma once

#include "engine/input/Rect.h"
#include "engine/math/Rgba.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <vector>

namespace Engine {

struct GuiStyle {
    int fontSize = 14;
    Rgba textColor = Rgba::White();
    Rgba background{0.5f, 0.5f, 0.5f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
};

enum class GuiCommandKind { Box, Label, Button };

struct GuiCommand {
    GuiCommandKind kind = GuiCommandKind::Box;
    Rect rect;
    std::string text;
    GuiStyle style;
};

class Gui {
public:
    void Box(const Rect& rect, std::string text, const GuiStyle& style = {});
    void Label(const Rect& rect, std::string text, const GuiStyle& style = {});
    // True in the pass of a click on this button.
    bool Button(const Rect& rect, std::string text, const GuiStyle& style = {});

    const std::vector<GuiCommand>& Commands() const { return m_commands; }

private:
    friend class GuiSystem;
    std::vector<GuiCommand> m_commands;
    bool m_released = false; // the pointer went up this frame ...
    Vec2 m_pressAt;          // ... after going down here
    Vec2 m_pointer;
};

class GuiBehaviour : public Component {
public:
    virtual void OnGUI(Gui& /*gui*/) {}
    void OnCreate() override;
    void OnEnable() override;
};

// Runs the pass in the draw phase: OnGUI of every enabled GuiBehaviour on an active object, in scene
// order. The commands of the last pass stay readable until the next.
class GuiSystem : public WorldService {
public:
    explicit GuiSystem(World& world);
    void OnPhase(FramePhase phase, float deltaTime) override;
    const std::vector<GuiCommand>& LastCommands() const { return m_gui.Commands(); }
    // Runs one pass now.
    void RunPass();

private:
    World* m_world;
    Gui m_gui;
    bool m_pressed = false;
    Vec2 m_pressAt;
};

} // namespace Engine
