// The up hint used when an object is turned to face along a path.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/math/Vec3.h"
#include "engine/scene/GameObject.h"

namespace GVGameplay {

enum class DirectionVector { UP = 0, DOWN = 1, FORWARD = 2, BACKWARD = 3, LEFT = 4, RIGHT = 5 };

// The hint taken from an object's own world axes: UP its up axis, DOWN minus up, FORWARD its forward
// axis, BACKWARD minus forward, LEFT minus right, RIGHT its right axis; any other value the zero vector
// (the look-at then uses the world up).
inline Engine::Vec3 DirectionHint(const Engine::GameObject& object, DirectionVector direction) {
    switch (direction) {
    case DirectionVector::UP:
        return object.Up();
    case DirectionVector::DOWN:
        return -object.Up();
    case DirectionVector::FORWARD:
        return object.Forward();
    case DirectionVector::BACKWARD:
        return -object.Forward();
    case DirectionVector::LEFT:
        return -object.Right();
    case DirectionVector::RIGHT:
        return object.Right();
    }
    return Engine::Vec3::Zero();
}

} // namespace GVGameplay

VANTAGE_ENUM_NAMES(GVGameplay::DirectionVector, {{"UP", GVGameplay::DirectionVector::UP},
                                                 {"DOWN", GVGameplay::DirectionVector::DOWN},
                                                 {"FORWARD", GVGameplay::DirectionVector::FORWARD},
                                                 {"BACKWARD", GVGameplay::DirectionVector::BACKWARD},
                                                 {"LEFT", GVGameplay::DirectionVector::LEFT},
                                                 {"RIGHT", GVGameplay::DirectionVector::RIGHT}})
