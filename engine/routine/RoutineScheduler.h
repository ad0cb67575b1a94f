// Runs the routines of one world: starts them, resumes them in the frame's routine and end-of-frame
// phases, and ends them when their component goes away. See Routine.h for the rules.
#pragma once

#include "engine/routine/Routine.h"

#include <memory>
#include <vector>

namespace Engine {

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Starts a routine owned by `owner` (may be null for engine-internal routines): runs its first step
    // now. Throws std::invalid_argument for an empty Routine.
    RoutineHandle Start(Component* owner, Routine routine);
    // Ends the routine; never resumes it again. Harmless on a finished or empty handle.
    void Stop(const RoutineHandle& handle);
    // Ends every routine started by `owner`.
    void StopAllOf(const Component* owner);
    void StopAll();

    // Frame phases. `frame` is the frame number, `time` the scaled game time at this frame.
    void BeginFrame(long long frame, double time) {
        m_frame = frame;
        m_time = time;
    }
    void ResumeFramePhase();
    void ResumeEndOfFramePhase();

    long long Frame() const { return m_frame; }
    double Time() const { return m_time; }
    long long NextSerial() { return ++m_serial; }

private:
    void Resume(const std::shared_ptr<RoutineTask>& task);
    void Finish(RoutineTask& task);
    void Compact();

    std::vector<std::shared_ptr<RoutineTask>> m_tasks;
    long long m_frame = 0;
    double m_time = 0;
    long long m_serial = 0;
    int m_depth = 0; // nesting of resumes; compaction waits until it is 0
};

} // namespace Engine
