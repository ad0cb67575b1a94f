// A marker component with no behaviour of its own; scenes carry it for their tools.
#pragma once

#include "engine/scene/Component.h"

namespace GVGameplay {

class MatchBoxCollider : public Engine::Component {};

} // namespace GVGameplay
