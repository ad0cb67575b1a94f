// Animation clips, state-machine controllers and the Animator component.
//
// A controller (data asset "AnimatorController") lists states; each state may play a clip (data asset
// "AnimationClip") at its own speed, loop, and name the state entered when it ends. An Animator plays
// one state at a time on its single layer (0). Each frame, in the animation phase, every enabled
// animator on an active object is evaluated:
//   1. a pending Play is applied (the state starts at the requested normalised time; no time passes in
//      this evaluation), or, before the first evaluation, the controller's default state starts;
//   2. otherwise time advances by dt × animator speed × state speed, and the clip's events whose time
//      was crossed fire in order (an event at the very start time fires on the first advance);
//   3. the pose is written (the clip's curves sampled at the state's time, held at the end when not
//      looping);
//   4. a state with m_next moves there once its normalised time reaches 1 (the new state's pose at 0 is
//      written over the old one's end pose).
// Normalised time is 0 at the start, 1 at the end and goes beyond 1 while the state holds or loops. A
// state without a clip lasts 1 second; a clip of length 0 reaches normalised time 1 on its first
// advance.
// Plays take effect at the animator's next evaluation: in this frame's animation phase when called
// before it, else in the next frame's.
#pragma once

#include "engine/assets/AssetDatabase.h"
#include "engine/math/Curve.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// One animated property: `m_path` is a child path below the animator's object ("" = the object itself,
// "A/B" = child A's child B); `m_property` is "localPosition.x|y|z", "localScale.x|y|z",
// "localEuler.x|y|z", "alpha" (the CanvasGroup on that object) or "active" (on when the value > 0.5).
struct AnimationCurveBinding {
    std::string m_path;
    std::string m_property;
    Curve m_curve;
    static void Describe(Fields<AnimationCurveBinding>& f);
};

// Calls the parameterless operation m_function on every component of the animator's object that has
// it (Component::Invoke).
struct AnimationEvent {
    float m_time = 0; // seconds into the clip
    std::string m_function;
    static void Describe(Fields<AnimationEvent>& f);
};

class AnimationClip : public Asset {
public:
    float m_length = 1; // seconds
    std::vector<AnimationCurveBinding> m_curves;
    std::vector<AnimationEvent> m_events;
    static void Describe(Fields<AnimationClip>& f);
};

struct AnimatorState {
    std::string m_name;
    std::shared_ptr<AnimationClip> m_clip; // may be null
    float m_speed = 1;
    bool m_loop = false;
    std::string m_next; // state entered when this one ends (normalised time reaches 1); empty: hold
    static void Describe(Fields<AnimatorState>& f);
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorState> m_states;
    std::string m_defaultState; // empty: the first state

    const AnimatorState* FindState(std::string_view name) const;
    const AnimatorState* FindState(int shortNameHash) const;
    const AnimatorState* DefaultState() const;
    static void Describe(Fields<AnimatorController>& f);
};

struct AnimatorStateInfo {
    int shortNameHash = 0;    // 0 before the first state started
    float normalizedTime = 0; // 0 at the start, 1 at the end, beyond while holding or looping
    float length = 0;         // seconds of one pass
    bool loop = false;
    bool IsName(std::string_view name) const;
};

struct AnimatorClipInfo {
    std::shared_ptr<AnimationClip> clip;
    float weight = 1;
};

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> m_controller; // data files: the asset path
    float m_speed = 1;

    // Stable 32-bit hash of a state's short name (FNV-1a), the one state infos report.
    static int StringToHash(std::string_view name);

    // Plays a state from a normalised time at the next evaluation. Layer 0 (or -1, "any") only; another
    // layer, a missing controller or a state the controller does not have logs an error naming the
    // state and the object, and nothing changes.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
    void Play(int stateHash, int layer, float normalizedTime);
    // Layer other than 0 throws std::out_of_range.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    // The clip of the current state (null when it has none), without building a list.
    const AnimationClip* CurrentClip(int layer) const;
    bool HasState(int layer, int stateHash) const;
    // The name of the current state ("" before the first).
    std::string CurrentStateName() const;

    void SetSpeed(float speed) { m_speed = speed; }
    float Speed() const { return m_speed; }
    void SetController(std::shared_ptr<AnimatorController> controller);
    const std::shared_ptr<AnimatorController>& Controller() const { return m_controller; }

    // Evaluates at once with a time step of dt (also when disabled), as the animation phase does.
    void Update(float dt);
    // True when a Play waits for the next evaluation.
    bool HasPendingPlay() const { return m_pending.has_value(); }

    void OnCreate() override;
    void OnEnable() override;
    static void Describe(Fields<Animator>& f);

private:
    struct Pending {
        int hash;
        float normalizedTime;
    };
    bool Enter(int hash, float normalizedTime);
    void Advance(float dt);
    void FireEvents(double from, double to, bool includeFrom);
    void WritePose();
    float StateLength() const;
    void WarnOnce(const std::string& key, const std::string& text);

    // The current state, looked up by hash in the controller (so edits of the list never dangle).
    const AnimatorState* CurrentState() const;
    bool m_hasState = false;
    int m_stateHash = 0;
    double m_time = 0; // seconds into the current state
    bool m_firstAdvance = false;
    std::optional<Pending> m_pending;
    std::set<std::string> m_warned;
};

// The per-world service that evaluates animators in the animation phase, in creation order.
class AnimatorSystem : public WorldService {
public:
    // Made by the world, like every service; it needs nothing of it.
    explicit AnimatorSystem(World& /*world*/) {}
    void Add(Animator* animator);
    void OnPhase(FramePhase phase, float deltaTime) override;
    void OnComponentDestroyed(Component* component) override;

private:
    std::vector<Ref<Animator>> m_animators;
};

} // namespace Engine
