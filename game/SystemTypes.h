// Registers every component and asset type of the engine, the game and its libraries with the type
// registry, so that data files can name them. Safe to call more than once.
#pragma once

#include <span>

namespace Vantage {
void RegisterSystemTypes();
// The same registrations one library at a time, in the order RegisterSystemTypes makes them, for a
// front end that builds the game a part at a time (all of them in turn are RegisterSystemTypes).
std::span<void (*const)()> SystemTypeParts();
} // namespace Vantage
