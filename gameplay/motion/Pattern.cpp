/*
 * Runs the movement steps of one object as an endless chain. PlayNext checks the steps, then moves
 * m_current on with Advance and tries Play until a step starts or the sequence has to give up. A
 * started step later calls back with its overrun, which becomes m_timeOffset and leads to PlayNext
 * again. m_timeOffset is therefore both the editor's start offset and the running carry.
 */
#include "gameplay/motion/Pattern.h"

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "gameplay/motion/PatternMovement.h"

#include <cmath>

namespace GVGameplay {

void Pattern::OnCreate() {
    // The list is filled only here, so a step added to the object later is not part of the
    // sequence.
    m_movements.clear();
    for (PatternMovement* m : Owner().GetComponents<PatternMovement>())
        m_movements.emplace_back(m);
}

void Pattern::OnStart() {
    if (m_playOnStart)
        PlayNext();
}

void Pattern::StopPattern() {
    // m_current is -1 until the first step has been selected.
    if (m_current < 0 || m_current >= static_cast<int>(m_movements.size()))
        return;
    if (PatternMovement* s = m_movements[m_current].Get())
        s->Stop(false);
}

void Pattern::Advance() {
    const int count = static_cast<int>(m_movements.size());
    // With three steps, ping-pong selects 0, 1, 2, 2, 1, 0, 0, 1: at either end the same step
    // plays once in each direction.
    m_current += m_backWards ? -1 : 1;
    if (m_backWards && m_current < 0) {
        m_current = 0;
        m_backWards = false;
    } else if (!m_backWards && m_current >= count) {
        if (m_pingpong) {
            m_backWards = true;
            m_current = count - 1;
        } else {
            m_current = 0;
        }
    }
}

void Pattern::PlayNext() {
    // Steps used up by the carried time are skipped in a loop rather than by recursion, so a long
    // carried time cannot exhaust the stack.
    if (m_movements.empty()) {
        Engine::Log::Error("Pattern has no movement steps to play", Owner().Name());
        return;
    }
    bool anyLength = false;
    for (auto& m : m_movements) {
        // Play dereferences the selected step without a check, so every step must be alive before
        // the loop starts.
        if (!m) {
            Engine::Log::Error("Pattern movement step is destroyed", Owner().Name());
            return;
        }
        anyLength = anyLength || m->Duration() > 0;
    }
    // Play passes over steps without length, so with no longer one among them the loop below would
    // never end.
    if (!anyLength) {
        Engine::Log::Error("Pattern steps all have zero duration; the pattern stops", Owner().Name());
        return;
    }
    do
        Advance();
    while (!Play());
}

bool Pattern::Play() {
    PatternMovement& s = *m_movements[m_current];
    const float d = s.Duration();
    const float o = m_timeOffset;
    if (!std::isfinite(o)) {
        Engine::Log::Error("Pattern carried time is not finite; the pattern stops", Owner().Name());
        return true;
    }
    if (!(d > 0))
        return false; // a step without length takes no time, whatever the carried time is
    if (o < 0) {
        // A step too small to change the float would be tried forever; see the same test below.
        if (o + d == o) {
            Engine::Log::Error("Pattern start offset is too large to use up; the pattern stops",
                               Owner().Name());
            return true;
        }
        // Running forwards, the same step is selected again with the raised offset.
        m_timeOffset = o + d;
        m_current -= 1;
        return false;
    }
    // With steps of length 1 and 0.5 and a carry of 1.2, the first is used up, leaving 0.2, and
    // the second starts 0.2 in.
    if (o >= d) {
        // Floats near 1e9 lie 64 apart, so taking 1 off changes nothing and PlayNext would loop
        // without end.
        if (o - d == o) {
            Engine::Log::Error("Pattern carried time is too large to use up; the pattern stops",
                               Owner().Name());
            return true;
        }
        m_timeOffset = o - d; // the step is skipped: the carried time uses it up
        return false;
    }
    // The step keeps the callback and may outlive this component, so it captures a Ref to test
    // rather than a bare this.
    Engine::Ref<Pattern> self(this);
    if (m_backWards) {
        s.PlayBackwards(
            [self](float overrun) {
                if (Pattern* p = self.Get())
                    p->OnMovementFinishedBackwards(overrun);
            },
            o, m_speedMultiplier);
    } else {
        s.Play(
            [self](float overrun) {
                if (Pattern* p = self.Get())
                    p->OnMovementFinished(overrun);
            },
            o, m_speedMultiplier);
    }
    return true;
}

void Pattern::OnMovementFinished(float overrun) {
    m_timeOffset = overrun;
    PlayNext();
}

void Pattern::OnMovementFinishedBackwards(float overrun) {
    m_timeOffset = overrun;
    PlayNext();
}

void Pattern::Describe(Engine::Fields<Pattern>& f) {
    f.Field("m_speedMultiplier", &Pattern::m_speedMultiplier)
        .Field("m_timeOffset", &Pattern::m_timeOffset)
        .Field("m_pingpong", &Pattern::m_pingpong)
        .Field("m_playOnStart", &Pattern::m_playOnStart)
        .Method("PlayPattern", &Pattern::PlayPattern)
        .Method("StopPattern", &Pattern::StopPattern);
}

} // namespace GVGameplay
