/*
 * Exercises delegates and the event that holds them. Receivers append their names to one shared
 * log, so comparing that log after a raise shows which handlers ran, how often and in what order.
 * The fixture supplies three receivers and an event, and its helper clears the log, raises and
 * compares. Some receivers carry an action that changes the subscriptions in mid-raise. The last
 * test leaves the log aside and counts subscriptions made from several threads.
 */
#include "engine/events/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Engine::Delegate;
using Engine::Event;

// A receiver that writes its name into a shared log each time one of its handlers runs; an optional
// action lets a handler change subscriptions while a raise is in progress.
struct Receiver {
    // The log is kept by reference, so it must outlive the receiver; sharing one log is what makes
    // the order between receivers visible.
    Receiver(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    // The name is logged before the action runs, so the entry is there whatever the action does to
    // the subscriptions.
    void Handle() {
        m_log.push_back(m_name);
        // Calling an empty std::function throws std::bad_function_call, and receivers have no
        // action by default.
        if (m_action) {
            m_action();
        }
    }
    void Other() { m_log.push_back(m_name + ".Other"); }
    void Peek() const { m_log.push_back(m_name + ".Peek"); }

    std::string m_name;
    std::vector<std::string>& m_log;
    std::function<void()> m_action;
};

// Inherited is declared here, so &Derived::Inherited has the type void (Base::*)() even though it
// is spelled through Derived.
struct Base {
    virtual ~Base() = default;
    void Inherited() { ++m_calls; }
    int m_calls = 0;
};
struct Derived : Base {};

// Outlives every single test, so a test that checks it zeroes it first. It is a plain int and must
// not be raised from several threads.
int s_freeCalls = 0;
void FreeHandler() {
    ++s_freeCalls;
}
void OtherFreeHandler() {}

class EventTest : public ::testing::Test {
protected:
    // Declared ahead of the receivers, which bind a reference to it in their initializers.
    std::vector<std::string> m_log;
    Receiver m_a{"a", m_log};
    Receiver m_b{"b", m_log};
    Receiver m_c{"c", m_log};
    Event<> m_event;

    void RaiseAndExpect(const std::vector<std::string>& expected) {
        // Clearing first means each call compares only the entries of its own raise.
        m_log.clear();
        m_event.Raise();
        EXPECT_EQ(m_log, expected);
    }
};

TEST(DelegateTest, EqualityIsSameObjectAndSameMethod) {
    std::vector<std::string> log;
    Receiver a{"a", log};
    // Same name and same log as a: only the address differs, so a comparison by content would
    // wrongly match.
    Receiver twin{"a", log};

    EXPECT_EQ(Delegate<>(&a, &Receiver::Handle), Delegate<>::Bind(&a, &Receiver::Handle));
    EXPECT_NE(Delegate<>(&a, &Receiver::Handle), Delegate<>(&twin, &Receiver::Handle));
    EXPECT_NE(Delegate<>(&a, &Receiver::Handle), Delegate<>(&a, &Receiver::Other));
    EXPECT_NE(Delegate<>(&a, &Receiver::Handle), Delegate<>(&FreeHandler));
    EXPECT_NE(Delegate<>(&a, &Receiver::Handle), Delegate<>());
    EXPECT_EQ(Delegate<>(&FreeHandler), Delegate<>::Bind(&FreeHandler));
    EXPECT_NE(Delegate<>(&FreeHandler), Delegate<>(&OtherFreeHandler));
    EXPECT_EQ(Delegate<>(), Delegate<>());

    // A base-class handler bound through the derived receiver names the same subscription as one bound
    // through the base pointer.
    Derived derived;
    Base* asBase = &derived;
    EXPECT_EQ(Delegate<>(&derived, &Derived::Inherited), Delegate<>(asBase, &Base::Inherited));
}

TEST(DelegateTest, InvokesTheBoundTargetWithItsArguments) {
    std::vector<std::string> log;
    // Through a const object only a const method such as Peek can be bound.
    const Receiver constReceiver{"k", log};
    Delegate<>(&constReceiver, &Receiver::Peek)();
    EXPECT_EQ(log, std::vector<std::string>{"k.Peek"});

    Derived derived;
    Delegate<>(&derived, &Derived::Inherited)();
    EXPECT_EQ(derived.m_calls, 1);

    s_freeCalls = 0;
    const Delegate<> free(&FreeHandler);
    free();
    EXPECT_EQ(s_freeCalls, 1);

    struct Sink {
        void Take(int number, const std::string& text) { m_seen = text + std::to_string(number); }
        std::string m_seen;
    } sink;
    Event<int, const std::string&> event;
    event.Subscribe(&sink, &Sink::Take);
    // The literal becomes a temporary string that lives until Raise returns, which is long enough
    // for the reference parameter. Take then joins "level " and 7.
    event.Raise(7, "level ");
    EXPECT_EQ(sink.m_seen, "level 7");
}

TEST(DelegateTest, EmptyAndNullTargetsFailClearly) {
    // std::invalid_argument derives from std::logic_error, so this check would accept either; the
    // checks below insist on the narrower type.
    EXPECT_THROW(Delegate<>()(), std::logic_error);
    Receiver* none = nullptr;
    EXPECT_THROW(Delegate<>(none, &Receiver::Handle), std::invalid_argument);
    // The cast gives the null a function pointer type, which selects the free function form.
    EXPECT_THROW(Delegate<>(static_cast<void (*)()>(nullptr)), std::invalid_argument);
    Event<> event;
    EXPECT_THROW(event.Subscribe(Delegate<>()), std::invalid_argument);
    EXPECT_EQ(event.Count(), 0u);
}

TEST_F(EventTest, EmptyRaiseAndAbsentUnsubscribeDoNothing) {
    RaiseAndExpect({});
    m_event.Unsubscribe(&m_a, &Receiver::Handle);
    EXPECT_EQ(m_event.Count(), 0u);

    m_event.Subscribe(&m_a, &Receiver::Handle);
    // Two near misses: the right method on another object, then the right object with another
    // method. Neither may remove the subscription of a.
    m_event.Unsubscribe(&m_b, &Receiver::Handle);
    m_event.Unsubscribe(&m_a, &Receiver::Other);
    RaiseAndExpect({"a"});
}

TEST_F(EventTest, HandlersRunInSubscriptionOrder) {
    // Subscribed out of alphabetical and declaration order, so neither can pass for subscription
    // order.
    m_event.Subscribe(&m_b, &Receiver::Handle);
    m_event.Subscribe(&m_a, &Receiver::Handle);
    m_event.Subscribe(&m_c, &Receiver::Handle);
    RaiseAndExpect({"b", "a", "c"});
}

TEST_F(EventTest, DuplicateIsCalledTwiceAndUnsubscribeRemovesTheLastOne) {
    m_event.Subscribe(&m_a, &Receiver::Handle);
    m_event.Subscribe(&m_b, &Receiver::Handle);
    m_event.Subscribe(&m_a, &Receiver::Handle);
    RaiseAndExpect({"a", "b", "a"});

    // Removing the last occurrence keeps the first one ahead of b.
    m_event.Unsubscribe(Delegate<>(&m_a, &Receiver::Handle));
    RaiseAndExpect({"a", "b"});
    // One entry for a is left, now at the front; removing it turns a, b into b.
    m_event.Unsubscribe(&m_a, &Receiver::Handle);
    RaiseAndExpect({"b"});
    m_event.Unsubscribe(&m_b, &Receiver::Handle);
    EXPECT_EQ(m_event.Count(), 0u);
    RaiseAndExpect({});
}

TEST_F(EventTest, SameClassDifferentObjectsAreSeparateSubscribers) {
    m_event.Subscribe(&m_a, &Receiver::Handle);
    m_event.Subscribe(&m_b, &Receiver::Handle);
    m_event.Unsubscribe(&m_a, &Receiver::Handle);
    RaiseAndExpect({"b"});
}

TEST_F(EventTest, UnsubscribingALaterReceiverDuringARaiseTakesEffectNextRaise) {
    // On the second raise this runs again, when b is already gone, and so does nothing.
    m_a.m_action = [this] { m_event.Unsubscribe(&m_b, &Receiver::Handle); };
    m_event.Subscribe(&m_a, &Receiver::Handle);
    m_event.Subscribe(&m_b, &Receiver::Handle);
    RaiseAndExpect({"a", "b"});
    // The list had already shrunk to one entry although b was still called in that raise.
    EXPECT_EQ(m_event.Count(), 1u);
    RaiseAndExpect({"a"});
}

TEST_F(EventTest, SubscribingDuringARaiseTakesEffectNextRaise) {
    m_a.m_action = [this] {
        m_event.Subscribe(&m_c, &Receiver::Handle);
        // Dropping the action keeps the second raise from subscribing c once more.
        m_a.m_action = nullptr;
    };
    m_event.Subscribe(&m_a, &Receiver::Handle);
    RaiseAndExpect({"a"});
    RaiseAndExpect({"a", "c"});
}

TEST_F(EventTest, ClearingDuringARaiseFinishesTheRaise) {
    // b is still called in the raise that clears the list; the next raise finds nobody, so this
    // action does not run again.
    m_a.m_action = [this] { m_event.Clear(); };
    m_event.Subscribe(&m_a, &Receiver::Handle);
    m_event.Subscribe(&m_b, &Receiver::Handle);
    RaiseAndExpect({"a", "b"});
    RaiseAndExpect({});
}

// The list is swapped with compare-and-swap; concurrent changes must not lose one another.
TEST(EventConcurrencyTest, ConcurrentSubscriptionsAreAllKept) {
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 500;
    Event<> event;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&event] {
            for (int i = 0; i < PER_THREAD; ++i) {
                // All entries are identical, which works because duplicates are kept. The event is
                // never raised here, so the plain counter stays untouched.
                event.Subscribe(Delegate<>(&FreeHandler));
            }
        });
    }
    // Every thread is joined before the count is read; destroying a joinable std::thread would end
    // the program. A lost update would leave fewer than 4 * 500 = 2000 entries.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(event.Count(), static_cast<std::size_t>(THREADS * PER_THREAD));
}

} // namespace
