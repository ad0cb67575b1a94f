/*
 * Gives types their names for data files and messages. One process-wide map behind a mutex holds
 * the registered names; SetRegisteredTypeName fills it and TypeNameOf looks there before it falls
 * back to the demangled C++ name. QualifiedTypeName goes past the map.
 */
#include "engine/scene/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace Engine {

namespace {

struct Names {
    std::mutex mutex;
    std::map<std::type_index, std::string> byType;
};

Names& RegisteredNames() {
    static Names names;
    return names;
}

std::string Qualified(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // A name that cannot be demangled is used as it stands.
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates with malloc; free accepts null after a failure.
    std::free(demangled);
    for (size_t pos; (pos = name.find("::")) != std::string::npos;)
        name.replace(pos, 2, ".");
    return name;
}

} // namespace

void SetRegisteredTypeName(std::type_index type, std::string name) {
    Names& names = RegisteredNames();
    const std::lock_guard<std::mutex> lock(names.mutex);
    // emplace leaves an existing entry alone.
    names.byType.emplace(type, std::move(name));
}

std::string TypeNameOf(std::type_index type) {
    {
        Names& names = RegisteredNames();
        const std::lock_guard<std::mutex> lock(names.mutex);
        if (auto it = names.byType.find(type); it != names.byType.end())
            return it->second;
    }
    return Qualified(type.name());
}

std::string QualifiedTypeName(const std::type_info& type) {
    return Qualified(type.name());
}

std::string QualifiedTypeName(std::type_index type) {
    return Qualified(type.name());
}

} // namespace Engine
