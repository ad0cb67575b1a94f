/*
 * Keeps the player's switch and the device's answer as static state, and passes feedback requests
 * to an installed back end. The first read of Enabled loads the switch and runs the support check,
 * and later reads use the stored values.
 */
#include "audio/SimpleHaptics.h"

#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/platform/StaticResets.h"

namespace GVGameplay {

namespace {
constexpr const char* HAPTICS_KEY = "HAPTICS";
// The switch and the generators are statics, made as the program starts.
[[maybe_unused]] const bool s_resetRegistered =
    (Engine::StaticResets::Register(&SimpleHaptics::ResetForTests), true);
} // namespace

bool SimpleHaptics::Enabled() {
    if (!s_loadedEnabled) {
        s_loadedEnabled = true;
        s_enabled = Engine::Prefs::GetInt(HAPTICS_KEY, 1) == 1;
        SupportCheck();
    }
    return s_supported && s_enabled;
}

bool SimpleHaptics::Switch() {
    // Called only to load the saved switch on first use; its result is ignored because it also
    // depends on the device.
    Enabled();
    return s_enabled;
}

void SimpleHaptics::Enabled(bool value) {
    // A write before the first read is not lost, because the later load gets the same value back
    // from Prefs.
    s_enabled = value;
    Engine::Prefs::SetInt(HAPTICS_KEY, value ? 1 : 0);
}

void SimpleHaptics::SupportCheck() {
    if (s_supported || s_supportCheckDone)
        return;
    s_supported = DeviceSupportsHaptic();
    s_supportCheckDone = true;
}

bool SimpleHaptics::DeviceSupportsHaptic() {
    ++s_supportQueries;
    return s_deviceAnswer ? s_deviceAnswer() : false;
}

// Tests neither the switch nor device support, so a caller that respects them asks Enabled first.
void SimpleHaptics::Trigger(Type type, int /*hapticBurstAmount*/, float /*timeBetweenHapticsBurst*/) {
    if (s_backendTrigger) {
        s_backendTrigger(type);
        return;
    }
    // No generator is ever registered on the desktop; a native back end would fill s_haptics.
    if (auto it = s_haptics.find(type); it != s_haptics.end())
        it->second.Trigger();
}

Engine::Routine SimpleHaptics::PlayFireworksHaptics(int hapticBurstAmount, float timeBetweenHaptics) {
    Engine::Rng random(FIREWORKS_SEED);
    for (int i = 0; i < hapticBurstAmount; ++i) {
        Trigger(Type::BURST);
        // With 0.1 seconds and a random value of 0.5 the wait is 0.05 seconds. The generator is
        // local, so each run repeats the same sequence.
        co_await Engine::Seconds{static_cast<double>(timeBetweenHaptics) * random.Value01()};
    }
}

void SimpleHaptics::ResetForTests() {
    s_haptics.clear();
    s_supported = false;
    s_enabled = true;
    s_supportCheckDone = false;
    s_loadedEnabled = false;
    s_deviceAnswer = nullptr;
    s_supportQueries = 0;
}

void SimpleHaptics::SetBackend(std::function<bool()> supported, std::function<void(Type)> trigger) {
    s_deviceAnswer = std::move(supported);
    s_backendTrigger = std::move(trigger);
}

void SimpleHaptics::SetDeviceSupportForTests(std::function<bool()> answer) {
    s_deviceAnswer = std::move(answer);
}

} // namespace GVGameplay
