// Registers every component and asset type of the engine, the game and its libraries with the type
// registry, so that data files can name them. Safe to call more than once.
#pragma once

namespace Vantage {
void RegisterSystemTypes();

// One per folder; each registers the types defined in its folder.
void RegisterGameTypes();
void RegisterLevelTypes();
void RegisterPuzzleTypes();
void RegisterUiTypes();
void RegisterCoreTypes();
void RegisterAudioTypes();
void RegisterGameplayTypes();
void RegisterWidgetTypes();  // ui/widgets
void RegisterAdapterTypes(); // core/adapters
} // namespace Vantage
