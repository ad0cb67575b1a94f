// Keeps a level's puzzle framed: the camera of the level's chunk carries this component, which sets the
// camera's orthographic size and slides it across its view plane so that what the current stage needs
// (see StageFraming.h) fits the screen's safe area. It follows the screen's shape and the stage being
// played, easing to a new framing over about half a second; the first framing is taken at once. While
// the content turns the camera slides with its middle, so the cluster turns in place on the screen (at a
// stage's target the shot is exactly the stage's framing). After the
// goal, and while the start screen waits, it eases to show the whole cluster spinning clear of the
// screen's texts.
//
// The camera is the component's own object; the rotator is the one in the chunk the camera belongs to
// (the camera's parent and its descendants), else the first in the world. The chunk's backdrops (sprites
// beside the camera, outside the rotator) keep their place in the picture: they slide with the camera
// and grow or shrink with its orthographic size, and each is at least as large as the view on both
// axes, so that it fills a screen of any shape.
#pragma once

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "puzzle/StageFraming.h"

#include <vector>

namespace Engine {
class Camera;
class GameObject;
template <class T> class Fields;
} // namespace Engine

class PlayerRotator;

class StageCamera : public Engine::Component {
public:
    // Share of the remaining way covered per second when easing to a new framing.
    static constexpr float EASE_RATE = 8.0f;
    // A backdrop covers the view with this much to spare on each axis.
    static constexpr float COVER_SLACK = 1.02f;
    // While the content spins, the whole cluster is framed so that no turn of the spin leaves the band
    // of the screen the screen over it keeps clear (shares of the screen's height from the bottom):
    // after the goal, above the level-complete panel (which reaches up to 0.48); before the game
    // starts, between the start screen's level line and its subtitle, once the idle spin has lasted
    // ATTRACT_AFTER seconds (a level that starts at once is never framed for it).
    static constexpr float END_BAND_BOTTOM_SHARE = 0.5f;
    static constexpr float START_BAND_BOTTOM_SHARE = 0.27f;
    static constexpr float START_BAND_TOP_SHARE = 0.72f;
    static constexpr float ATTRACT_AFTER = 0.25f;
    // The shot of the spinning cluster inside the band from `bottom` to `top` (shares of the height),
    // relative to the cluster's middle.
    StageFraming::Shot SpinShot(float bottom, float top);

    // The shot for `stage` on the current screen (the stage is clamped into the rotator's stages).
    StageFraming::Shot WantedShot(int stage);
    // The shot the camera shows `stage` with once its ease has settled and the content rests at `euler`
    // (the camera keeps the cluster's middle in place, so the pivot is seen elsewhere than at the
    // stage's target), relative to the pivot like WantedShot.
    StageFraming::Shot ShotAt(int stage, const Engine::Vec3& euler);
    // Frames `stage` at once (tools and tests).
    void SnapToStage(int stage);
    // The stage framed now; -1 before the first framing.
    int FramedStage() const { return m_stage; }

    void OnCreate() override;
    void OnLateUpdate() override;

    static void Describe(Engine::Fields<StageCamera>&) {}

private:
    bool Bind();
    int CurrentStage() const;

    Engine::Ref<Engine::Camera> m_camera;
    Engine::Ref<PlayerRotator> m_rotator;
    std::vector<StageFraming::StageView> m_views; // per stage, made once
    struct Follower {
        Engine::Ref<Engine::GameObject> object;
        Engine::Vec3 offset; // in the camera's axes, at the size the camera had when bound
        Engine::Vec3 scale;
    };
    std::vector<Follower> m_followers;
    float m_boundSize = 1;
    // Places the camera for m_shot at the content's turn now, and the backdrops.
    void Place();
    void PlaceFollowers(float orthographicSize);
    // A stage's shot (relative to the pivot, at the stage's target) made relative to the middle.
    StageFraming::Shot AboutMiddle(const StageFraming::Shot& shot, int stage) const;
    // The shot eased from frame to frame, relative to the cluster's middle (StageFraming::ClusterMiddle):
    // the camera keeps the middle in place while the content turns, so the cluster turns about it as
    // the player sees it, whatever point the content turns about.
    StageFraming::Shot m_shot;
    Engine::Vec3 m_middle; // rotator-local, taken when bound
    int m_stage = -1;
    float m_idleSeconds = 0; // how long the content has spun before the game started
};
