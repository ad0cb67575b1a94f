#pragma once

// The gameplay event hub: the parts of a level announce what happened here and never hold references to
// each other. A receiver subscribes a handler (itself and one of its methods) to one of the events below
// and removes it again when it is destroyed; a sender calls the matching Send operation. The lists live
// for the whole process and are never cleared by level or scene changes.
//
// Everything runs on the main thread; handlers are called synchronously, in subscription order, from
// inside the Send call.

#include <cstdint>
#include <string>

#include "engine/events/Event.h"
#include "engine/platform/StaticResets.h"

class GameplayEvents {
public:
    // Handler types. Every event of the hub takes a BasicDelegate; the one-argument types are there for
    // value-carrying events.
    using BasicDelegate = Engine::Delegate<>;
    using IntDelegate = Engine::Delegate<int>;
    using StringDelegate = Engine::Delegate<std::string>;
    using BoolDelegate = Engine::Delegate<bool>;
    using FloatDelegate = Engine::Delegate<float>;
    using LongDelegate = Engine::Delegate<std::int64_t>;

    GameplayEvents() = delete;

    static inline Engine::Event<> DummyEvent;
    // The view has been turned onto the current stage's target angle.
    static inline Engine::Event<> CameraAligned;
    // The player character has reached the last point of its route.
    static inline Engine::Event<> RoutingFinished;
    // A level's generation has been requested and its number recorded (its chunks may still be loading).
    static inline Engine::Event<> LevelLoaded;
    // The last route of the level has been walked.
    static inline Engine::Event<> LevelComplete;
    static inline Engine::Event<> GameOver;
    static inline Engine::Event<> RestartedGame;
    // Play of the loaded level starts, just before the player character drops in.
    static inline Engine::Event<> GameStarted;

    static void SendDummyEvent() { DummyEvent.Raise(); }
    static void SendCameraAligned() { CameraAligned.Raise(); }
    static void SendRoutingFinishedEvent() { RoutingFinished.Raise(); }
    static void SendLevelLoaded() { LevelLoaded.Raise(); }
    static void SendLevelCompleteEvent() { LevelComplete.Raise(); }
    static void SendGameOverEvent() { GameOver.Raise(); }
    static void SendRestartGameEvent() { RestartedGame.Raise(); }
    static void SendGameStartedEvent() { GameStarted.Raise(); }

    // Empties all eight lists so that one game's subscriptions cannot leak into the next in one process
    // (Engine::StaticResets::ResetAll calls it). The game itself never does; receivers remove their own
    // subscriptions.
    static void ResetAllForTests() {
        DummyEvent.Clear();
        CameraAligned.Clear();
        RoutingFinished.Clear();
        LevelLoaded.Clear();
        LevelComplete.Clear();
        GameOver.Clear();
        RestartedGame.Clear();
        GameStarted.Clear();
    }

private:
    // The lists above are made as the program starts; so is their reset's registration.
    [[maybe_unused]] static inline const bool s_resetRegistered =
        (Engine::StaticResets::Register(&GameplayEvents::ResetAllForTests), true);
};
