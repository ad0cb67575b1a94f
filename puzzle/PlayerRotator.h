// The rotation puzzle of a loaded level: the player drags to turn the level's content, and once its
// orientation sits inside the current stage's alignment window and its spin has died down, the content
// is snapped onto the stage's exact target and CameraAligned is announced.
//
// The content hangs under this component's object, which also carries the rigid body that the drag
// turns. Life of the controller (m_ready / m_aligned):
//   Idle spin          false / false   from the first frame until GameStarted
//   Spinning to start  false / false   GameStarted, 0.5 s towards m_startAngle
//   Playing            true  / false   input read, alignment tested every frame
//   Snapping           true  / true    0.3 s onto the stage target, then CameraAligned
//   Walking            true  / true    until RoutingFinished opens the next stage
//   Level complete     false / true    goal effect on, slow idle spin again
//
// Angles are Euler degrees. Angles read back from the engine lie in [0, 360); the controller compares
// and clamps their signed form (see Wrap).
#pragma once

#include "engine/math/Curve.h"
#include "engine/math/Vec3.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <map>
#include <vector>

namespace Engine {
class GameObject;
class Rigidbody;
template <class T> class Fields;
} // namespace Engine

class PlayerRotator : public Engine::Component {
public:
    static constexpr float ROT_TORQUE = 20000.0f;
    // Equal to ROT_TORQUE: every platform turns with the same torque scale.
    static constexpr float ROT_TORQUE_ANDROID = 20000.0f;
    // The torque was tuned at 60 frames a second, scaled by the frame time; the drag's movement of a
    // frame is scaled by this fixed frame time instead, so a drag turns as far at any refresh rate.
    static constexpr float TORQUE_FRAME_TIME = 1.0f / 60.0f;
    // Idle spin about the vertical Euler axis, degrees per second.
    static constexpr float SPIN_SPEED = 15.0f;
    static constexpr float SNAP_TO_STAGE_DURATION = 0.3f;
    static constexpr float SNAP_TO_START_DURATION = 0.5f;
    // Radians per second the content turns while an arrow key is held: slowly at first, so that a tap
    // nudges it into the snap window, up to the full rate after KEY_TURN_RAMP seconds held.
    static constexpr float KEY_TURN_SLOW = 0.25f;
    static constexpr float KEY_TURN_FAST = 1.5f;
    static constexpr float KEY_TURN_RAMP = 0.6f;

    // Editor fields and run-time state, in their authored order.
    std::vector<Engine::Vec3> m_alignedEulers; // one target per stage: signed x and y, z = 0
    Engine::Ref<Engine::Rigidbody> m_rotatingParentRB;
    Engine::Vec3 m_startAngle;
    Engine::Ref<Engine::GameObject> m_stageParticleSystem; // found at start
    float m_acceptableRange = 1.0f;                        // half-width of the window per axis, degrees
    float m_minSpeedBeforeSnap = 0.0f;                     // rad/s; the body must turn slower to snap
    std::map<int, bool> m_angleAlignedStates;              // 0 = x, 1 = y; filled at start
    bool m_ready = false;
    bool m_aligned = false;
    int m_currentStageNum = 0;
    Engine::RoutineHandle m_spinningStartRoutine;
    float m_rotTorque = 0.0f;
    Engine::Curve m_snapToStartCurve = Engine::Curve::Linear(0, 0, 1, 1);
    Engine::Curve m_snapToStageCurve = Engine::Curve::Linear(0, 0, 1, 1);
    float m_cameraNegativeXClamp = 0.0f; // lowest signed x (-45..0)
    float m_cameraXClamp = 0.0f;         // highest signed x (0..180); the pinned x when x is locked
    float m_cameraYClamp = 0.0f;         // signed y within +-this (0..180); the pinned y when y is locked
    bool m_lockXCompletely = false;
    bool m_lockYCompletely = false;
    Engine::Ref<Engine::GameObject> m_finishedParticleSystem;
    bool m_tutorialLevel = false;

    bool m_TutorialLevel() const { return m_tutorialLevel; }

    // ---- What the puzzle's readers see (the bot, the page's probe, the level checker, the framing) ----
    int StageCount() const { return static_cast<int>(m_alignedEulers.size()); }
    bool HasStage(int stage) const { return stage >= 0 && stage < StageCount(); }
    int CurrentStage() const { return m_currentStageNum; }
    // Playing: active and enabled, past the spin to the start, not yet aligned, and the current stage
    // has a target; the drag turns the content only then.
    bool TakingInput() const;
    // The target of `stage`; throws std::out_of_range naming the rotator when it has no such stage.
    const Engine::Vec3& StageTarget(int stage) const;
    const Engine::Vec3& CurrentTarget() const { return StageTarget(m_currentStageNum); }
    // Where `stage` begins: the start orientation for the first stage, else the previous stage's target.
    // Throws std::out_of_range as StageTarget does.
    const Engine::Vec3& StageBeginning(int stage) const;

    // The signed form of an angle read back from the engine: above 180 it loses 360 (180 stays 180).
    static float Wrap(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

    // Alignment test of the current stage on x and y; records each axis in m_angleAlignedStates.
    // Throws std::out_of_range when the current stage number has no target.
    bool IsWithinRange(const Engine::Vec3& eulerAngles);
    // True when the signed `value` lies strictly inside range +- m_acceptableRange.
    bool IsFloatWithinRange(float value, float range) const;

    void SetupNextStage();
    // Announces CameraAligned at once, without a snap (for events bound in data files).
    void ObjectAligned();
    // Authoring captures of the object's current orientation (signed x and y, z = 0).
    void SetStartAngle();
    void AddNewStageVector();
    void GetGoalParticleSystem();

    void GameplayEvents_GameStarted();
    void GameplayEvents_LevelComplete();
    void GameplayEvents_RoutingFinished();

    Engine::Routine StartSpinning();
    Engine::Routine SpinToStart();
    Engine::Routine RotateToCorrectPos();

    void OnCreate() override;
    void OnStart() override;
    // The per-frame step; throws std::logic_error while playing without m_rotatingParentRB.
    void OnUpdate() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<PlayerRotator>& f);

private:
    // The body the drag turns; throws std::logic_error naming the field when it is not set.
    Engine::Rigidbody& Body() const;
    void ApplyDragTorque();
    // The arrow keys (the input axes "Horizontal" and "Vertical"): a steady turn while held, as the
    // same drag would turn, and a stop when let go, so that a view inside the window snaps.
    void ApplyKeyTurn();
    bool m_keyTurning = false;
    float m_keyHeldSeconds = 0;
    void ClampOrientation();
    // Throws std::out_of_range naming the rotator when `stage` has no target.
    void CheckStage(int stage) const;
    bool m_subscribed = false;
};
