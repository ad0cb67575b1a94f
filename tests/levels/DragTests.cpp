// The feel of the turn, through the engine's input layer on the shipped tutorial levels: the content
// follows the finger (a drag turns it one radian per the cluster's mean radius on the screen while the
// finger moves), a released spin settles below the snap speed within a second or two, and the drags
// the tutorials ask for solve them.
#include "tests/support/LevelsFixture.h"

#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "puzzle/PlayerRotator.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace LevelsTest {

using namespace TestSupport;
namespace {

class DragTest : public LevelsFixture {
protected:
    static constexpr int DRAG_FRAMES = 30; // half a second at 60 frames per second

    PlayerRotator& Start(const std::string& level) { return StartLevel(level); }
    Engine::InputState& In() { return Engine::Input::State(); }

    // A finger drag from `from` by `by` pixels over DRAG_FRAMES frames, held still for `hold` frames
    // (as a player does who drags onto the target), then lifted.
    void TouchDrag(Engine::Vec2 from, Engine::Vec2 by, int hold = 0) {
        In().BeginTouch(0, from);
        Steps(1);
        for (int f = 1; f <= DRAG_FRAMES; ++f) {
            In().MoveTouch(0, from + by * (static_cast<float>(f) / DRAG_FRAMES));
            Steps(1);
        }
        Steps(hold);
        In().EndTouch(0);
        Steps(1);
    }
    // The same drag with a mouse: pointer moves with the button held, no touch.
    void MouseDrag(Engine::Vec2 from, Engine::Vec2 by) {
        In().SetPointer(from);
        In().SetButton(true);
        Steps(1);
        for (int f = 1; f <= DRAG_FRAMES; ++f) {
            In().SetPointer(from + by * (static_cast<float>(f) / DRAG_FRAMES));
            Steps(1);
        }
        In().SetButton(false);
        Steps(1);
    }
    // Frames until the spin is below `speed` (rad/s); -1 when it does not get there within `limit`.
    int FramesUntilSlowerThan(const Engine::Rigidbody& body, float speed, int limit) {
        for (int f = 0; f < limit; ++f) {
            if (body.AngularVelocity().Magnitude() < speed)
                return f;
            Steps(1);
        }
        return -1;
    }
    // The total turn of a drag of `pixels` made by `drag`, measured once the spin has died away: the
    // drag's own turn and the coast of a half-second swipe, which goes on by less than as far again.
    void ExpectTheDragsTurnAndACoast(PlayerRotator& rotator, float pixels,
                                     const std::function<void()>& drag) {
        Engine::GameObject& content = rotator.Owner();
        const Engine::Rigidbody& body = *rotator.m_rotatingParentRB;
        const Engine::Quat before = content.Rotation();
        const float fingerTurn = pixels * rotator.DegreesPerPixel();
        drag();
        // Released: below the snap speed within a second or two...
        const int settle = FramesUntilSlowerThan(body, rotator.m_minSpeedBeforeSnap, 120);
        EXPECT_GE(settle, 0) << "still spinning at " << body.AngularVelocity().Magnitude()
                             << " rad/s after 2 s";
        EXPECT_LE(settle, 90);
        // ...and to rest soon after, about the vertical only.
        EXPECT_GE(FramesUntilSlowerThan(body, 0.01f, 240), 0);
        const float turned = Engine::Quat::Angle(before, content.Rotation());
        EXPECT_GT(turned, fingerTurn);
        EXPECT_LT(turned, 2 * fingerTurn);
        RecordProperty("turn_degrees", std::to_string(turned));
        RecordProperty("settle_frames", std::to_string(settle));
        EXPECT_NEAR(PlayerRotator::Wrap(content.EulerAngles().x), 0.0f, 1e-3f);
    }
};

TEST_F(DragTest, AHalfScreenTouchDragTurnsLevelZeroAsFarAsTheFingerWentAndCoastsOn) {
    PlayerRotator& rotator = Start("J01");
    EventCounter aligned(GameplayEvents::CameraAligned);
    ASSERT_EQ(Engine::Screen::Width(), 540);
    // Rightwards, away from the target (yaw -90 turns on towards -180): nothing snaps on the way.
    ExpectTheDragsTurnAndACoast(rotator, 270, [&] { TouchDrag({135, 480}, {270, 0}); });
    EXPECT_EQ(aligned.Count(), 0);
}

TEST_F(DragTest, DuringADragWhatIsUnderTheFingerStaysNearIt) {
    PlayerRotator& rotator = Start("J01");
    // The drag's turn while the finger is down is the finger's distance times the drag's degrees per
    // pixel (the cluster's size on the screen: it changes as the camera frames the stage), within a
    // degree or two of lag.
    In().BeginTouch(0, {135, 480});
    Steps(1);
    float expected = 0;
    for (int f = 1; f <= DRAG_FRAMES; ++f) {
        In().MoveTouch(0,
                       Engine::Vec2{135, 480} + Engine::Vec2{150, 0} * (static_cast<float>(f) / DRAG_FRAMES));
        expected += PlayerRotator::DRAG_SIGN_YAW * (150.0f / DRAG_FRAMES) * rotator.DegreesPerPixel();
        Steps(1);
    }
    const float turned = Engine::DeltaAngle(-90.0f, PlayerRotator::Wrap(rotator.Owner().EulerAngles().y));
    EXPECT_NEAR(turned, expected, 3.0f);
    In().EndTouch(0);
}

// The same drag (270 pixels rightwards over half a second) turns the content as far at 30, 60, 90 and
// 120 frames a second, by a finger or by the pointer alone at the input layer's default sensitivity:
// within 5% of the finger's turn at 60.
TEST_F(DragTest, TheSameDragTurnsAsFarAtEveryRefreshRateByTouchAndByPointer) {
    struct Turn {
        int fps;
        bool touch;
        float degrees;
    };
    std::vector<Turn> turns;
    for (int fps : {30, 60, 90, 120})
        for (bool touch : {true, false}) {
            PlayerRotator& rotator = Start("J01");
            ASSERT_FLOAT_EQ(In().MouseSensitivity(), Engine::InputState::DEFAULT_MOUSE_SENSITIVITY);
            const double dt = 1.0 / fps;
            const int frames = fps / 2;
            const Engine::Vec2 from{135, 480}, by{270, 0};
            const Engine::Quat before = rotator.Owner().Rotation();
            if (touch)
                In().BeginTouch(0, from);
            else {
                In().SetPointer(from);
                In().SetButton(true);
            }
            Steps(1, dt);
            for (int f = 1; f <= frames; ++f) {
                const Engine::Vec2 at = from + by * (static_cast<float>(f) / static_cast<float>(frames));
                if (touch)
                    In().MoveTouch(0, at);
                else
                    In().SetPointer(at);
                Steps(1, dt);
            }
            if (touch)
                In().EndTouch(0);
            else
                In().SetButton(false);
            // Four seconds to come to rest.
            Steps(4 * fps, dt);
            const Engine::Rigidbody& body = *rotator.m_rotatingParentRB;
            EXPECT_LT(body.AngularVelocity().Magnitude(), 0.01f) << fps << " fps";
            turns.push_back({fps, touch, Engine::Quat::Angle(before, rotator.Owner().Rotation())});
        }
    const float reference = turns[2].degrees; // the finger at 60
    ASSERT_GT(reference, 45.0f);
    std::printf("turn of a 270-pixel drag over 0.5 s (degrees; share of the finger's turn at 60 fps)\n");
    std::printf("%5s %8s %8s\n", "fps", "touch", "pointer");
    for (size_t i = 0; i < turns.size(); i += 2)
        std::printf("%5d %5.1f %3.0f%% %5.1f %3.0f%%\n", turns[i].fps, turns[i].degrees,
                    100 * turns[i].degrees / reference, turns[i + 1].degrees,
                    100 * turns[i + 1].degrees / reference);
    for (const Turn& t : turns)
        EXPECT_NEAR(t.degrees / reference, 1.0f, 0.05f) << (t.touch ? "touch" : "pointer") << " at " << t.fps
                                                        << " fps turned " << t.degrees << " degrees";
}

TEST_F(DragTest, TheTutorialDragsSolveTheTutorialLevels) {
    {
        // Level 0: start a quarter turn off; a drag to the left of a quarter turn lines it up.
        PlayerRotator& rotator = Start("J01");
        EventCounter aligned(GameplayEvents::CameraAligned);
        const float pixels = 90 / rotator.DegreesPerPixel();
        TouchDrag({500, 480}, {-pixels, 0}, 10);
        for (int f = 0; f < 180 && aligned.Count() == 0; ++f)
            Steps(1);
        EXPECT_EQ(aligned.Count(), 1);
        EXPECT_LT(Engine::Quat::Angle(rotator.Owner().Rotation(), Engine::Quat::Identity()), 0.01f);
    }
    {
        // Level 1: pitched 50 degrees; a downward drag of 50 degrees pitches it back.
        PlayerRotator& rotator = Start("J02");
        EventCounter aligned(GameplayEvents::CameraAligned);
        const float pixels = 50 / rotator.DegreesPerPixel();
        TouchDrag({270, 800}, {0, -pixels}, 10);
        for (int f = 0; f < 180 && aligned.Count() == 0; ++f)
            Steps(1);
        EXPECT_EQ(aligned.Count(), 1);
        EXPECT_LT(Engine::Quat::Angle(rotator.Owner().Rotation(), Engine::Quat::Identity()), 0.01f);
    }
}

} // namespace
} // namespace LevelsTest
