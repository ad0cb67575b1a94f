/*
 * Runs coroutine routines step by step: a wait only records in the shared task what the routine
 * waits for, and the frame phases later read that record to decide whether to resume it. Start
 * runs the first step, Resume carries on through nested frames until one reaches a wait, and
 * Finish destroys the frames once no step is executing. Ended tasks are only marked at first and
 * stay listed until no step runs, so a routine may start or stop others during a phase. BeginFrame
 * must set frame and time before the phases, since waits are measured against them.
 */
#include "engine/routine/Routine.h"

#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

// Finish takes top out of the task before destroying it, so no frame is destroyed a second time
// here.
RoutineTask::~RoutineTask() {
    if (top)
        top.destroy();
}

namespace {
// Runs while the routine is still executing, just before it suspends, so the record is complete by
// the time the scheduler looks at the task again.
Routine::promise_type::WaitAwaiter BeginWait(RoutineTask* task, WaitKind kind) {
    if (!task || !task->scheduler)
        throw std::logic_error("a routine waited without being started by StartRoutine");
    task->wait = kind;
    task->waitFrame = task->scheduler->Frame();
    task->waitSerial = task->scheduler->NextSerial();
    task->waitStart = task->scheduler->Time();
    return {task};
}
} // namespace

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    return BeginWait(task, WaitKind::NextFrame);
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(EndOfFrame) {
    return BeginWait(task, WaitKind::EndOfFrame);
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(Seconds s) {
    // BeginWait comes first because it rejects a null task before the next line writes through it.
    auto w = BeginWait(task, WaitKind::Seconds);
    task->waitSeconds = s.seconds;
    return w;
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(Until u) {
    // Tested before BeginWait, so a rejected condition leaves no half-recorded wait in the task.
    if (!u.condition)
        throw std::invalid_argument("Until needs a condition");
    auto w = BeginWait(task, WaitKind::Until);
    task->condition = std::move(u.condition);
    return w;
}

Routine::promise_type::NestedAwaiter Routine::promise_type::await_transform(Routine& child) {
    if (!task || !task->scheduler)
        throw std::logic_error("a routine awaited another without being started by StartRoutine");
    return NestedAwaiter{child, task};
}

void Routine::promise_type::NestedAwaiter::await_suspend(Coro::coroutine_handle<promise_type> parent) {
    // The caller stays suspended; the scheduler goes on with the child at once (see Resume).
    auto& childPromise = child.m_handle.promise();
    // The child shares the caller's task, so its waits are recorded where the scheduler looks; its
    // final suspend uses continuation to make the caller current again.
    childPromise.task = task;
    childPromise.continuation = parent;
    task->current = child.m_handle;
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.m_handle)
        throw std::invalid_argument("StartRoutine: the routine is empty");
    auto task = std::make_shared<RoutineTask>();
    task->scheduler = this;
    task->owner = owner;
    // Ownership of the frame moves to the task; the emptied Routine argument then has nothing to
    // destroy.
    task->top = std::exchange(routine.m_handle, {});
    task->current = task->top;
    // The task keeps an untyped handle, so the typed one is rebuilt to reach the promise. This
    // must precede Resume, as the first co_await reads promise.task.
    Coro::coroutine_handle<Routine::promise_type>::from_address(task->top.address()).promise().task =
        task.get();
    // Listed before its first step, so that StopAllOf or StopAll called from within that step
    // finds it.
    m_tasks.push_back(task);
    RoutineHandle handle(task);
    Resume(task);
    return handle;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineTask>& task) {
    if (task->Done() || task->running)
        return;
    // Cleared before the step, because the step itself records the next wait.
    task->wait = WaitKind::None;
    task->condition = nullptr;
    task->running = true;
    ++m_depth;
    // A step ends at a wait, at the end of the routine, or where control moves to a nested routine or
    // back to its caller (the current frame changed): then the new current frame goes on at once.
    for (;;) {
        // Example: A awaits B, so current changes from A to B and the loop resumes B. When B
        // waits, current still equals step and the loop ends. When B later completes, current is A
        // again and A continues in the same call.
        Coro::coroutine_handle<> step = task->current;
        step.resume();
        if (task->Done() || task->error || !task->current || task->current == step)
            break;
    }
    --m_depth;
    task->running = false;
    // Must follow the reset of running, since Finish leaves the frames alone while a step is
    // executing.
    if (task->finished || task->stopped)
        Finish(*task);
    if (task->error) {
        auto error = std::exchange(task->error, nullptr);
        std::rethrow_exception(error);
    }
}

// Can run twice for one task: a routine that stops itself gets only its owner and condition
// cleared, then Resume calls again to destroy the frames.
void RoutineScheduler::Finish(RoutineTask& task) {
    task.owner = nullptr;
    task.condition = nullptr;
    if (!task.running && task.top) {
        // Destroying the outermost frame destroys nested routines held in it.
        auto top = std::exchange(task.top, {});
        task.current = {};
        top.destroy();
    }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    auto task = handle.Task();
    if (!task || task->Done())
        return;
    task->stopped = true;
    Finish(*task); // a routine stopping itself is destroyed when its current step returns
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    if (!owner)
        return;
    // Indexing and a copied pointer tolerate a list that grows while destructors of a routine's
    // locals run.
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        auto task = m_tasks[i];
        if (task->owner == owner && !task->Done()) {
            task->stopped = true;
            Finish(*task);
        }
    }
}

void RoutineScheduler::StopAll() {
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        auto task = m_tasks[i];
        if (!task->Done()) {
            task->stopped = true;
            Finish(*task);
        }
    }
    // Within a step the entries stay, as a phase may be walking them by index; Compact drops them
    // later.
    if (m_depth == 0)
        m_tasks.clear();
}

void RoutineScheduler::ResumeFramePhase() {
    // Only routines that exist now take part; ones started during this phase wait for a later frame.
    const size_t count = m_tasks.size();
    for (size_t i = 0; i < count && i < m_tasks.size(); ++i) {
        auto task = m_tasks[i];
        // A wait begun in frame 10 is skipped throughout frame 10 and first considered in frame
        // 11.
        if (task->Done() || task->running || task->waitFrame >= m_frame)
            continue;
        bool ready = false;
        switch (task->wait) {
        case WaitKind::NextFrame:
            ready = true;
            break;
        case WaitKind::Seconds:
            // A small tolerance so that 90 frames of 1/60 s make 1.5 s despite rounding.
            ready = (m_time - task->waitStart) >= task->waitSeconds - 1e-6;
            break;
        case WaitKind::Until:
            ready = task->condition && task->condition();
            break;
        default:
            break;
        }
        if (ready && !task->Done())
            Resume(task);
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFramePhase() {
    // Marks the cutoff: if earlier waits hold serials 5 and 6, this takes 7, and a wait begun
    // during the phase gets 8 or more and is left for the next one.
    const long long phaseSerial = NextSerial();
    const size_t count = m_tasks.size();
    for (size_t i = 0; i < count && i < m_tasks.size(); ++i) {
        auto task = m_tasks[i];
        if (task->Done() || task->running || task->wait != WaitKind::EndOfFrame ||
            task->waitSerial > phaseSerial)
            continue;
        Resume(task);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    if (m_depth != 0)
        return;
    std::erase_if(m_tasks, [](const std::shared_ptr<RoutineTask>& t) { return t->Done(); });
}

} // namespace Engine
