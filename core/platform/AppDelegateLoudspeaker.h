// Passes the operating system's application messages on to the game. The one message this system
// acts on is the memory warning, raised as the static event ReceivedMemoryWarning.
#pragma once

#include "engine/events/Event.h"
#include "engine/scene/Component.h"

#include <string>
#include <string_view>

namespace GVCore::Platform {

class AppDelegateLoudspeaker : public Engine::Component {
public:
    static constexpr const char* MESSAGE_MEMORY_WARNING = "memory_warning";

    static inline Engine::Event<> ReceivedMemoryWarning;

    // Messages that arrive before this are dropped (the bootstrap calls it once the core is listening).
    void SetReadyForMessages() { m_ready = true; }
    bool ReadyForMessages() const { return m_ready; }

    // A message from the platform (the desktop player, tests). Unknown messages are ignored.
    void ReceiveMessage(std::string_view message);

private:
    bool m_ready = false;
};

} // namespace GVCore::Platform
