// The pointer position measured in screen widths: x / width and y / width, so both axes share one unit
// whatever the screen's shape.
#pragma once

#include "engine/math/Vec2.h"

class InputExtension {
public:
    static Engine::Vec2 unescaledMousePosition();
};
