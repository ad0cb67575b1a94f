// Registers the engine's own component and asset types with the type registry. Safe to call twice.
#pragma once

namespace Engine {
void RegisterEngineTypes();
// The same in three parts, for a start that must not stop for long: physics and animation, the user
// interface, rendering.
void RegisterEnginePhysicsTypes();
void RegisterEngineUiTypes();
void RegisterEngineRenderTypes();
} // namespace Engine
