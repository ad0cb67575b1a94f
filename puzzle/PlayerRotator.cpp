#include "puzzle/PlayerRotator.h"

#include "base/GameplayEvents.h"
#include "engine/assets/Fields.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "gameplay/settings/PlayerSettings.h"

#include <stdexcept>
#include <string>

namespace {
constexpr const char* NO_GOAL_EFFECT = "No goal particle system added, please add one :)";
}

void PlayerRotator::Describe(Engine::Fields<PlayerRotator>& f) {
    f.Field("m_alignedEulers", &PlayerRotator::m_alignedEulers)
        .Field("m_rotatingParentRB", &PlayerRotator::m_rotatingParentRB)
        .Field("m_startAngle", &PlayerRotator::m_startAngle)
        .Field("m_stageParticleSystem", &PlayerRotator::m_stageParticleSystem)
        .Field("m_acceptableRange", &PlayerRotator::m_acceptableRange)
        .Field("m_minSpeedBeforeSnap", &PlayerRotator::m_minSpeedBeforeSnap)
        .Field("m_snapToStartCurve", &PlayerRotator::m_snapToStartCurve)
        .Field("m_snapToStageCurve", &PlayerRotator::m_snapToStageCurve)
        .Field("m_cameraNegativeXClamp", &PlayerRotator::m_cameraNegativeXClamp)
        .Field("m_cameraXClamp", &PlayerRotator::m_cameraXClamp)
        .Field("m_cameraYClamp", &PlayerRotator::m_cameraYClamp)
        .Field("m_lockXCompletely", &PlayerRotator::m_lockXCompletely)
        .Field("m_lockYCompletely", &PlayerRotator::m_lockYCompletely)
        .Field("m_finishedParticleSystem", &PlayerRotator::m_finishedParticleSystem)
        .Field("m_tutorialLevel", &PlayerRotator::m_tutorialLevel);
    f.Method("SetupNextStage", &PlayerRotator::SetupNextStage)
        .Method("ObjectAligned", &PlayerRotator::ObjectAligned)
        .Method("SetStartAngle", &PlayerRotator::SetStartAngle)
        .Method("AddNewStageVector", &PlayerRotator::AddNewStageVector)
        .Method("GetGoalParticleSystem", &PlayerRotator::GetGoalParticleSystem);
}

// ---- Life ----

void PlayerRotator::OnCreate() {
    GameplayEvents::GameStarted.Subscribe(this, &PlayerRotator::GameplayEvents_GameStarted);
    GameplayEvents::LevelComplete.Subscribe(this, &PlayerRotator::GameplayEvents_LevelComplete);
    GameplayEvents::RoutingFinished.Subscribe(this, &PlayerRotator::GameplayEvents_RoutingFinished);
    m_subscribed = true;
}

void PlayerRotator::OnDestroy() {
    if (!m_subscribed)
        return;
    GameplayEvents::GameStarted.Unsubscribe(this, &PlayerRotator::GameplayEvents_GameStarted);
    GameplayEvents::LevelComplete.Unsubscribe(this, &PlayerRotator::GameplayEvents_LevelComplete);
    GameplayEvents::RoutingFinished.Unsubscribe(this, &PlayerRotator::GameplayEvents_RoutingFinished);
    m_subscribed = false;
}

void PlayerRotator::OnStart() {
    m_angleAlignedStates[0] = false;
    m_angleAlignedStates[1] = false;
    Owner().SetEulerAngles(Engine::Vec3{0, 0, 0});
    m_spinningStartRoutine = StartRoutine(StartSpinning());
    m_rotTorque = Engine::Application::IsAndroid() ? ROT_TORQUE_ANDROID : ROT_TORQUE;
    if (auto* ps = Owner().GetComponentInChildren<Engine::ParticleSystem>(true))
        m_stageParticleSystem = &ps->Owner();
}

// ---- Alignment ----

const Engine::Vec3& PlayerRotator::StageTarget(int stage) const {
    CheckStage(stage);
    return m_alignedEulers[static_cast<size_t>(stage)];
}

void PlayerRotator::CheckStage(int stage) const {
    if (!HasStage(stage))
        throw std::out_of_range("PlayerRotator '" + Owner().Name() + "': stage " + std::to_string(stage) +
                                " has no target (" + std::to_string(m_alignedEulers.size()) +
                                " stages in m_alignedEulers)");
}

const Engine::Vec3& PlayerRotator::StageBeginning(int stage) const {
    CheckStage(stage);
    return stage == 0 ? m_startAngle : m_alignedEulers[static_cast<size_t>(stage - 1)];
}

bool PlayerRotator::TakingInput() const {
    return IsActiveAndEnabled() && m_ready && !m_aligned && HasStage(m_currentStageNum);
}

bool PlayerRotator::IsFloatWithinRange(float value, float range) const {
    const float a = Wrap(value);
    return a > range - m_acceptableRange && a < range + m_acceptableRange;
}

bool PlayerRotator::IsWithinRange(const Engine::Vec3& eulerAngles) {
    const Engine::Vec3& target = CurrentTarget();
    m_angleAlignedStates[0] = IsFloatWithinRange(eulerAngles.x, target.x);
    m_angleAlignedStates[1] = IsFloatWithinRange(eulerAngles.y, target.y);
    // Both axes must be inside their windows; z is never compared.
    int aligned = 0;
    const int count = static_cast<int>(m_angleAlignedStates.size());
    for (int axis = 0; axis < count; ++axis) {
        auto it = m_angleAlignedStates.find(axis);
        if (it != m_angleAlignedStates.end() && it->second)
            ++aligned;
    }
    return aligned >= 2;
}

// ---- The per-frame step ----

Engine::Rigidbody& PlayerRotator::Body() const {
    Engine::Rigidbody* body = m_rotatingParentRB.Get();
    if (!body)
        throw std::logic_error("PlayerRotator '" + Owner().Name() + "': m_rotatingParentRB is not set");
    return *body;
}

void PlayerRotator::OnUpdate() {
    if (!m_ready || m_aligned)
        return;
    // While game time stands still (the pause screen) the content takes no drag and keeps its place.
    if (Engine::Time::TimeScale() <= 0)
        return;

    // 1. Snap once the view is inside the window and the spin has died down.
    Engine::Rigidbody& body = Body();
    if (IsWithinRange(Owner().EulerAngles()) && body.AngularVelocity().Magnitude() < m_minSpeedBeforeSnap) {
        m_aligned = true;
        body.SetVelocity(Engine::Vec3::Zero());
        body.SetAngularVelocity(Engine::Vec3::Zero());
        StartRoutine(RotateToCorrectPos());
        return;
    }

    // 2. The drag turns the content through torque, the arrow keys when no finger is down; 3. the clamp
    // runs with or without either.
    if (Engine::Input::GetMouseButton(0))
        ApplyDragTorque();
    else
        ApplyKeyTurn();
    ClampOrientation();
}

void PlayerRotator::ApplyDragTorque() {
    // The finger's (or, without a touch, the pointer's) movement this frame, in pixels. Torque added in
    // frames between two physics steps adds up, so the impulse of a drag is its distance times a fixed
    // factor whatever the frame rate; the pointer is read in pixels too (not through the mouse axes and
    // their sensitivity), so a mouse drag turns as far as the same touch.
    Engine::Vec2 moved;
    if (Engine::Input::TouchCount() > 0)
        moved = Engine::Input::GetTouch(0).deltaPosition;
    else
        moved = Engine::Input::State().PointerDelta();
    const float h = moved.x * TORQUE_FRAME_TIME;
    const float v = moved.y * TORQUE_FRAME_TIME;
    const float width = static_cast<float>(Engine::Screen::Width());
    const float height = static_cast<float>(Engine::Screen::Height());
    // A horizontal drag yaws the content about its own up axis; a vertical drag pitches it about its
    // own right axis, with the drag's sign reversed.
    Body().AddTorque(Owner().Up() * (m_rotTorque * (h / width)));
    Body().AddTorque(Owner().Right() * (m_rotTorque * (-v / height)));
}

void PlayerRotator::ApplyKeyTurn() {
    const float h = Engine::Input::GetAxis("Horizontal");
    const float v = Engine::Input::GetAxis("Vertical");
    if (h == 0 && v == 0) {
        if (m_keyTurning)
            Body().SetAngularVelocity(Engine::Vec3::Zero());
        m_keyTurning = false;
        m_keyHeldSeconds = 0;
        return;
    }
    m_keyTurning = true;
    const float rate =
        KEY_TURN_SLOW + (KEY_TURN_FAST - KEY_TURN_SLOW) * Engine::Clamp01(m_keyHeldSeconds / KEY_TURN_RAMP);
    m_keyHeldSeconds += Engine::Time::DeltaTime();
    // Right yaws about the content's own up axis and up pitches about its right axis, reversed, as the
    // drags of the same directions do.
    Body().SetAngularVelocity(Owner().Up() * (h * rate) + Owner().Right() * (-v * rate));
}

void PlayerRotator::ClampOrientation() {
    Engine::Vec3 e = Owner().EulerAngles();
    e.z = Engine::Clamp(e.z, 0.0f, 0.0f);
    e.x =
        m_lockXCompletely ? m_cameraXClamp : Engine::Clamp(Wrap(e.x), m_cameraNegativeXClamp, m_cameraXClamp);
    e.y = m_lockYCompletely ? m_cameraYClamp : Engine::Clamp(Wrap(e.y), -m_cameraYClamp, m_cameraYClamp);
    // The body keeps its angular velocity, so the content coasts on inside the clamps.
    Owner().SetEulerAngles(e);
}

// ---- Routines ----

Engine::Routine PlayerRotator::RotateToCorrectPos() {
    float elapsed = 0;
    const float duration = SNAP_TO_STAGE_DURATION;
    const Engine::Vec3 now = Owner().EulerAngles();
    const Engine::Vec3 from{Wrap(now.x), Wrap(now.y), Wrap(now.z)};
    const Engine::Vec3 target = CurrentTarget();
    // The three angles are interpolated separately, not the orientations.
    while (elapsed < duration) {
        elapsed += Engine::Time::DeltaTime();
        const float w = Engine::Clamp01(m_snapToStageCurve.Evaluate(elapsed / duration));
        Owner().SetEulerAngles(Engine::Vec3::Lerp(from, target, w));
        co_await Engine::NextFrame{};
    }
    if (Engine::GameObject* effect = m_stageParticleSystem.Get())
        effect->SetActive(true);
    Owner().SetEulerAngles(target);
    GameplayEvents::SendCameraAligned();
}

Engine::Routine PlayerRotator::StartSpinning() {
    while (!m_ready) {
        // With reduce motion on, the content waits still.
        if (!GVGameplay::PlayerSettings::ReduceMotion()) {
            Engine::Vec3 e = Owner().EulerAngles();
            e.y += SPIN_SPEED * Engine::Time::DeltaTime();
            Owner().SetEulerAngles(e);
        }
        co_await Engine::EndOfFrame{};
    }
}

Engine::Routine PlayerRotator::SpinToStart() {
    float elapsed = 0;
    // Short with reduce motion on.
    const float duration = GVGameplay::PlayerSettings::EaseSeconds(SNAP_TO_START_DURATION);
    const Engine::Quat from = Owner().Rotation();
    const Engine::Quat to = Engine::Quat::Euler(m_startAngle);
    // The last step evaluates the curve at a normalised time of 1 or more; no exact set follows.
    while (elapsed < duration) {
        elapsed += Engine::Time::DeltaTime();
        Owner().SetRotation(Engine::Quat::Nlerp(from, to, m_snapToStartCurve.Evaluate(elapsed / duration)));
        co_await Engine::NextFrame{};
    }
    m_ready = true;
    m_aligned = false;
}

// ---- Stages ----

void PlayerRotator::GameplayEvents_GameStarted() {
    GetGoalParticleSystem();
    StopRoutine(m_spinningStartRoutine);
    StartRoutine(SpinToStart());
    m_currentStageNum = 0;
}

void PlayerRotator::GameplayEvents_RoutingFinished() {
    if (m_currentStageNum < static_cast<int>(m_alignedEulers.size()) - 1)
        SetupNextStage();
}

void PlayerRotator::SetupNextStage() {
    for (auto& [axis, aligned] : m_angleAlignedStates)
        aligned = false;
    m_ready = true;
    m_aligned = false;
    ++m_currentStageNum;
}

void PlayerRotator::GameplayEvents_LevelComplete() {
    m_ready = false;
    if (Engine::GameObject* goal = m_finishedParticleSystem.Get())
        goal->SetActive(true);
    else
        Engine::Log::Error(NO_GOAL_EFFECT);
    StartRoutine(StartSpinning());
}

void PlayerRotator::ObjectAligned() {
    GameplayEvents::SendCameraAligned();
}

void PlayerRotator::GetGoalParticleSystem() {
    // Every particle system of the loaded scenes, inactive ones included; the last candidate wins. A
    // system without a parent object is no candidate (the goal effect is authored under a parent).
    for (Engine::ParticleSystem* ps : GetWorld().FindComponents<Engine::ParticleSystem>(true)) {
        Engine::GameObject& obj = ps->Owner();
        if (&obj == m_stageParticleSystem.Get())
            continue;
        const Engine::GameObject* parent = obj.Parent();
        if (parent && parent->ActiveInHierarchy())
            m_finishedParticleSystem = &obj;
    }
}

// ---- Authoring ----

void PlayerRotator::SetStartAngle() {
    const Engine::Vec3 e = Owner().EulerAngles();
    m_startAngle = Engine::Vec3{Wrap(e.x), Wrap(e.y), 0};
}

void PlayerRotator::AddNewStageVector() {
    const Engine::Vec3 e = Owner().EulerAngles();
    m_alignedEulers.push_back(Engine::Vec3{Wrap(e.x), Wrap(e.y), 0});
}
