// Pointer events of the user interface. Components implement these interfaces (besides deriving from
// Component) to hear presses on their object or its descendants' graphics; see EventSystem.h.
#pragma once

#include "engine/math/Vec2.h"

namespace Engine {

class GameObject;

struct PointerEventData {
    int pointerId = 0;                           // -1: the mouse; otherwise the finger id of the first touch
    int button = 0;                              // 0: primary
    Vec2 position;                               // pixels, origin bottom-left
    Vec2 pressPosition;                          // where the press began
    Vec2 delta;                                  // pointer movement this frame
    GameObject* pointerPress = nullptr;          // the object that took the press (may be null)
    GameObject* pointerCurrentRaycast = nullptr; // topmost raycast-target object under the pointer
    bool eligibleForClick = false;
    int clickCount = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

} // namespace Engine
