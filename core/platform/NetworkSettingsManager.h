// Network settings: whether the device is online, and whether play may go on (always: the game
// needs no connection).
#pragma once

#include "core/interface/CoreUIInterface.h"

#include <memory>

namespace GVCore::Platform {

// Asks the platform whether a network is reachable. This platform answers from a setting (tests pose
// as a device in airplane mode); online by default.
class NetworkSettingsQuery {
public:
    virtual ~NetworkSettingsQuery() = default;
    virtual bool IsConnected() const { return m_connected; }
    void SetConnected(bool connected) { m_connected = connected; }

private:
    bool m_connected = true;
};

class NetworkSettingsManager {
public:
    NetworkSettingsManager(Interface::CoreUIInterface* host, std::shared_ptr<NetworkSettingsQuery> query);

    // Asks the query and answers true in every case.
    bool CheckForConnectionToPlay();
    // The query's answer at the last check.
    bool LastConnected() const { return m_lastConnected; }
    NetworkSettingsQuery* Query() const { return m_query.get(); }

private:
    Engine::Ref<Interface::CoreUIInterface> m_host;
    std::shared_ptr<NetworkSettingsQuery> m_query;
    bool m_lastConnected = true;
};

} // namespace GVCore::Platform
