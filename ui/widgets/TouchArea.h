// A screen region that announces presses and releases on it through one static event.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

namespace GVGameplay {

class TouchArea : public Engine::Component,
                  public Engine::IPointerDownHandler,
                  public Engine::IPointerUpHandler {
public:
    enum class PressType { DOWN = 0, UP = 1 };
    using InputEvent = Engine::Delegate<PressType>;
    // Raised with DOWN when a pointer goes down on the region and UP when it goes up. Subscribing and
    // unsubscribing swap the subscriber list atomically.
    static inline Engine::Event<PressType> Input;

    static void SendInputEvent(PressType press);

    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;
};

} // namespace GVGameplay

VANTAGE_ENUM_NAMES(GVGameplay::TouchArea::PressType, {{"DOWN", GVGameplay::TouchArea::PressType::DOWN},
                                                      {"UP", GVGameplay::TouchArea::PressType::UP}})
