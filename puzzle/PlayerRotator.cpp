#include "puzzle/PlayerRotator.h"

#include "base/GameplayEvents.h"
#include "engine/assets/Fields.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "gameplay/progression/LevelGrades.h"
#include "gameplay/settings/PlayerSettings.h"
#include "puzzle/Cube.h"
#include "puzzle/Feedback.h"
#include "puzzle/Navigator.h"
#include "puzzle/StageSnap.h"

#include <algorithm>
#include <cmath>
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
        .Field("m_tutorialLevel", &PlayerRotator::m_tutorialLevel)
        .Field("m_dragDegreesPerScreen", &PlayerRotator::m_dragDegreesPerScreen)
        .Field("m_followRate", &PlayerRotator::m_followRate)
        .Field("m_flickSpeed", &PlayerRotator::m_flickSpeed)
        .Field("m_maxReleaseSpeed", &PlayerRotator::m_maxReleaseSpeed);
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
    m_homePosition = Owner().LocalPosition();
    m_homeTaken = true;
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

Engine::Vec2 PlayerRotator::StageWindow() const {
    Engine::Vec2 w{m_acceptableRange, m_acceptableRange};
    if (m_currentStageNum >= 0 && static_cast<size_t>(m_currentStageNum) < m_stageWindows.size()) {
        const Engine::Vec2 joined = m_stageWindows[static_cast<size_t>(m_currentStageNum)];
        w = Engine::Vec2{std::max(w.x, joined.x), std::max(w.y, joined.y)};
    }
    return w;
}

const Engine::Camera* PlayerRotator::LevelCamera() const {
    const Engine::Camera* camera = nullptr;
    if (const Engine::GameObject* chunk = Owner().Parent())
        camera = chunk->GetComponentInChildren<Engine::Camera>(false);
    return camera ? camera : Engine::Camera::Main();
}

Engine::Vec3 PlayerRotator::ClusterCentre() const {
    Engine::Vec3 sum;
    int cubes = 0;
    for (const Cube* cube : Cubes()) {
        sum += Owner().InverseTransformPoint(cube->Owner().Position());
        ++cubes;
    }
    return cubes > 0 ? sum * (1.0f / static_cast<float>(cubes)) : Engine::Vec3{};
}

const std::vector<Cube*>& PlayerRotator::Cubes() const {
    const unsigned long long structure = GetWorld().StructureVersion();
    if (m_cubesStructure != structure) {
        m_cubes = Owner().GetComponentsInChildren<Cube>(true);
        m_cubesStructure = structure;
    }
    return m_cubes;
}

Engine::Vec3 PlayerRotator::HomePivot() const {
    if (!m_homeTaken)
        return Owner().Position();
    const Engine::GameObject* parent = Owner().Parent();
    return parent ? parent->TransformPoint(m_homePosition) : m_homePosition;
}

float PlayerRotator::DegreesPerPixel() const {
    const Engine::Camera* camera = LevelCamera();
    const float height = static_cast<float>(std::max(1, Engine::Screen::Height()));
    if (camera && camera->Orthographic() && camera->OrthographicSize() > 0 && m_clusterRadius > 0.5f) {
        const float pixelsPerUnit = height / (2 * camera->OrthographicSize());
        return Engine::Clamp(Engine::RAD2DEG / (m_clusterRadius * pixelsPerUnit), MIN_DEGREES_PER_PIXEL,
                             MAX_DEGREES_PER_PIXEL);
    }
    const float side =
        static_cast<float>(std::max(1, std::min(Engine::Screen::Width(), Engine::Screen::Height())));
    return m_dragDegreesPerScreen / side;
}

void PlayerRotator::MeasureStageWindows() {
    m_stageWindows.clear();
    // The cluster's mean radius about the up axis, for the drag's reach.
    float sum = 0;
    int cubes = 0;
    for (const Engine::MeshRenderer* mesh : Owner().GetComponentsInChildren<Engine::MeshRenderer>(false)) {
        const Engine::Vec3 p =
            Owner().InverseTransformDirection(mesh->Owner().Position() - Owner().Position());
        sum += std::sqrt(p.x * p.x + p.z * p.z);
        ++cubes;
    }
    m_clusterRadius = cubes > 0 ? sum / static_cast<float>(cubes) : 0;
    const Engine::Camera* camera = LevelCamera();
    if (!camera)
        return;
    for (int stage = 0; stage < static_cast<int>(m_alignedEulers.size()); ++stage)
        m_stageWindows.push_back(StageSnap::LooksJoined(*this, camera->Owner().Rotation(), stage).halfWidth);
}

bool PlayerRotator::IsWithinRange(const Engine::Vec3& eulerAngles) {
    const Engine::Vec3& target = CurrentTarget();
    const Engine::Vec2 window = StageWindow();
    auto inside = [](float value, float to, float halfWidth) {
        const float a = Wrap(value);
        return a > to - halfWidth && a < to + halfWidth;
    };
    m_angleAlignedStates[0] = inside(eulerAngles.x, target.x, window.x);
    m_angleAlignedStates[1] = inside(eulerAngles.y, target.y, window.y);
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
    if (!m_ready || m_aligned) {
        m_dragging = false;
        m_turnCounted = false;
        return;
    }
    // What the content turned since the last playing frame (the body, the clamp, the keys) counts
    // towards the grade.
    const Engine::Quat now = Owner().Rotation();
    if (m_turnCounted)
        m_turnPlayed += Engine::Quat::Angle(m_turnFrom, now);
    m_turnFrom = now;
    m_turnCounted = true;
    // While game time stands still (the pause screen) the content takes no drag and keeps its place.
    if (Engine::Time::TimeScale() <= 0)
        return;

    // 1. Snap once the view is inside the window and the spin has died down.
    Engine::Rigidbody& body = Body();
    if (IsWithinRange(Owner().EulerAngles()) && body.AngularVelocity().Magnitude() < m_minSpeedBeforeSnap) {
        m_aligned = true;
        m_dragging = false;
        body.SetVelocity(Engine::Vec3::Zero());
        body.SetAngularVelocity(Engine::Vec3::Zero());
        StartRoutine(RotateToCorrectPos());
        return;
    }

    // 2. The drag turns the content, the arrow keys when no finger is down; 3. the clamp runs with or
    // without either.
    const bool held = Engine::Input::GetMouseButton(0);
    FollowFinger(held);
    if (!held)
        ApplyKeyTurn();
    ClampOrientation();
}

Engine::Vec2 PlayerRotator::SignedView() const {
    const Engine::Vec3 e = Owner().EulerAngles();
    return {Wrap(e.x), Wrap(e.y)};
}

Engine::Vec3 PlayerRotator::SpinFor(Engine::Vec2 rates) const {
    // With R = Ry(y) · Rx(x) (world Euler angles, as the alignment test reads them), the view's angles
    // change at (x', y') when the body spins at y' about the world's up axis plus x' about the yawed
    // right axis.
    const Engine::Vec2 view = SignedView();
    return Engine::Vec3::Up() * (rates.y * Engine::DEG2RAD) +
           Engine::Quat::Euler(0, view.y, 0) * Engine::Vec3::Right() * (rates.x * Engine::DEG2RAD);
}

Engine::Vec2 PlayerRotator::RatesOf(const Engine::Vec3& spin) const {
    // The inverse of SpinFor: the yawed right axis and the up axis are at right angles, so each rate is
    // the spin's share along its axis; a share along the third axis (a roll, which the clamp takes out
    // every frame anyway) turns no view angle.
    const Engine::Vec2 view = SignedView();
    const Engine::Vec3 right = Engine::Quat::Euler(0, view.y, 0) * Engine::Vec3::Right();
    return Engine::Vec2{Engine::Vec3::Dot(spin, right), Engine::Vec3::Dot(spin, Engine::Vec3::Up())} *
           Engine::RAD2DEG;
}

Engine::Vec2 PlayerRotator::ClampView(Engine::Vec2 view) const {
    view.x =
        m_lockXCompletely ? m_cameraXClamp : Engine::Clamp(view.x, m_cameraNegativeXClamp, m_cameraXClamp);
    // A full turn of y is free: the view may go round and round.
    if (m_lockYCompletely)
        view.y = m_cameraYClamp;
    else if (m_cameraYClamp < 180.0f)
        view.y = Engine::Clamp(view.y, -m_cameraYClamp, m_cameraYClamp);
    return view;
}

void PlayerRotator::FollowFinger(bool held) {
    Engine::Rigidbody& body = Body();
    const float dt = Engine::Time::DeltaTime();
    if (!held) {
        if (m_dragging) {
            // Let go: the content keeps the finger's recent rate, less when that was slow.
            m_dragging = false;
            Engine::Vec2 rate = m_fingerRate;
            const float speed = rate.Magnitude();
            if (m_flickSpeed > 0 && speed < m_flickSpeed)
                rate = rate * (speed / m_flickSpeed);
            else if (speed > m_maxReleaseSpeed && speed > 0)
                rate = rate * (std::max(m_maxReleaseSpeed, 0.0f) / speed);
            body.SetAngularVelocity(SpinFor(rate));
        }
        return;
    }
    if (!m_dragging) {
        m_dragging = true;
        m_dragView = SignedView();
        m_fingerRate = Engine::Vec2{};
    }
    // The finger's (or, without a touch, the pointer's) movement this frame, in pixels: the pointer is
    // read in pixels too (not through the mouse axes and their sensitivity), so a mouse drag turns as
    // far as the same touch.
    Engine::Vec2 moved;
    if (Engine::Input::TouchCount() > 0)
        moved = Engine::Input::GetTouch(0).deltaPosition;
    else
        moved = Engine::Input::State().PointerDelta();
    const float perPixel = DegreesPerPixel();
    const Engine::Vec2 turn{DRAG_SIGN_PITCH * moved.y * perPixel, DRAG_SIGN_YAW * moved.x * perPixel};
    const Engine::Vec2 before = m_dragView;
    m_dragView = ClampView(m_dragView + turn);
    if (!(dt > 0))
        return;
    const Engine::Vec2 fingerRate = (m_dragView - before) * (1.0f / dt);
    const float k = 1.0f - std::exp(-dt / FINGER_RATE_SMOOTHING);
    m_fingerRate = m_fingerRate + (fingerRate - m_fingerRate) * k;
    // The finger's rate this frame, and the gap closed at m_followRate. The gap is taken from where the
    // content is at the frame's own time (the last physics step plus the time since it at the current
    // spin), so it does not swing with the phase of the fixed steps against the frames.
    const float sinceStep = (GetWorld().Service<Engine::PhysicsWorld>().TimeSinceStep());
    const Engine::Vec2 view = SignedView() + RatesOf(body.AngularVelocity()) * sinceStep;
    const Engine::Vec2 gap{m_dragView.x - view.x, m_cameraYClamp >= 180.0f && !m_lockYCompletely
                                                      ? Engine::DeltaAngle(view.y, m_dragView.y)
                                                      : m_dragView.y - view.y};
    Engine::Vec2 rates = fingerRate + gap * m_followRate;
    if (m_lockXCompletely)
        rates.x = 0;
    if (m_lockYCompletely)
        rates.y = 0;
    body.SetAngularVelocity(SpinFor(rates));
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
    const Engine::Vec3 read = Owner().EulerAngles();
    Engine::Vec3 e = read;
    e.z = Engine::Clamp(e.z, 0.0f, 0.0f);
    e.x =
        m_lockXCompletely ? m_cameraXClamp : Engine::Clamp(Wrap(e.x), m_cameraNegativeXClamp, m_cameraXClamp);
    e.y = m_lockYCompletely ? m_cameraYClamp : Engine::Clamp(Wrap(e.y), -m_cameraYClamp, m_cameraYClamp);
    Owner().SetEulerAngles(e);
    // The content coasts on inside the clamps; a clamp it runs into stops the spin that pushes it out,
    // as a wall would (and with it any roll, which the clamp takes out at once anyway); the spin left
    // turns the free angle exactly as before.
    Engine::Rigidbody& body = Body();
    Engine::Vec2 rates = RatesOf(body.AngularVelocity());
    auto pushesOut = [](float was, float now, float rate) {
        const float moved = Engine::DeltaAngle(was, now);
        return std::fabs(moved) > 1e-4f && rate * moved < 0;
    };
    bool stopped = false;
    if (rates.x != 0 && (m_lockXCompletely || pushesOut(Wrap(read.x), e.x, rates.x))) {
        rates.x = 0;
        stopped = true;
    }
    if (rates.y != 0 && (m_lockYCompletely || pushesOut(Wrap(read.y), e.y, rates.y))) {
        rates.y = 0;
        stopped = true;
    }
    if (stopped)
        body.SetAngularVelocity(SpinFor(rates));
}

// ---- Routines ----

Engine::Routine PlayerRotator::RotateToCorrectPos() {
    float elapsed = 0;
    const float duration = SNAP_TO_STAGE_DURATION;
    const Engine::Vec3 now = Owner().EulerAngles();
    const Engine::Vec3 from{Wrap(now.x), Wrap(now.y), Wrap(now.z)};
    const Engine::Vec3 target = CurrentTarget();
    const Engine::Vec3 scale = Owner().LocalScale();
    // The snap answers at once: its sound and touch as it catches, and the content swells a little
    // while it eases on (SNAP_PULSE at the middle, back to its own size at the end).
    Feedback::Give(Feedback::Cue::SNAP);
    // The three angles are interpolated separately, not the orientations.
    while (elapsed < duration) {
        elapsed += Engine::Time::DeltaTime();
        const float t = Engine::Clamp01(elapsed / duration);
        const float w = Engine::Clamp01(m_snapToStageCurve.Evaluate(elapsed / duration));
        Owner().SetEulerAngles(Engine::Vec3::Lerp(from, target, w));
        Owner().SetLocalScale(scale * (1.0f + SNAP_PULSE * std::sin(Engine::PI * t)));
        co_await Engine::NextFrame{};
    }
    Owner().SetLocalScale(scale);
    if (Engine::GameObject* effect = m_stageParticleSystem.Get())
        effect->SetActive(true);
    Owner().SetEulerAngles(target);
    GameplayEvents::SendCameraAligned();
}

Engine::Routine PlayerRotator::StartSpinning() {
    return Spin(false);
}

Engine::Routine PlayerRotator::Spin(bool carryCharacter) {
    // The content turns about its cubes' centre, not about its origin (which may lie far to one side of
    // them): the object slides so that the centre keeps its place. At the level's end the character,
    // standing on the last waypoint, turns with it: its place and its facing keep to the content's
    // own space.
    const Engine::Vec3 centre = ClusterCentre();
    const Engine::Vec3 centreInWorld = Owner().TransformPoint(centre);
    Engine::Ref<Navigator> rider;
    Engine::Vec3 riderLocal;
    Engine::Quat riderTurn;
    if (carryCharacter)
        if (Navigator* character = GetWorld().FindComponent<Navigator>()) {
            rider = character;
            riderLocal = Owner().InverseTransformPoint(character->Owner().Position());
            riderTurn = Owner().Rotation().Inverse() * character->Owner().Rotation();
        }
    while (!m_ready) {
        // With reduce motion on, the content waits still.
        if (!GVGameplay::PlayerSettings::ReduceMotion()) {
            Engine::Vec3 e = Owner().EulerAngles();
            e.y += SPIN_SPEED * Engine::Time::DeltaTime();
            Owner().SetEulerAngles(e);
            Owner().SetPosition(Owner().Position() + (centreInWorld - Owner().TransformPoint(centre)));
        }
        if (Navigator* character = rider.Get()) {
            character->Owner().SetPosition(Owner().TransformPoint(riderLocal));
            character->Owner().SetRotation(Owner().Rotation() * riderTurn);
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
    // The idle spin slid the object to keep the cluster in place: it slides home meanwhile.
    const Engine::Vec3 fromPosition = Owner().LocalPosition();
    // The last step evaluates the curve at a normalised time of 1 or more; no exact set follows.
    while (elapsed < duration) {
        elapsed += Engine::Time::DeltaTime();
        const float w = m_snapToStartCurve.Evaluate(elapsed / duration);
        Owner().SetRotation(Engine::Quat::Nlerp(from, to, w));
        Owner().SetLocalPosition(Engine::Vec3::Lerp(fromPosition, m_homePosition, w));
        co_await Engine::NextFrame{};
    }
    // Play turns the content about its own origin, as the levels are made.
    Owner().SetLocalPosition(m_homePosition);
    m_ready = true;
    m_aligned = false;
}

// ---- Stages ----

void PlayerRotator::GameplayEvents_GameStarted() {
    GetGoalParticleSystem();
    MeasureStageWindows();
    StopRoutine(m_spinningStartRoutine);
    StartRoutine(SpinToStart());
    m_currentStageNum = 0;
    m_levelDone = false;
    m_gameStarted = true;
    m_turnPlayed = 0;
}

float PlayerRotator::ShortestTurn() const {
    float turn = 0;
    Engine::Quat from = Engine::Quat::Euler(m_startAngle);
    for (const Engine::Vec3& target : m_alignedEulers) {
        const Engine::Quat to = Engine::Quat::Euler(target);
        turn += Engine::Quat::Angle(from, to);
        from = to;
    }
    return turn;
}

int PlayerRotator::Grade() const {
    return m_levelDone ? GVGameplay::LevelGrades::GradeFor(m_turnPlayed, ShortestTurn()) : 0;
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
    m_levelDone = true;
    StartRoutine(Spin(true));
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
