// Application-life events raised by the bootstrap: the high-priority listeners hear a pause, resume or
// quit before the core services handle it, the low-priority listeners after. SystemBackPressed is for
// the core pop-ups; nothing in this system raises it.
#pragma once

#include "engine/events/Event.h"
#include "engine/platform/StaticResets.h"

namespace GVCore::Events {

class CoreEvents {
public:
    static inline Engine::Event<bool> highPriorityOnPause;
    static inline Engine::Event<bool> lowPriorityOnPause;
    static inline Engine::Event<> highPriorityOnQuit;
    static inline Engine::Event<> lowPriorityOnQuit;
    static inline Engine::Event<> SystemBackPressed;

    static void SendHighPriorityOnPauseEvent(bool pause) { highPriorityOnPause.Raise(pause); }
    static void SendLowPriorityOnPauseEvent(bool pause) { lowPriorityOnPause.Raise(pause); }
    static void SendHighPriorityOnQuitEvent() { highPriorityOnQuit.Raise(); }
    static void SendLowPriorityOnQuitEvent() { lowPriorityOnQuit.Raise(); }
    static void SendSystemBackPressedEvent() { SystemBackPressed.Raise(); }

    // Drops every subscriber (Engine::StaticResets::ResetAll calls it).
    static void ResetAllForTests() {
        highPriorityOnPause.Clear();
        lowPriorityOnPause.Clear();
        highPriorityOnQuit.Clear();
        lowPriorityOnQuit.Clear();
        SystemBackPressed.Clear();
    }

private:
    // The lists above are made as the program starts; so is their reset's registration.
    [[maybe_unused]] static inline const bool s_resetRegistered =
        (Engine::StaticResets::Register(&CoreEvents::ResetAllForTests), true);
};

} // namespace GVCore::Events
