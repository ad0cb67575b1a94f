// Frame-stepped routines as C++20 coroutines.
//
// A routine is a function returning Routine that waits with co_await:
//
//     Engine::Routine Blink(Light* light) {
//         for (;;) {
//             light->Toggle();
//             co_await Engine::Seconds{0.5};
//         }
//     }
//     handle = component->StartRoutine(Blink(light));
//
// Rules:
// 1. Starting a routine runs its first step at once, inside the start call, up to its first wait.
// 2. NextFrame resumes in the next frame's routine phase (after that frame's updates).
//    Seconds{s} resumes in the routine phase of the first later frame at which s seconds of scaled game
//    time have passed since the wait began (a time scale of 0 stops it). Until{pred} checks pred once per
//    routine phase, from the frame after the wait began. EndOfFrame resumes at the end of the current
//    frame (after drawing), or of the next frame when the wait began after this frame's end phase.
// 3. co_await on another Routine runs it as a nested step sequence: its first step at once, the caller
//    resumes when it completes.
// 4. A routine belongs to the component that started it and ends (its frames are destroyed) when that
//    component's object is deactivated or destroyed, or when it is stopped through its handle. A stopped
//    routine never resumes; stopping a finished routine is harmless.
// 5. An exception escaping a routine step is passed on to whoever resumed it (the start call or the
//    frame), after the routine has been ended.
#pragma once

// libc++ before 14 (emscripten's) has the coroutine library only under std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace Engine::Coro {
using std::coroutine_handle;
using std::suspend_always;
} // namespace Engine::Coro
#else
#include <experimental/coroutine>
namespace Engine::Coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
} // namespace Engine::Coro
#endif
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace Engine {

class Component;
class RoutineScheduler;

struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
    double seconds = 0;
};
struct Until {
    std::function<bool()> condition;
};

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, Until };

// The shared state of one started routine: what it waits for and which coroutine frame resumes.
struct RoutineTask {
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;       // the component that started it; cleared when it ends
    Coro::coroutine_handle<> top;     // the outermost frame, owned by the task
    Coro::coroutine_handle<> current; // the innermost frame, resumed by the scheduler
    WaitKind wait = WaitKind::None;
    long long waitFrame = 0;  // frame in which the current wait began
    long long waitSerial = 0; // scheduler serial when the wait began (end-of-frame ordering)
    double waitStart = 0;     // scaled game time when a Seconds wait began
    double waitSeconds = 0;
    std::function<bool()> condition;
    bool running = false; // inside a resume right now
    bool finished = false;
    bool stopped = false;
    std::exception_ptr error;

    ~RoutineTask();
    bool Done() const { return finished || stopped; }
};

class Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr; // set when the routine is started or awaited
        Coro::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(Coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        Coro::suspend_always initial_suspend() noexcept { return {}; }
        // Control moves between nested routines through the task's current frame: the scheduler resumes
        // whatever frame is current until one stops at a wait. (Handing the next frame back from
        // await_suspend would need tail calls, which WebAssembly engines do not all have.)
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(Coro::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                // A nested routine hands control back to its caller, unless it failed: then the whole
                // routine ends and the error travels to whoever resumed it.
                if (!p.task)
                    return;
                if (p.continuation && !p.task->error)
                    p.task->current = p.continuation;
                else
                    p.task->finished = true;
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {
            if (task && !task->error)
                task->error = std::current_exception();
            if (task)
                task->finished = true;
        }

        // The waits. Each records itself in the task and suspends; the scheduler resumes.
        struct WaitAwaiter {
            RoutineTask* task;
            bool await_ready() const noexcept { return false; }
            void await_suspend(Coro::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        WaitAwaiter await_transform(NextFrame);
        WaitAwaiter await_transform(EndOfFrame);
        WaitAwaiter await_transform(Seconds s);
        WaitAwaiter await_transform(Until u);

        struct NestedAwaiter {
            Routine& child;
            RoutineTask* task;
            bool await_ready() const noexcept { return !child.m_handle || child.m_handle.done(); }
            void await_suspend(Coro::coroutine_handle<promise_type> parent);
            void await_resume() const noexcept {}
        };
        NestedAwaiter await_transform(Routine& child);
        NestedAwaiter await_transform(Routine&& child) { return await_transform(child); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Release();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Release(); }

    bool Valid() const { return static_cast<bool>(m_handle); }

private:
    friend class RoutineScheduler;
    explicit Routine(Coro::coroutine_handle<promise_type> h) : m_handle(h) {}
    void Release() {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
    }
    Coro::coroutine_handle<promise_type> m_handle;
};

// What StartRoutine returns: stops the routine, tells whether it still runs. Copies share the routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> task) : m_task(std::move(task)) {}
    bool IsRunning() const {
        auto t = m_task.lock();
        return t && !t->Done();
    }
    explicit operator bool() const { return IsRunning(); }
    std::shared_ptr<RoutineTask> Task() const { return m_task.lock(); }
    friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
        return !a.m_task.owner_before(b.m_task) && !b.m_task.owner_before(a.m_task);
    }

private:
    std::weak_ptr<RoutineTask> m_task;
};

} // namespace Engine
