// The player character: walks a route point to point at a constant speed and plays its animator
// states. The walk moves only the character's world position; a break point's segment is jumped.
//
// Per walk: Idle -> Walking (NavigatePath) -> Arrived ("PlayerPulse", RoutingFinished) -> Idle.
#pragma once

#include "engine/math/Vec3.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <string_view>

namespace Engine {
class Animator;
template <class T> class Fields;
} // namespace Engine

class PathRoute;

class Navigator : public Engine::Component {
public:
    static constexpr std::string_view BOUNCE_ANIM = "PlayerBounce";
    static constexpr std::string_view PULSE_ANIM = "PlayerPulse";
    static constexpr std::string_view HAPPY_ANIM = "PlayerHappy";

    float m_speed = 0.0005f; // world units per second; the character template sets the real value
    Engine::Ref<Engine::Animator> m_animator;
    Engine::Ref<PathRoute> m_currentRoute;

    // Stores the route and starts the walk; its first step runs inside this call, so a route of 0 or 1
    // points announces RoutingFinished before the call returns. Throws std::invalid_argument for a
    // route that is none, or when m_speed is not a positive number.
    void NavigatePath(PathRoute* route);
    void PlayBounceAnim();

    void GameplayEvents_LevelComplete();

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<Navigator>& f);

private:
    Engine::Routine Navigate(Engine::Ref<PathRoute> route);
    void Play(std::string_view state);
    bool m_subscribed = false;
};
