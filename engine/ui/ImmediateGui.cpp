/*
 * Records the boxes, labels and buttons of one pass and answers button clicks during it. RunPass
 * copies the pointer state into m_gui, then lets each drawer add its commands.
 */
#include "engine/ui/ImmediateGui.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"

namespace Engine {

void Gui::Box(const Rect& rect, std::string text, const GuiStyle& style) {
    m_commands.push_back({GuiCommandKind::Box, rect, std::move(text), style});
}

void Gui::Label(const Rect& rect, std::string text, const GuiStyle& style) {
    m_commands.push_back({GuiCommandKind::Label, rect, std::move(text), style});
}

bool Gui::Button(const Rect& rect, std::string text, const GuiStyle& style) {
    m_commands.push_back({GuiCommandKind::Button, rect, std::move(text), style});
    // Both ends of the press must lie in the rectangle; dragging in from outside does not click.
    // Overlapping buttons each report the click.
    return m_released && rect.Contains(m_pressAt) && rect.Contains(m_pointer);
}

void GuiBehaviour::OnCreate() {
    // Asking for the service makes it exist, so the pass runs once a drawer does.
    GetWorld().Service<GuiSystem>();
}

void GuiBehaviour::OnEnable() {
    GetWorld().Service<GuiSystem>();
}

GuiSystem::GuiSystem(World& world) : m_world(&world) {
    world.Service<InputState>();
}

void GuiSystem::OnPhase(FramePhase phase, float) {
    if (phase == FramePhase::Draw)
        RunPass();
}

void GuiSystem::RunPass() {
    const InputState& in = m_world->Service<InputState>();
    // The press is remembered across frames until its release; a release without a recorded press
    // clicks nothing.
    if (in.GetMouseButtonDown(0)) {
        m_pressed = true;
        m_pressAt = in.MousePosition();
    }
    m_gui.m_commands.clear();
    m_gui.m_released = m_pressed && in.GetMouseButtonUp(0);
    m_gui.m_pressAt = m_pressAt;
    m_gui.m_pointer = in.MousePosition();
    if (m_gui.m_released)
        m_pressed = false;
    // Held as Refs because an OnGUI may destroy or disable a later drawer.
    std::vector<Ref<Component>> drawers;
    for (GuiBehaviour* g : m_world->FindComponents<GuiBehaviour>(false))
        drawers.emplace_back(g);
    for (auto& r : drawers)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled())
            static_cast<GuiBehaviour*>(c)->OnGUI(m_gui);
    // Outside a pass Button() then reports no click.
    m_gui.m_released = false;
}

} // namespace Engine
