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
#include "engine/math/Quat.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <map>
#include <optional>
#include <vector>

namespace Engine {
class Camera;
class GameObject;
class Rigidbody;
template <class T> class Fields;
} // namespace Engine

class Cube;

class PlayerRotator : public Engine::Component {
public:
    static constexpr float ROT_TORQUE = 20000.0f;
    // Equal to ROT_TORQUE: every platform turns with the same torque scale.
    static constexpr float ROT_TORQUE_ANDROID = 20000.0f;
    // How the drag turns the content. The content follows the finger (horizontal moves yaw, vertical
    // ones pitch), the side of the cluster facing the camera moving the way the finger does and as far:
    // a pixel turns it by DegreesPerPixel, one radian per the cluster's mean radius on the screen
    // (without a level camera, m_dragDegreesPerScreen per the screen's smaller side). While the finger is
    // down the body spins at the finger's own rate plus m_followRate of the gap between where the finger has
    // taken the view and where the content is, per second. On release it keeps the finger's recent
    // rate, less for slow drags (a rate below m_flickSpeed is scaled down by rate / m_flickSpeed), so a
    // slow drag stops where it was let go and a flick (at most m_maxReleaseSpeed) coasts on under the
    // body's angular drag.
    static constexpr float DRAG_SIGN_YAW = -1.0f;  // a drag to the right turns the near side right
    static constexpr float DRAG_SIGN_PITCH = 1.0f; // a drag upwards lifts the near side
    // Time constant of the finger-rate estimate, seconds.
    static constexpr float FINGER_RATE_SMOOTHING = 0.05f;
    // Idle spin about the vertical Euler axis, degrees per second.
    static constexpr float SPIN_SPEED = 15.0f;
    static constexpr float SNAP_TO_STAGE_DURATION = 0.3f;
    static constexpr float SNAP_TO_START_DURATION = 0.5f;
    // How much the content swells at the middle of a snap, a share of its size.
    static constexpr float SNAP_PULSE = 0.04f;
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
    // Tuning of the drag (editor data; see DRAG_SIGN_YAW).
    float m_dragDegreesPerScreen = 240.0f;
    float m_followRate = 25.0f;       // per second
    float m_flickSpeed = 240.0f;      // degrees per second
    float m_maxReleaseSpeed = 270.0f; // degrees per second: a flick coasts at most this fast

    bool m_TutorialLevel() const { return m_tutorialLevel; }

    // ---- What the puzzle's readers see (the bot, the page's probe, the level checker, the framing) ----
    int StageCount() const { return static_cast<int>(m_alignedEulers.size()); }
    bool HasStage(int stage) const { return stage >= 0 && stage < StageCount(); }
    int CurrentStage() const { return m_currentStageNum; }
    // Playing: active and enabled, past the spin to the start, not yet aligned, and the current stage
    // has a target; the drag turns the content only then.
    bool TakingInput() const;
    // From LevelComplete to the next GameStarted: the level is done and the content spins.
    bool LevelDone() const { return m_levelDone; }
    // GameStarted has come for this level (the idle spin before it is over).
    bool GameStartedOnce() const { return m_gameStarted; }
    // The turn the player has made in this level, degrees, summed frame by frame while a stage is
    // played (drags, coasting, keys; not the snaps or the spins), and the shortest turn that solves it:
    // from the start orientation through every stage's target, each step the angle between the two.
    float TurnPlayed() const { return m_turnPlayed; }
    float ShortestTurn() const;
    // The level's grade once it is done (1..3, LevelGrades::GradeFor), else 0.
    int Grade() const;
    // The target of `stage`; throws std::out_of_range naming the rotator when it has no such stage.
    const Engine::Vec3& StageTarget(int stage) const;
    const Engine::Vec3& CurrentTarget() const { return StageTarget(m_currentStageNum); }
    // Where `stage` begins: the start orientation for the first stage, else the previous stage's target.
    // Throws std::out_of_range as StageTarget does.
    const Engine::Vec3& StageBeginning(int stage) const;

    // The signed form of an angle read back from the engine: above 180 it loses 360 (180 stays 180).
    static float Wrap(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

    // Alignment test of the current stage on x and y; records each axis in m_angleAlignedStates. Each
    // axis's window is the wider of m_acceptableRange and the stage's looks-joined window (StageSnap.h),
    // worked out from the level's camera when the game starts. Throws std::out_of_range when the
    // current stage number has no target.
    bool IsWithinRange(const Engine::Vec3& eulerAngles);
    // The mean of the cubes' places (inactive ones too), in the object's own space.
    Engine::Vec3 ClusterCentre() const;
    // The cubes under the object, inactive ones too, in search order: the framing reads them every
    // frame, so the list is searched again only when the world's structure has changed.
    const std::vector<Cube*>& Cubes() const;
    // Where the object's origin is when no spin has slid it (world): the spins turn the cluster about
    // its own centre by sliding the object, and the framing keeps to this place.
    Engine::Vec3 HomePivot() const;
    // The turn of a pixel of drag, degrees (see DRAG_SIGN_YAW).
    float DegreesPerPixel() const;
    // Bounds of DegreesPerPixel, whatever the cluster's size on the screen.
    static constexpr float MIN_DEGREES_PER_PIXEL = 0.1f;
    static constexpr float MAX_DEGREES_PER_PIXEL = 1.0f;
    // The half-widths of the current stage's window on x and y, degrees.
    Engine::Vec2 StageWindow() const;
    // Works out every stage's looks-joined window through the level's camera (the camera of the
    // controller's chunk, else the main one; none: m_acceptableRange alone).
    void MeasureStageWindows();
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
    // The idle spin, about the cluster's centre (the object slides so that the centre keeps its place);
    // `carryCharacter`: the character rides along where it stands (the level's end).
    Engine::Routine Spin(bool carryCharacter);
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
    // The finger drags the view (Algorithms of the drag, see DRAG_SIGN_YAW); `held` is the primary
    // button's state this frame.
    void FollowFinger(bool held);
    // The signed view angles (x, y) and the world spin that turns them at `rates` (degrees per second).
    Engine::Vec2 SignedView() const;
    Engine::Vec3 SpinFor(Engine::Vec2 rates) const;
    Engine::Vec2 RatesOf(const Engine::Vec3& spin) const;
    // The view angles the finger asks for, kept inside the clamps and locks.
    Engine::Vec2 ClampView(Engine::Vec2 view) const;
    // The arrow keys (the input axes "Horizontal" and "Vertical"): a steady turn while held, as the
    // same drag would turn, and a stop when let go, so that a view inside the window snaps.
    void ApplyKeyTurn();
    bool m_keyTurning = false;
    float m_keyHeldSeconds = 0;
    void ClampOrientation();
    // Throws std::out_of_range naming the rotator when `stage` has no target.
    void CheckStage(int stage) const;
    bool m_subscribed = false;
    bool m_dragging = false;
    Engine::Vec2 m_dragView;                  // where the finger has taken the view (signed x, y)
    Engine::Vec2 m_fingerRate;                // the finger's recent rate, degrees per second
    std::vector<Engine::Vec2> m_stageWindows; // looks-joined half-widths per stage (MeasureStageWindows)
    float m_clusterRadius = 0;                // mean distance of the cubes from the up axis through the pivot
    const Engine::Camera* LevelCamera() const;
    Engine::Vec3 m_homePosition; // the object's own place (local), taken at start
    bool m_homeTaken = false;
    bool m_levelDone = false;
    bool m_gameStarted = false;
    float m_turnPlayed = 0;
    Engine::Quat m_turnFrom;    // the orientation at the last playing frame
    bool m_turnCounted = false; // m_turnFrom holds a playing frame's orientation
    mutable std::vector<Cube*> m_cubes;
    mutable std::optional<unsigned long long> m_cubesStructure; // the structure m_cubes was found in
};
