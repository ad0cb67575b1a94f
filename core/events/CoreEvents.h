// Application-life events raised by the bootstrap: the high-priority listeners hear a pause, resume or
// quit before the core services handle it, the low-priority listeners after. SystemBackPressed is for
// the core pop-ups; nothing in this system raises it.
#pragma once

#include "engine/events/Event.h"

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

    // Tests: drops every subscriber.
    static void ResetAllForTests() {
        highPriorityOnPause.Clear();
        lowPriorityOnPause.Clear();
        highPriorityOnQuit.Clear();
        lowPriorityOnQuit.Clear();
        SystemBackPressed.Clear();
    }
};

} // namespace GVCore::Events
