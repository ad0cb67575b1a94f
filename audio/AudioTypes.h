// Registers the component and asset types of the audio library with the type registry, so that data files can
// name them. Safe to call more than once.
#pragma once

namespace Vantage {
void RegisterAudioTypes();
} // namespace Vantage
