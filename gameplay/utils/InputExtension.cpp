/*
 * Scales the mouse position by the screen width alone, so y can exceed 1 on a portrait screen.
 */
#include "gameplay/utils/InputExtension.h"

#include "engine/input/Input.h"

Engine::Vec2 InputExtension::unescaledMousePosition() {
    const Engine::Vec2 p = Engine::Input::MousePosition();
    const float width = static_cast<float>(Engine::Screen::Width());
    return {p.x / width, p.y / width};
}
