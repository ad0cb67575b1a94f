// The name of a C++ type as data files and logs write it.
#pragma once

#include <string>
#include <typeinfo>

namespace Engine {

// Qualified C++ name of a type with "::" written as "." ("GVGameplay.ScoreManager").
std::string QualifiedTypeName(const std::type_info& type);
// The same from a type's implementation-defined name (std::type_info::name, std::type_index::name).
std::string QualifiedTypeName(const char* mangledName);

} // namespace Engine
