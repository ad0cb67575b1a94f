// Haptic feedback for game code that does not want to know whether the device gives any.
//
// The player's switch is the preference-store integer "HAPTICS" (1 on, anything else off, missing = 1),
// read lazily at the first read of Enabled. Enabled answers true only when the device supports haptics
// and the switch is on; the support check runs once per run, and a negative answer is final. The desktop
// has no haptics back end: the device never supports it and every feedback call is empty. A platform
// with one (the browser's vibration) installs it with SetBackend before the game starts.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <functional>
#include <map>

namespace GVGameplay {

// One native feedback generator, by id. Empty on this platform: the constructor only keeps the id.
class HapticFeedback {
public:
    explicit HapticFeedback(int id) : m_id(id) {}
    int Id() const { return m_id; }
    void Trigger() {}

    // The native generator calls; empty here.
    static void _instantiateFeedbackGenerator(int /*id*/) {}
    static void _prepareFeedbackGenerator(int /*id*/) {}
    static void _triggerFeedbackGenerator(int /*id*/) {}
    static void _releaseFeedbackGenerator(int /*id*/) {}

private:
    int m_id;
};

class SimpleHaptics {
public:
    // Value 3 is spelled HEAVU in every caller; the spelling is kept.
    enum class Type {
        SELECTION = 0,
        LIGHT = 1,
        MEDIUM = 2,
        HEAVU = 3,
        NOTIFICATION = 4,
        SUCCESS = 5,
        WARNING = 6,
        FAIL = 7,
        BURST = 8
    };

    // The switch and the device together (first read: loads "HAPTICS", then the support check).
    static bool Enabled();
    // The player's switch alone, whatever the device (the settings screen shows it).
    static bool Switch();
    // Stores the switch and writes "HAPTICS" as 1 or 0; support is not consulted.
    static void Enabled(bool value);
    static void SupportCheck();
    // The platform's answer: false here.
    static bool DeviceSupportsHaptic();
    // The platform's back end: whether the device supports haptics, and one feedback of a type.
    static void SetBackend(std::function<bool()> supported, std::function<void(Type)> trigger);
    // Asks for one feedback of the type; nothing happens on this platform.
    static void Trigger(Type type, int hapticBurstAmount = 15, float timeBetweenHapticsBurst = 0.1f);
    // A burst of `hapticBurstAmount` feedbacks, each followed by a wait of timeBetweenHaptics × a
    // uniform random number in [0, 1) seconds of game time, from a generator with a fixed seed.
    static Engine::Routine PlayFireworksHaptics(int hapticBurstAmount, float timeBetweenHaptics);

    // The fixed seed of the fireworks' random numbers.
    static constexpr unsigned FIREWORKS_SEED = 0;

    // Tests only: the state of a new run, and a replacement for the device's answer (empty: the
    // platform's). `SupportQueries` counts the device queries made.
    static void ResetForTests();
    static void SetDeviceSupportForTests(std::function<bool()> answer);
    static int SupportQueries() { return s_supportQueries; }

private:
    static inline std::map<Type, HapticFeedback> s_haptics;
    static inline bool s_supported = false;
    static inline bool s_enabled = true;
    static inline bool s_supportCheckDone = false;
    static inline bool s_loadedEnabled = false;
    static inline std::function<bool()> s_deviceAnswer;
    static inline std::function<void(Type)> s_backendTrigger;
    static inline int s_supportQueries = 0;
};

// A component scenes may carry; it has no behaviour on this platform.
class AutoHaptic : public Engine::Component {};

} // namespace GVGameplay
