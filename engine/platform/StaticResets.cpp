#include "engine/platform/StaticResets.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Engine::StaticResets {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<void (*)()> resets;
};

// Made on first use, so that registrations from other statics' constructors find it whatever the order
// of their initialisation.
Registry& Resets() {
    static Registry registry;
    return registry;
}

} // namespace

void Register(void (*reset)()) {
    if (!reset)
        return;
    Registry& registry = Resets();
    const std::lock_guard lock(registry.mutex);
    if (std::find(registry.resets.begin(), registry.resets.end(), reset) == registry.resets.end())
        registry.resets.push_back(reset);
}

void ResetAll() {
    std::vector<void (*)()> resets;
    {
        Registry& registry = Resets();
        const std::lock_guard lock(registry.mutex);
        resets = registry.resets;
    }
    // Outside the lock: a reset may take locks of its own, and may register.
    for (auto it = resets.rbegin(); it != resets.rend(); ++it)
        (*it)();
}

} // namespace Engine::StaticResets
