// Local notifications. This platform has no notification service: requests are accepted and counted,
// nothing is scheduled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GVCore::Platform {

class LocalPushNotification {
public:
    struct Request {
        int64_t inMilliseconds;
        std::string title;
        std::string messageBody;
        std::string cancelKey;
    };

    void Initialise() { m_initialised = true; }
    bool Initialised() const { return m_initialised; }
    void CreateLocalPushNotification(int64_t inMilliseconds, std::string title, std::string messageBody,
                                     std::string cancelKey);
    // The bootstrap passes every pause (true) and resume (false).
    void OnApplicationPause(bool pause) {
        m_paused = pause;
        ++m_pauseNotifications;
    }
    bool Paused() const { return m_paused; }
    int PauseNotifications() const { return m_pauseNotifications; }
    const std::vector<Request>& Requests() const { return m_requests; }

private:
    bool m_initialised = false;
    bool m_paused = false;
    int m_pauseNotifications = 0;
    std::vector<Request> m_requests;
};

} // namespace GVCore::Platform
