// The snap catches what looks joined: on shipped levels, every stage snaps from a rest anywhere inside
// the looks-joined window the checker reports (corners included), and a rest just outside it (and
// outside the data's tolerance) looks broken and does not snap.
#include "tests/support/LevelsFixture.h"

#include "base/GameplayEvents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "puzzle/PlayerRotator.h"
#include "puzzle/StageSnap.h"

#include <string>

namespace LevelsTest {

using namespace TestSupport;
namespace {

class SnapWindowTest : public LevelsFixture {
protected:
    PlayerRotator& Start(const std::string& level) { return StartLevel(level); }
    // Puts the content at rest at `euler` on stage `stage` and runs one frame: did it snap?
    bool SnapsFrom(PlayerRotator& r, int stage, Engine::Vec3 euler) {
        r.m_currentStageNum = stage;
        r.m_ready = true;
        r.m_aligned = false;
        r.Owner().SetEulerAngles(euler);
        r.m_rotatingParentRB->SetAngularVelocity(Engine::Vec3::Zero());
        Steps(1);
        const bool snapped = r.m_aligned;
        Steps(25); // the snap's ease runs out
        return snapped;
    }
    static const Engine::Camera& CameraOf(const PlayerRotator& r) {
        return *r.Owner().Parent()->GetComponentInChildren<Engine::Camera>(false);
    }
};

TEST_F(SnapWindowTest, EveryRestThatLooksJoinedSnapsAndOneThatLooksBrokenDoesNot) {
    // Level 1 (yaw only), level 3 (B05, the 7.8 degrees off that looked joined), a three-stage level.
    for (const char* level : {"J01", "B05", "B18"}) {
        PlayerRotator& r = Start(level);
        const Engine::Quat camera = CameraOf(r).Owner().Rotation();
        for (int stage = 0; stage < static_cast<int>(r.m_alignedEulers.size()); ++stage) {
            const Engine::Vec3 target = r.m_alignedEulers[static_cast<size_t>(stage)];
            const StageSnap::Window w = StageSnap::LooksJoined(r, camera, stage);
            ASSERT_LE(w.gapAtEdge, StageSnap::LOOKS_JOINED) << level;
            for (float sx : {-0.95f, 0.0f, 0.95f})
                for (float sy : {-0.95f, 0.0f, 0.95f}) {
                    const Engine::Vec3 rest =
                        target + Engine::Vec3{sx * w.halfWidth.x, sy * w.halfWidth.y, 0};
                    EXPECT_TRUE(SnapsFrom(r, stage, rest))
                        << level << " stage " << stage + 1 << " from " << rest.x << ", " << rest.y;
                }
            // A degree past the window's corners (and past the data's tolerance): the worst of them looks
            // broken, and does not snap.
            const float px = r.m_lockXCompletely ? 0 : std::max(w.halfWidth.x, r.m_acceptableRange) + 1;
            const float py = r.m_lockYCompletely ? 0 : std::max(w.halfWidth.y, r.m_acceptableRange) + 1;
            Engine::Vec3 off = target;
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) {
                    const Engine::Vec3 corner = target + Engine::Vec3{sx * px, sy * py, 0};
                    if (StageSnap::JointGap(r, camera, stage, corner) >
                        StageSnap::JointGap(r, camera, stage, off))
                        off = corner;
                }
            EXPECT_GT(StageSnap::JointGap(r, camera, stage, off), StageSnap::LOOKS_JOINED) << level;
            EXPECT_FALSE(SnapsFrom(r, stage, off)) << level << " stage " << stage + 1;
        }
    }
}

} // namespace
} // namespace LevelsTest
