/*
 * Guards selection and clicks behind IsInteractable: a pointer press selects the control, and a
 * pointer click goes through the same Press that code can call.
 */
#include "engine/ui/Selectable.h"

#include "engine/assets/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

bool Selectable::IsInteractable() const {
    return m_interactable && IsActiveAndEnabled() && GroupsAllowInteraction(Owner());
}

void Selectable::Select() {
    if (IsInteractable())
        EventSystem::Current(GetWorld()).SetSelectedGameObject(OwnerPtr());
}

void Selectable::OnPointerDown(const PointerEventData&) {
    Select();
}

void Selectable::OnPointerUp(const PointerEventData&) {}

void Selectable::OnCreate() {
    EnsureRectTransform(Owner());
    GetWorld().Service<EventSystem>();
}

void Selectable::Describe(Fields<Selectable>& f) {
    f.Field("m_interactable", &Selectable::m_interactable);
}

void Button::Press() {
    if (!IsInteractable())
        return;
    // A configured call may destroy this button, so OnClick, a member, is raised only if the
    // reference still holds. The click is counted first, so the calls already see the new
    // ClickCount.
    const Ref<Button> self(this);
    ++m_clicks;
    InvokeAll(m_onClick);
    if (self)
        OnClick.Raise();
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Describe(Fields<Button>& f) {
    f.Base<Selectable>().Field("m_onClick", &Button::m_onClick).Method("Press", &Button::Press);
}

} // namespace Engine
