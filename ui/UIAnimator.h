// The screen animation driver: plays named states of the animator next to it and reports, exactly once,
// when the state it was asked to play has finished.
//
//     screen->m_uiAnimator->PlayAnimation("start_screen_out", [this] { OutAnimFinished(); }, 0, false);
//
// The life of one request:
//   requested  the state is incoming and its callback pending; the animator is told to play it.
//   active     a later frame's update sees the animator report the state as current.
//   finished   a later frame's update sees the state gone, at normalised time 1 or beyond, or playing a
//              zero-length clip: the callback is called (once) and cleared.
// A new request replaces the incoming state and the pending callback at any point; the replaced
// callback is never called. When the animator moves on by itself to another listed state (an idle state
// after an exit), that state becomes active without a callback.
//
// Requests that cannot play (animator off, object inactive, a name the driver does not list, already
// playing with the check on) are dropped silently, and their callbacks never come. All state queries
// concern the animator's layer 0.
#pragma once

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Animator;
template <class T> class Fields;
} // namespace Engine

namespace GVCore::UI {

class UIAnimator : public Engine::Component {
public:
    using Callback = std::function<void()>;

    // One animation state the driver knows by name.
    struct UIAnimState {
        std::string animationName;
        // While active, the animated position is added to the position held when it was requested.
        bool isPositionRelative = false;
        // While active, the object is blended from the position held when it was requested to the
        // animated one as the state plays.
        bool overrideFirstPosition = false;
        // The animator's hash of animationName: -1 until first needed, then cached.
        int animationNameHash = -1;

        int GetAnimNameHash();
        // Renames the state and forgets the cached hash.
        void SetAnimationName(std::string name);

        static void Describe(Engine::Fields<UIAnimState>& f);
    };

    // Editor fields.
    std::vector<UIAnimState> m_animStates;
    Engine::Ref<Engine::Animator> m_animator; // unset: the animator of the same object, taken at creation
    bool m_useFirstFrameHack = false;         // advance the animator by 0.02 s on the first frame
    bool m_continueAnimationOnEnable = true;  // on switch-on, resume the active state where it was
    bool m_turnOnAnimatorOnEnable = true;     // on switch-on, switch the animator on (false: off)

    // Run-time state.
    Engine::Vec3 m_startPosition;
    bool m_animStarted = false;
    Callback m_animFinishedCallback;
    std::optional<UIAnimState> m_activeUIAnimState;
    std::optional<UIAnimState> m_incomingUIAnimState;
    bool m_activeAnimHasFinished = true;
    float m_currentClipTime = 0;
    bool m_isOverrideFirstPosition = false;
    bool m_isRelativePosition = false;

    // Seconds the first-frame advance moves the animator on.
    static constexpr float FIRST_FRAME_STEP = 0.02f;

    // Requests the listed state `animationName` from normalised time `startTime`; `onFinished` (may be
    // empty) is called once when it has finished. Dropped silently when the animator is off, when
    // `checkIsPlayingFirst` is set and the animator already plays that state, when the object is not
    // active in the hierarchy, or when no listed state has that name.
    void PlayAnimation(std::string_view animationName, Callback onFinished, float startTime = 0,
                       bool checkIsPlayingFirst = false);

    bool HasAnimationStateWithName(std::string_view stateName) const;
    // Appends a state of that name (flags off) unless one of that name is listed already.
    void AddState(std::string_view name);
    // Renames the state at `index` (std::out_of_range when there is none).
    void ChangeAnimaState(int index, std::string_view animationName);
    std::vector<UIAnimState>& GetAnimationList() { return m_animStates; }
    // The active state's name, or "" when none is active.
    std::string GetCurrentAnim() const;

    void SetAnimator(Engine::Animator* animator);
    Engine::Animator* GetAnimator() const;
    void SetAnimatorSpeed(float speed);
    // Switches the animator off.
    void StopAnimator();
    // Calls and clears the pending callback, if any (for animation events placed on clips).
    void AnimationFinished();

    // The first listed state with that exact name / cached hash, or null.
    UIAnimState* GetAnimStateFromAnimationName(std::string_view name);
    UIAnimState* GetAnimStateFromAnimationNameHash(int hash);

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

    static void Describe(Engine::Fields<UIAnimator>& f);

private:
    // Request of a state (null: the callback is called at once).
    void RequestState(UIAnimState* state, Callback onFinished, float startTime);
    void MakeActive(const UIAnimState& state);
    // Logs the missing animator once per call site; true when it is there.
    bool CheckAnimator(std::string_view operation) const;
};

} // namespace GVCore::UI
