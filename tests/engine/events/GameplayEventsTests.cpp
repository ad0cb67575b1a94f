/*
 * Checks a fixed set of static events, each paired with a function that raises it. A table of
 * these pairs lets one test send everything against every event, and a second test follows
 * receivers that subscribe for as long as they live. The events are shared by the whole process,
 * so the fixture resets them before and after each test.
 */
#include "base/GameplayEvents.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// The events and send functions are static members, so there is no need for an instance.
static_assert(!std::is_default_constructible_v<GameplayEvents>);

// The event is held by reference because the entry must reach the shared object itself. The name
// serves only failure messages.
struct HubEntry {
    const char* name;
    Engine::Event<>& event;
    void (*send)();
};

// The eight events with their raise operations, in declaration order.
const std::array<HubEntry, 8> HUB = {{
    {"DummyEvent", GameplayEvents::DummyEvent, &GameplayEvents::SendDummyEvent},
    {"CameraAligned", GameplayEvents::CameraAligned, &GameplayEvents::SendCameraAligned},
    {"RoutingFinished", GameplayEvents::RoutingFinished, &GameplayEvents::SendRoutingFinishedEvent},
    {"LevelLoaded", GameplayEvents::LevelLoaded, &GameplayEvents::SendLevelLoaded},
    {"LevelComplete", GameplayEvents::LevelComplete, &GameplayEvents::SendLevelCompleteEvent},
    {"GameOver", GameplayEvents::GameOver, &GameplayEvents::SendGameOverEvent},
    {"RestartedGame", GameplayEvents::RestartedGame, &GameplayEvents::SendRestartGameEvent},
    {"GameStarted", GameplayEvents::GameStarted, &GameplayEvents::SendGameStartedEvent},
}};

struct Counter {
    void OnEvent() { ++m_calls; }
    int m_calls = 0;
};

// Subscribes when created and unsubscribes when destroyed, the way the game's receivers do.
struct TutorialCube {
    explicit TutorialCube(std::vector<const TutorialCube*>& log) : m_log(log) {
        GameplayEvents::CameraAligned.Subscribe(this, &TutorialCube::GameplayEvents_CameraAligned);
    }
    // Must name the same object and method as the constructor did, since that pair identifies the
    // subscription.
    ~TutorialCube() {
        GameplayEvents::CameraAligned.Unsubscribe(this, &TutorialCube::GameplayEvents_CameraAligned);
    }
    // The subscription stores the address of this object, and a copy would not be subscribed.
    // Deleting the copy also suppresses moves, so the tests keep cubes behind unique_ptr.
    TutorialCube(const TutorialCube&) = delete;
    TutorialCube& operator=(const TutorialCube&) = delete;

    // Logs the address rather than a count, so a test can tell which cube was called and in what
    // order.
    void GameplayEvents_CameraAligned() { m_log.push_back(this); }
    std::vector<const TutorialCube*>& m_log;
};

class GameplayEventsTest : public ::testing::Test {
protected:
    void SetUp() override { GameplayEvents::ResetAllForTests(); }
    // Also drops subscribers that a test body left behind, such as a local counter that never
    // unsubscribes.
    void TearDown() override { GameplayEvents::ResetAllForTests(); }
};

TEST_F(GameplayEventsTest, EachSendRaisesOnlyItsOwnEvent) {
    for (const HubEntry& entry : HUB) {
        entry.send(); // nothing subscribed anywhere: no effect
    }
    for (const HubEntry& target : HUB) {
        SCOPED_TRACE(target.name);
        // The counter of the previous pass has been destroyed without unsubscribing; without this
        // reset the sends below would call through its dangling pointer.
        GameplayEvents::ResetAllForTests();
        Counter counter;
        target.event.Subscribe(&counter, &Counter::OnEvent);
        for (const HubEntry& entry : HUB) {
            entry.send();
        }
        // All eight functions were sent, so a count of 1 means that one reached this event and the
        // other seven did not.
        EXPECT_EQ(counter.m_calls, 1);
        for (const HubEntry& other : HUB) {
            EXPECT_EQ(other.event.Count(), &other.event == &target.event ? 1u : 0u) << other.name;
        }
    }
}

TEST_F(GameplayEventsTest, DestroyedReceiversAreNoLongerCalled) {
    // Declared before the cubes, which keep a reference to it.
    std::vector<const TutorialCube*> log;
    auto persistent = std::make_unique<TutorialCube>(log);
    std::vector<std::unique_ptr<TutorialCube>> chunk;
    chunk.push_back(std::make_unique<TutorialCube>(log));
    chunk.push_back(std::make_unique<TutorialCube>(log));

    GameplayEvents::SendCameraAligned();
    // The extra parentheses stop the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(log, (std::vector<const TutorialCube*>{persistent.get(), chunk[0].get(), chunk[1].get()}));

    chunk.clear(); // the chunk is unloaded
    log.clear();
    GameplayEvents::SendCameraAligned();
    EXPECT_EQ(log, std::vector<const TutorialCube*>{persistent.get()});
}

} // namespace
