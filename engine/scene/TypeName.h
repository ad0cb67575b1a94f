// The names types go by in data files and messages: the name a type is registered under (the type
// registry of engine/assets writes it here when it registers the type), else its qualified C++ name.
// Here, below the registry, so that a component can say its own type's name.
#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

namespace Engine {

// Records the registered name of a type (the first one recorded stays).
void SetRegisteredTypeName(std::type_index type, std::string name);
// The registered name of a type, or its qualified C++ name.
std::string TypeNameOf(std::type_index type);
// Qualified C++ name of a type with "::" written as "." ("GVGameplay.ScoreManager").
std::string QualifiedTypeName(const std::type_info& type);
std::string QualifiedTypeName(std::type_index type);

} // namespace Engine
