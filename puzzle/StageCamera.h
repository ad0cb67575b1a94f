// Keeps a level's puzzle framed: the camera of the level's chunk carries this component, which sets the
// camera's orthographic size and slides it across its view plane so that what the current stage needs
// (see StageFraming.h) fits the screen's safe area. It follows the screen's shape and the stage being
// played, easing to a new framing over about half a second; the first framing is taken at once. After the
// goal it eases to show the whole cluster spinning above the level-complete panel.
//
// The camera is the component's own object; the rotator is the one in the chunk the camera belongs to
// (the camera's parent and its descendants), else the first in the world. The chunk's backdrops (sprites
// beside the camera, outside the rotator) keep their place in the picture: they slide with the camera
// and grow or shrink with its orthographic size.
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
    // After the goal the spinning cluster is framed above this share of the screen's height, clear of
    // the level-complete panel (which reaches up to 0.48 of it).
    static constexpr float END_PANEL_TOP_SHARE = 0.5f;
    // The shot after the goal: the whole cluster spinning, above the panel.
    StageFraming::Shot EndShot();

    // The shot for `stage` on the current screen (the stage is clamped into the rotator's stages).
    StageFraming::Shot WantedShot(int stage);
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
    void Place();
    StageFraming::Shot m_shot;
    int m_stage = -1;
};
