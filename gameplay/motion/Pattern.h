// Chains the movement steps on its own object into an endless sequence.
//
// The steps play one at a time in their order on the object. When a step ends, the time by which it
// overran is carried into the next one, so the sequence keeps in step with the frame clock; a carried
// time longer than a whole step skips that step, and a negative start offset starts the first step
// part-way in. At the end of the list the sequence starts again from the first step, or, in ping-pong
// mode, plays the steps back in reverse order (each one backwards) and then forwards again.
//
// A sequence with no step, or whose steps all have zero duration, cannot play: PlayNext logs an error
// and plays nothing.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/scene/Component.h"

#include <vector>

namespace GVGameplay {

class PatternMovement;

class Pattern : public Engine::Component {
public:
    // Starts or advances the sequence (the same as PlayNext).
    void PlayPattern() { PlayNext(); }
    // Halts the current step where it is (rewound as by its Stop(false)); index, direction and carried
    // time stay, so PlayPattern goes on with the next step.
    void StopPattern();
    void PlayNext();

    int Current() const { return m_current; }
    bool BackWards() const { return m_backWards; }
    float TimeOffset() const { return m_timeOffset; }
    const std::vector<Engine::Ref<PatternMovement>>& Movements() const { return m_movements; }

    void OnCreate() override;
    void OnStart() override;

    static void Describe(Engine::Fields<Pattern>& f);

    // Editor data.
    float m_speedMultiplier = 1;
    float m_timeOffset = 0;
    bool m_pingpong = false;
    bool m_playOnStart = true;

private:
    void Advance();
    // Starts the current step, or uses it up with the carried time. True when a step was started (or
    // the sequence had to stop), false when the next one must be selected.
    bool Play();
    void OnMovementFinished(float overrun);
    void OnMovementFinishedBackwards(float overrun);

    std::vector<Engine::Ref<PatternMovement>> m_movements;
    int m_current = -1;
    bool m_backWards = false;
};

} // namespace GVGameplay
