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
    for (int s = 0; s < rotator->StageCount(); ++s)
        m_views.push_back(StageFraming::ViewOfStage(*rotator, *m_camera, s));
    m_middle = StageFraming::ClusterMiddle(*rotator);
    m_followers.clear();
    m_boundSize = m_camera->OrthographicSize();
    if (Engine::GameObject* chunk = Owner().Parent()) {
        const Engine::Quat toCamera = Owner().Rotation().Inverse();
        for (Engine::SpriteRenderer* sprite : chunk->GetComponentsInChildren<Engine::SpriteRenderer>(true)) {
            Engine::GameObject& o = sprite->Owner();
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

StageFraming::Shot StageCamera::SpinShot(float bottom, float top) {
    if (!Bind())
        return m_shot;
    const int w = Engine::Screen::Width(), h = Engine::Screen::Height();
    const Engine::Rect safe = Engine::Screen::SafeArea();
    const float low = std::max(safe.yMin(), bottom * static_cast<float>(h));
    const float high = std::min(safe.yMax(), top * static_cast<float>(h));
    const Engine::Rect band = Engine::Rect::MinMax(safe.xMin(), low, safe.xMax(), std::max(low + 1, high));
    // The spin turns only y: the same samples of it whatever the turn now, so the shot holds still.
    const float pitch = PlayerRotator::Wrap(m_rotator->Owner().EulerAngles().x);
    return StageFraming::FitSpin(*m_rotator, *m_camera, pitch, w, h, band);
}

StageFraming::Shot StageCamera::AboutMiddle(const StageFraming::Shot& shot, int stage) const {
    const PlayerRotator& rotator = *m_rotator;
    if (!rotator.HasStage(stage))
        return shot;
    return {shot.orthographicSize,
            shot.pivotInView + StageFraming::InView(*m_camera, m_middle, rotator.StageTarget(stage))};
}

StageFraming::Shot StageCamera::ShotAt(int stage, const Engine::Vec3& euler) {
    const StageFraming::Shot wanted = WantedShot(stage);
    if (!Bind())
        return wanted;
    const StageFraming::Shot middle =
        AboutMiddle(wanted, std::clamp(stage, 0, static_cast<int>(m_views.size()) - 1));
    return {middle.orthographicSize, middle.pivotInView - StageFraming::InView(*m_camera, m_middle, euler)};
}

void StageCamera::SnapToStage(int stage) {
    if (!Bind())
        return;
    stage = std::clamp(stage, 0, static_cast<int>(m_views.size()) - 1);
    const StageFraming::Shot shot = WantedShot(stage);
    m_shot = AboutMiddle(shot, stage);
    m_stage = stage;
    // Exactly the stage's framing, whatever the content's turn now (the checker projects the target).
    StageFraming::Apply(shot, *m_rotator, *m_camera);
    PlaceFollowers(shot.orthographicSize);
}

void StageCamera::Place() {
    // The pivot is shown where the middle's place puts it at the content's turn now.
    const Engine::GameObject& content = m_rotator->Owner();
    const Engine::Vec3 middle = content.Position() + content.Rotation() * m_middle - m_rotator->HomePivot();
    const Engine::Vec3 v = m_camera->Owner().Rotation().Inverse() * middle;
    StageFraming::Apply({m_shot.orthographicSize, m_shot.pivotInView - Engine::Vec2{v.x, v.y}}, *m_rotator,
                        *m_camera);
    PlaceFollowers(m_shot.orthographicSize);
}

void StageCamera::PlaceFollowers(float orthographicSize) {
    const float ratio = m_boundSize > 0 ? orthographicSize / m_boundSize : 1;
    // Half the view's extent; a backdrop grows (never shrinks) to cover it at any shape of the screen,
    // so a wide screen shows no bars beside it.
    const float halfHeight = orthographicSize, halfWidth = halfHeight * m_camera->Aspect();
    for (const Follower& f : m_followers)
        if (Engine::GameObject* o = f.object.Get()) {
            const Engine::Vec3 offset{f.offset.x * ratio, f.offset.y * ratio, f.offset.z};
            o->SetPosition(Owner().Position() + Owner().Rotation() * offset);
            const float coverX = COVER_SLACK * 2 * (halfWidth + std::abs(offset.x));
            const float coverY = COVER_SLACK * 2 * (halfHeight + std::abs(offset.y));
            o->SetLocalScale(Engine::Vec3{std::max(f.scale.x * ratio, coverX),
                                          std::max(f.scale.y * ratio, coverY), f.scale.z});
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
    if (m_stage < 0) {
        SnapToStage(stage);
        return;
    }
    m_stage = stage;
    const PlayerRotator& rotator = *m_rotator;
    m_idleSeconds = rotator.GameStartedOnce() ? 0 : m_idleSeconds + Engine::Time::DeltaTime();
    const StageFraming::Shot want = rotator.LevelDone() ? SpinShot(END_BAND_BOTTOM_SHARE, 1)
                                    : m_idleSeconds > ATTRACT_AFTER
                                        ? SpinShot(START_BAND_BOTTOM_SHARE, START_BAND_TOP_SHARE)
                                        : AboutMiddle(WantedShot(stage), stage);
    const float k = 1 - std::exp(-EASE_RATE * Engine::Time::DeltaTime());
    m_shot.orthographicSize += (want.orthographicSize - m_shot.orthographicSize) * k;
    m_shot.pivotInView = m_shot.pivotInView + (want.pivotInView - m_shot.pivotInView) * k;
    Place();
}
