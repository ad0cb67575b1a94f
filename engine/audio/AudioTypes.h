// Registers the engine's audio component and asset types with the type registry. Safe to call twice.
#pragma once

namespace Engine {
void RegisterAudioTypes();
}
