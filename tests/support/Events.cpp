/*
 * Records gameplay events in the order they are raised. Subscribe() ties five hub events to
 * handlers that all end in Add(), which appends an entry; Count(), Last() and Names() then read
 * that list without changing it.
 */
#include "tests/support/Events.h"

#include "base/GameplayEvents.h"
#include "engine/scene/World.h"
#include "game/GameManager.h"

#include <stdexcept>

namespace TestSupport {

void EventLog::Subscribe() {
    GameplayEvents::LevelLoaded.Subscribe(this, &EventLog::OnLevelLoaded);
    GameplayEvents::GameStarted.Subscribe(this, &EventLog::OnGameStarted);
    GameplayEvents::CameraAligned.Subscribe(this, &EventLog::OnCameraAligned);
    GameplayEvents::RoutingFinished.Subscribe(this, &EventLog::OnRoutingFinished);
    GameplayEvents::LevelComplete.Subscribe(this, &EventLog::OnLevelComplete);
}

void EventLog::Add(const char* name) {
    const Engine::World& world = Engine::World::Current();
    // The current world's own controller comes first, the registered one is the fallback, and with
    // neither the level is -1.
    const GameManager* game = world.FindComponent<GameManager>();
    if (!game)
        game = GameManager::Registered();
    entries.push_back({name, world.FrameCount(), world.Time(), game ? game->m_LoadedLevel() : -1});
}

int EventLog::Count(const std::string& event) const {
    int n = 0;
    for (const Entry& e : entries)
        n += e.event == event ? 1 : 0;
    return n;
}

const EventLog::Entry& EventLog::Last(const std::string& event) const {
    // Searched from the back, so the newest entry wins; the returned reference points into the
    // vector and may dangle after the next Add().
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->event == event)
            return *it;
    throw std::logic_error("no " + event + " was raised");
}

std::vector<std::string> EventLog::Names() const {
    std::vector<std::string> names;
    for (const Entry& e : entries)
        names.push_back(e.event);
    return names;
}

} // namespace TestSupport
