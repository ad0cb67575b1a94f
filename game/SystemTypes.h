// Registers every component and asset type of the engine, the game and its libraries with the type
// registry, so that data files can name them. Safe to call more than once.
#pragma once

namespace Vantage {
void RegisterSystemTypes();
} // namespace Vantage
