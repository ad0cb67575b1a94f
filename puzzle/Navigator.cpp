#include "puzzle/Navigator.h"

#include "base/GameplayEvents.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Fields.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "puzzle/Feedback.h"
#include "puzzle/PathPoint.h"
#include "puzzle/PathRoute.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

void Navigator::Describe(Engine::Fields<Navigator>& f) {
    f.Field("m_speed", &Navigator::m_speed).Field("m_animator", &Navigator::m_animator);
    f.Method("PlayBounceAnim", &Navigator::PlayBounceAnim);
}

void Navigator::OnCreate() {
    GameplayEvents::LevelComplete.Subscribe(this, &Navigator::GameplayEvents_LevelComplete);
    m_subscribed = true;
}

void Navigator::OnDestroy() {
    if (m_subscribed)
        GameplayEvents::LevelComplete.Unsubscribe(this, &Navigator::GameplayEvents_LevelComplete);
    m_subscribed = false;
}

void Navigator::NavigatePath(PathRoute* route) {
    if (!route)
        throw std::invalid_argument("Navigator '" + Owner().Name() + "': NavigatePath was given no route");
    // Segment durations are length / speed: a speed that is zero, negative or not a number would make a
    // walk that never ends or that skips every segment.
    if (!(m_speed > 0) || !std::isfinite(m_speed))
        throw std::invalid_argument("Navigator '" + Owner().Name() +
                                    "': m_speed must be a positive number, got " + std::to_string(m_speed));
    m_currentRoute = route;
    StartRoutine(Navigate(m_currentRoute));
}

void Navigator::PlayBounceAnim() {
    Play(BOUNCE_ANIM);
}

void Navigator::GameplayEvents_LevelComplete() {
    Play(HAPPY_ANIM);
    Feedback::Give(Feedback::Cue::LEVEL_COMPLETE);
}

void Navigator::Play(std::string_view state) {
    Engine::Animator* animator = m_animator.Get();
    if (!animator) {
        Engine::Log::Error("Navigator has no animator to play " + std::string(state), Owner().Name());
        return;
    }
    animator->Play(state);
}

Engine::Routine Navigator::Navigate(Engine::Ref<PathRoute> route) {
    // The point list is taken once, when the walk starts.
    const std::vector<Engine::Ref<PathPoint>> path = route->Path();
    const size_t n = path.size();
    for (size_t point = 0; point + 1 < n; ++point) {
        const PathPoint& a = *path[point];
        const PathPoint& b = *path[point + 1];
        // Positions are sampled once per segment: a point moved meanwhile is not followed.
        const Engine::Vec3 from = a.Owner().Position();
        const Engine::Vec3 to = b.Owner().Position();
        if (!a.IsBreakPoint()) {
            const float duration = Engine::Vec3::Distance(from, to) / m_speed;
            float elapsed = 0;
            while (elapsed < duration) {
                elapsed += Engine::Time::DeltaTime();
                Owner().SetPosition(Engine::Vec3::Lerp(from, to, elapsed / duration));
                co_await Engine::NextFrame{};
            }
        }
        // Exactly onto B: the frame after the last step, or at once for a jump or a zero-length segment.
        Owner().SetPosition(to);
        // A soft step on every waypoint walked to (a hop lands too).
        if (from != to)
            Feedback::Give(Feedback::Cue::STEP);
    }
    Play(PULSE_ANIM);
    GameplayEvents::SendRoutingFinishedEvent();
}
