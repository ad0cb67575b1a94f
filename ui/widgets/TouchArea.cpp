/*
 * Turns the engine's pointer callbacks into one static event; subscribers get the press type but
 * not which region was touched.
 */
#include "ui/widgets/TouchArea.h"

namespace GVGameplay {

void TouchArea::SendInputEvent(PressType press) {
    if (Input.Count() > 0)
        Input.Raise(press);
}

void TouchArea::OnPointerDown(const Engine::PointerEventData& /*eventData*/) {
    SendInputEvent(PressType::DOWN);
}

void TouchArea::OnPointerUp(const Engine::PointerEventData& /*eventData*/) {
    SendInputEvent(PressType::UP);
}

} // namespace GVGameplay
