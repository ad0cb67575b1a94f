// The name of a C++ type as data files and logs write it.
#pragma once

#include <string>
#include <typeinfo>

namespace Engine {

// Qualified C++ name of a type with "::" written as "." ("GVGameplay.ScoreManager").
std::string QualifiedTypeName(const std::type_info& type);

} // namespace Engine
