// Watching the gameplay event hub: a counter for one event, and a log of the level's events with the
// frame, the game time and the loaded level at the moment each was raised.
#pragma once

#include "engine/events/Event.h"

#include <string>
#include <vector>

namespace TestSupport {

// Counts the raises of one gameplay event while it is alive.
class EventCounter {
public:
    explicit EventCounter(Engine::Event<>& event) : m_event(&event) {
        m_event->Subscribe(this, &EventCounter::On);
    }
    ~EventCounter() { m_event->Unsubscribe(this, &EventCounter::On); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;
    int Count() const { return m_count; }
    void On() { ++m_count; }

private:
    Engine::Event<>* m_event;
    int m_count = 0;
};

// LevelLoaded, GameStarted, CameraAligned, RoutingFinished and LevelComplete as they are raised, once
// Subscribe() was called (the hub's reset drops the subscription).
struct EventLog {
    struct Entry {
        std::string event;
        long long frame; // of the current world
        double time;     // game time of the current world
        int level;       // the flow controller's loaded level; -1 with no controller
    };
    std::vector<Entry> entries;

    void Subscribe();
    int Count(const std::string& event) const;
    // The latest raise of the event; throws when it was never raised.
    const Entry& Last(const std::string& event) const;
    std::vector<std::string> Names() const;

    void Add(const char* name);
    void OnLevelLoaded() { Add("LevelLoaded"); }
    void OnGameStarted() { Add("GameStarted"); }
    void OnCameraAligned() { Add("CameraAligned"); }
    void OnRoutingFinished() { Add("RoutingFinished"); }
    void OnLevelComplete() { Add("LevelComplete"); }
};

} // namespace TestSupport
