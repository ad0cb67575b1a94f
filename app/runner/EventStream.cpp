/*
 * Turns the gameplay hub's events into running counts and, when a stream is given, JSON lines. The
 * constructor subscribes five handlers and the destructor removes the same five. Each handler ends
 * in Write, which counts the event, writes its line and then calls onEvent.
 */
#include "app/runner/EventStream.h"

#include "base/GameplayEvents.h"
#include "engine/scene/World.h"
#include "game/GameManager.h"

#include <cstdio>

namespace Vantage {

EventStream::EventStream(Engine::World& world, std::ostream* out) : m_world(&world), m_out(out) {
    GameplayEvents::LevelLoaded.Subscribe(this, &EventStream::OnLevelLoaded);
    GameplayEvents::GameStarted.Subscribe(this, &EventStream::OnGameStarted);
    GameplayEvents::CameraAligned.Subscribe(this, &EventStream::OnCameraAligned);
    GameplayEvents::RoutingFinished.Subscribe(this, &EventStream::OnRoutingFinished);
    GameplayEvents::LevelComplete.Subscribe(this, &EventStream::OnLevelComplete);
}

// The hub was given this object's address, so a handler added to the constructor needs its match
// here.
EventStream::~EventStream() {
    GameplayEvents::LevelLoaded.Unsubscribe(this, &EventStream::OnLevelLoaded);
    GameplayEvents::GameStarted.Unsubscribe(this, &EventStream::OnGameStarted);
    GameplayEvents::CameraAligned.Unsubscribe(this, &EventStream::OnCameraAligned);
    GameplayEvents::RoutingFinished.Unsubscribe(this, &EventStream::OnRoutingFinished);
    GameplayEvents::LevelComplete.Unsubscribe(this, &EventStream::OnLevelComplete);
}

// The event name is put in unescaped, so it must hold no quote or backslash.
std::string EventStream::FormatLine(long long frame, double time, const std::string& event, int level) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "{\"frame\":%lld,\"time\":%.4f,\"event\":\"%s\",\"level\":%d}",
                  frame, time, event.c_str(), level);
    return buffer;
}

void EventStream::Write(const char* event) {
    ++m_events;
    if (m_out) {
        // Looked up without the singleton lookup, which would register the controller as a side effect.
        const GameManager* game = m_world->FindComponent<GameManager>();
        *m_out << FormatLine(m_world->FrameCount(), m_world->Time(), event, game ? game->m_LoadedLevel() : -1)
               << '\n';
        // Flushing per line shows a failed write in the test below, at this event.
        m_out->flush();
        // With m_out null, later events are still counted and passed to onEvent.
        if (!*m_out) {
            m_out = nullptr;
            m_outputFailed = true;
        }
    }
    if (onEvent)
        onEvent(event);
}

void EventStream::OnLevelComplete() {
    // Counted before Write, so onEvent already sees the new total.
    ++m_levelsCompleted;
    Write("LevelComplete");
}

} // namespace Vantage
