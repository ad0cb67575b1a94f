#include "ui/UIAnimator.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Fields.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

#include <stdexcept>
#include <utility>

namespace GVCore::UI {

// ---- UIAnimState ----

int UIAnimator::UIAnimState::GetAnimNameHash() {
    if (animationNameHash == -1)
        animationNameHash = Engine::Animator::StringToHash(animationName);
    return animationNameHash;
}

void UIAnimator::UIAnimState::SetAnimationName(std::string name) {
    animationName = std::move(name);
    animationNameHash = -1;
}

void UIAnimator::UIAnimState::Describe(Engine::Fields<UIAnimState>& f) {
    // The hash is a cache of the name and is never read from files.
    f.Field("animationName", &UIAnimState::animationName)
        .Field("isPositionRelative", &UIAnimState::isPositionRelative)
        .Field("overrideFirstPosition", &UIAnimState::overrideFirstPosition);
}

// ---- Requests ----

// Playing a named animation:
//   1. an animator that is off plays nothing;
//   2. with checkIsPlayingFirst, a state that is running already is left alone;
//   3. nothing plays on an inactive object;
//   4. only the listed states play;
//   5. the state is requested (RequestState).
void UIAnimator::PlayAnimation(std::string_view animationName, Callback onFinished, float startTime,
                               bool checkIsPlayingFirst) {
    if (!CheckAnimator("PlayAnimation"))
        return;
    Engine::Animator& animator = *m_animator;
    // 1. An animator that is off plays nothing.
    if (!animator.Enabled())
        return;
    // 2. The running state is left alone.
    if (checkIsPlayingFirst && animator.GetCurrentAnimatorStateInfo(0).IsName(animationName))
        return;
    // 3. Nothing plays on an inactive object.
    if (!Owner().ActiveSelf() || !Owner().ActiveInHierarchy())
        return;
    // 4. Only listed states play.
    UIAnimState* state = GetAnimStateFromAnimationName(animationName);
    if (!state)
        return;
    // 5.
    RequestState(state, std::move(onFinished), startTime);
}

// Requesting a state:
//   1. no state: the callback runs at once;
//   2. the state waits as the incoming one, with its callback and the object's start position;
//   3. the animator plays it from startTime;
//   4. the clip time starts again from 0, and the state has not started yet.
void UIAnimator::RequestState(UIAnimState* state, Callback onFinished, float startTime) {
    // 1.
    if (!state) {
        if (onFinished)
            onFinished();
        return;
    }
    // 2. A pending callback is replaced and never called.
    m_incomingUIAnimState = *state;
    m_animFinishedCallback = std::move(onFinished);
    m_startPosition = Owner().LocalPosition();
    m_isOverrideFirstPosition = state->overrideFirstPosition;
    m_isRelativePosition = state->isPositionRelative;
    // 3.
    m_animator->Play(state->animationName, 0, startTime);
    // 4.
    m_currentClipTime = 0;
    m_animStarted = false;
}

void UIAnimator::MakeActive(const UIAnimState& state) {
    m_activeUIAnimState = state;
    m_isOverrideFirstPosition = state.overrideFirstPosition;
    m_isRelativePosition = state.isPositionRelative;
    m_activeAnimHasFinished = false;
    m_animStarted = true;
}

void UIAnimator::AnimationFinished() {
    if (!m_animFinishedCallback)
        return;
    Callback callback = std::exchange(m_animFinishedCallback, nullptr);
    callback();
}

// ---- The state list ----

bool UIAnimator::HasAnimationStateWithName(std::string_view stateName) const {
    for (const UIAnimState& s : m_animStates)
        if (s.animationName == stateName)
            return true;
    return false;
}

void UIAnimator::AddState(std::string_view name) {
    if (HasAnimationStateWithName(name))
        return;
    UIAnimState state;
    state.animationName = std::string(name);
    m_animStates.push_back(std::move(state));
}

void UIAnimator::ChangeAnimaState(int index, std::string_view animationName) {
    if (index < 0 || static_cast<size_t>(index) >= m_animStates.size())
        throw std::out_of_range("UIAnimator::ChangeAnimaState: index " + std::to_string(index) +
                                " is outside the " + std::to_string(m_animStates.size()) + " listed states");
    m_animStates[static_cast<size_t>(index)].SetAnimationName(std::string(animationName));
}

std::string UIAnimator::GetCurrentAnim() const {
    return m_activeUIAnimState ? m_activeUIAnimState->animationName : std::string();
}

UIAnimator::UIAnimState* UIAnimator::GetAnimStateFromAnimationName(std::string_view name) {
    for (UIAnimState& s : m_animStates)
        if (s.animationName == name)
            return &s;
    return nullptr;
}

UIAnimator::UIAnimState* UIAnimator::GetAnimStateFromAnimationNameHash(int hash) {
    for (UIAnimState& s : m_animStates)
        if (s.GetAnimNameHash() == hash)
            return &s;
    return nullptr;
}

// ---- The animator ----

void UIAnimator::SetAnimator(Engine::Animator* animator) {
    m_animator = Engine::Ref<Engine::Animator>(animator);
}

Engine::Animator* UIAnimator::GetAnimator() const {
    return m_animator.Get();
}

void UIAnimator::SetAnimatorSpeed(float speed) {
    if (CheckAnimator("SetAnimatorSpeed"))
        m_animator->SetSpeed(speed);
}

void UIAnimator::StopAnimator() {
    if (CheckAnimator("StopAnimator"))
        m_animator->SetEnabled(false);
}

bool UIAnimator::CheckAnimator(std::string_view operation) const {
    if (m_animator)
        return true;
    Engine::Log::Error("UIAnimator::" + std::string(operation) + ": no animator is set", Owner().Name());
    return false;
}

// ---- Lifecycle ----

void UIAnimator::OnCreate() {
    if (!m_animator)
        m_animator = Engine::Ref<Engine::Animator>(Owner().GetComponent<Engine::Animator>());
}

void UIAnimator::OnStart() {
    // The first pose is applied at once instead of at the end of the frame.
    if (m_useFirstFrameHack && m_animator)
        m_animator->Update(FIRST_FRAME_STEP);
}

void UIAnimator::OnEnable() {
    Engine::Animator* animator = m_animator.Get();
    if (!animator)
        return;
    animator->SetEnabled(m_turnOnAnimatorOnEnable);
    // The animator does not keep its state while switched off: the active state is played again from
    // where it was.
    if (m_activeUIAnimState && m_continueAnimationOnEnable)
        animator->Play(m_activeUIAnimState->GetAnimNameHash(), 0, m_currentClipTime);
}

void UIAnimator::OnDisable() {
    if (Engine::Animator* animator = m_animator.Get())
        animator->SetEnabled(false);
}

// Each frame:
//   1. the clip time is read from the animator's current state;
//   2. a pending request becomes the active state once the animator reports it;
//   3. otherwise (a) the active state's end calls its callback once, and (b) a listed state the
//      animator moved to by itself becomes the active one.
void UIAnimator::OnUpdate() {
    Engine::Animator* animator = m_animator.Get();
    if (!animator)
        return;
    // 1.
    const Engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    m_currentClipTime = info.normalizedTime;

    // 2. A pending request waits for the animator to report its state; no end is detected meanwhile.
    if (m_incomingUIAnimState) {
        if (info.shortNameHash == m_incomingUIAnimState->GetAnimNameHash()) {
            UIAnimState incoming = std::move(*m_incomingUIAnimState);
            m_incomingUIAnimState.reset();
            MakeActive(incoming);
        }
        return;
    }

    // 3a. End test.
    const int activeHash = m_activeUIAnimState ? m_activeUIAnimState->GetAnimNameHash() : -1;
    if (!m_activeAnimHasFinished) {
        bool ended = info.shortNameHash != activeHash || info.normalizedTime >= 1.0f;
        if (!ended) {
            // A zero-length clip has ended as soon as it is seen; a state without a clip has not.
            const Engine::AnimationClip* clip = animator->CurrentClip(0);
            ended = clip && clip->m_length == 0.0f;
        }
        if (ended) {
            m_activeAnimHasFinished = true;
            if (m_animFinishedCallback) {
                // Cleared before the call: the callback may request the next state.
                Callback callback = std::exchange(m_animFinishedCallback, nullptr);
                callback();
                if (!IsAlive())
                    return;
            }
        }
    }

    // 3b. Start test: a listed state the animator moved to by itself becomes active (no callback).
    if (info.shortNameHash != activeHash)
        if (UIAnimState* state = GetAnimStateFromAnimationNameHash(info.shortNameHash))
            MakeActive(*state);
}

namespace {

// The axes of the object's own local position that a clip writes (bit 0 x, 1 y, 2 z).
unsigned PositionAxes(const Engine::AnimationClip* clip) {
    unsigned axes = 0;
    if (!clip)
        return axes;
    for (const Engine::AnimationCurveBinding& b : clip->m_curves) {
        if (!b.m_path.empty() || b.m_property.size() != 15 || b.m_property.rfind("localPosition.", 0) != 0)
            continue;
        const char c = b.m_property.back();
        axes |= c == 'x' ? 1u : c == 'y' ? 2u : c == 'z' ? 4u : 0u;
    }
    return axes;
}

// The axes the animator's current clip writes. Only these come from the animation: the other axes
// are left where they are.
unsigned AnimatedPositionAxes(const Engine::Animator& animator) {
    unsigned axes = 0;
    for (const Engine::AnimatorClipInfo& info : animator.GetCurrentAnimatorClipInfo(0))
        axes |= PositionAxes(info.clip.get());
    return axes;
}

} // namespace

void UIAnimator::OnLateUpdate() {
    Engine::Animator* animator = m_animator.Get();
    // No pose was written this frame by an animator that is off (stopped): nothing to correct, and
    // correcting it anyway would move the object on every frame.
    if (!animator || !animator->IsActiveAndEnabled() || (!m_isRelativePosition && !m_isOverrideFirstPosition))
        return;
    unsigned axes = AnimatedPositionAxes(*animator);
    // The animator moved on by itself this frame (no request is pending): the outgoing clip wrote its
    // end pose before the new state's, and the axes it alone wrote hold its raw values too.
    if (m_activeUIAnimState && !m_incomingUIAnimState) {
        const int activeHash = m_activeUIAnimState->GetAnimNameHash();
        const std::shared_ptr<Engine::AnimatorController>& controller = animator->Controller();
        if (controller && animator->GetCurrentAnimatorStateInfo(0).shortNameHash != activeHash)
            if (const Engine::AnimatorState* outgoing = controller->FindState(activeHash))
                axes |= PositionAxes(outgoing->m_clip.get());
    }
    if (axes == 0)
        return;
    // The animator has written this frame's pose: the animated axes hold the animated values.
    const Engine::Vec3 animated = Owner().LocalPosition();
    Engine::Vec3 target;
    if (m_isRelativePosition) {
        target = animated + m_startPosition;
    } else {
        const float w = m_animStarted ? animator->GetCurrentAnimatorStateInfo(0).normalizedTime : 0.0f;
        const float weight = Engine::Clamp01(w);
        target = animated + (m_startPosition - animated) * (1.0f - weight);
    }
    Owner().SetLocalPosition({axes & 1u ? target.x : animated.x, axes & 2u ? target.y : animated.y,
                              axes & 4u ? target.z : animated.z});
}

void UIAnimator::Describe(Engine::Fields<UIAnimator>& f) {
    f.Field("m_animStates", &UIAnimator::m_animStates)
        .Field("m_animator", &UIAnimator::m_animator)
        .Field("m_useFirstFrameHack", &UIAnimator::m_useFirstFrameHack)
        .Field("m_continueAnimationOnEnable", &UIAnimator::m_continueAnimationOnEnable)
        .Field("m_turnOnAnimatorOnEnable", &UIAnimator::m_turnOnAnimatorOnEnable);
    f.Method("AnimationFinished", &UIAnimator::AnimationFinished)
        .Method("StopAnimator", &UIAnimator::StopAnimator);
}

} // namespace GVCore::UI
