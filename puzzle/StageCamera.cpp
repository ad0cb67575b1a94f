/*
 * Drives the level camera from the rotator's state. Bind finds the camera and rotator, measures a
 * view per stage and records the backdrops; the other methods go through it first. Each late
 * update then picks a wanted shot, moves m_shot part of the way there and lets Place apply it to
 * the camera and backdrops.
 */
#include "puzzle/StageCamera.h"

#include "engine/input/Input.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "puzzle/PlayerRotator.h"

#include <algorithm>
#include <cmath>

bool StageCamera::Bind() {
    // Views and backdrops are kept while both references hold; losing either one leads to a fresh
    // binding.
    if (m_camera && m_rotator)
        return true;
    m_camera = Owner().GetComponent<Engine::Camera>();
    PlayerRotator* rotator =
        Owner().Parent() ? Owner().Parent()->GetComponentInChildren<PlayerRotator>(false) : nullptr;
    if (!rotator)
        rotator = GetWorld().FindComponent<PlayerRotator>();
    m_rotator = rotator;
    m_views.clear();
    if (!m_camera || !rotator || !m_camera->Orthographic())
        return false;
    // The views are taken about the point the content turns about: it moves to the cluster's centre
    // first (it would otherwise move on the content's first frame, after these are taken).
    rotator->CentrePivot();
    for (int s = 0; s < rotator->StageCount(); ++s)
        m_views.push_back(StageFraming::ViewOfStage(*rotator, *m_camera, s));
    m_followers.clear();
    // Offsets and scales recorded below belong to this size, so Place scales them relative to it.
    m_boundSize = m_camera->OrthographicSize();
    if (Engine::GameObject* chunk = Owner().Parent()) {
        const Engine::Quat toCamera = Owner().Rotation().Inverse();
        for (Engine::SpriteRenderer* sprite : chunk->GetComponentsInChildren<Engine::SpriteRenderer>(true)) {
            Engine::GameObject& o = sprite->Owner();
            // Sprites under the rotator turn with the puzzle and those under the camera already
            // move with it, so neither may be placed again as a backdrop.
            if (o.IsChildOf(&rotator->Owner()) || o.IsChildOf(&Owner()))
                continue;
            m_followers.push_back({&o, toCamera * (o.Position() - Owner().Position()), o.LocalScale()});
        }
    }
    return !m_views.empty();
}

int StageCamera::CurrentStage() const {
    const PlayerRotator* rotator = m_rotator.Get();
    return rotator ? rotator->CurrentStage() : 0;
}

StageFraming::Shot StageCamera::WantedShot(int stage) {
    if (!Bind())
        return m_camera ? StageFraming::Shot{m_camera->OrthographicSize(), {}} : StageFraming::Shot{};
    stage = std::clamp(stage, 0, static_cast<int>(m_views.size()) - 1);
    return StageFraming::FitStage(m_views[static_cast<size_t>(stage)], Engine::Screen::Width(),
                                  Engine::Screen::Height(), Engine::Screen::SafeArea());
}

StageFraming::Shot StageCamera::EndShot() {
    if (!Bind())
        return m_shot;
    const int w = Engine::Screen::Width(), h = Engine::Screen::Height();
    const Engine::Rect safe = Engine::Screen::SafeArea();
    // On a screen 1000 pixels high with a safe area starting at 50, the area begins at 500.
    const float bottom = std::max(safe.yMin(), END_PANEL_TOP_SHARE * static_cast<float>(h));
    // The top is kept at least one pixel above the bottom, even if the safe area ends lower.
    const Engine::Rect above =
        Engine::Rect::MinMax(safe.xMin(), bottom, safe.xMax(), std::max(bottom + 1, safe.yMax()));
    const PlayerRotator& rotator = *m_rotator;
    const Engine::Vec3 from =
        rotator.HasStage(rotator.CurrentStage()) ? rotator.CurrentTarget() : rotator.m_startAngle;
    return StageFraming::FitSpin(rotator, *m_camera, from, w, h, above);
}

void StageCamera::SnapToStage(int stage) {
    if (!Bind())
        return;
    m_shot = WantedShot(stage);
    m_stage = stage;
    Place();
}

void StageCamera::Place() {
    // The camera moves first, because the backdrops below are placed from its new position.
    StageFraming::Apply(m_shot, *m_rotator, *m_camera);
    const float ratio = m_boundSize > 0 ? m_shot.orthographicSize / m_boundSize : 1;
    for (const Follower& f : m_followers)
        if (Engine::GameObject* o = f.object.Get()) {
            // Computed from the recorded values, so nothing accumulates over frames. Bound at size
            // 5 and now at 10, the ratio is 2: an offset of 3 across becomes 6, while depth is
            // unchanged.
            const Engine::Vec3 offset{f.offset.x * ratio, f.offset.y * ratio, f.offset.z};
            o->SetPosition(Owner().Position() + Owner().Rotation() * offset);
            o->SetLocalScale(Engine::Vec3{f.scale.x * ratio, f.scale.y * ratio, f.scale.z});
        }
}

void StageCamera::OnCreate() {
    // Framed before the level's first frame is drawn.
    SnapToStage(CurrentStage());
}

void StageCamera::OnLateUpdate() {
    if (!Bind())
        return;
    const int stage = CurrentStage();
    // Still negative if binding failed at creation; the first framing is then taken at once here
    // instead of easing from the default shot.
    if (m_stage < 0) {
        SnapToStage(stage);
        return;
    }
    m_stage = stage;
    // Worked out anew every frame, so a changed screen shape is followed without a separate
    // notification.
    const StageFraming::Shot want = m_rotator->LevelDone() ? EndShot() : WantedShot(stage);
    // The exponential makes the easing independent of frame rate and keeps k below 1, so it can't
    // overshoot. At 60 frames per second k is about 0.125; after half a second about 2% of the way
    // remains.
    const float k = 1 - std::exp(-EASE_RATE * Engine::Time::DeltaTime());
    m_shot.orthographicSize += (want.orthographicSize - m_shot.orthographicSize) * k;
    m_shot.pivotInView = m_shot.pivotInView + (want.pivotInView - m_shot.pivotInView) * k;
    Place();
}
