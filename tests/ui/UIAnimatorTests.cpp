// The screen animation driver: when a requested state counts as started and finished, the callback
// exactly once and only for the last request, dropped requests, resuming after a switch-off, and the
// relative-position step.
#include "tests/support/ScreenFixture.h"

#include <cmath>
#include <stdexcept>

namespace ScreenTest {

using namespace TestSupport;
namespace {

using GVCore::UI::UIAnimator;

class UIAnimatorTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        auto tmpl = World().Assets().LoadTemplate("Prefabs/Test/Animated");
        ASSERT_NE(tmpl, nullptr);
        m_object = World().Instantiate(*tmpl);
        m_driver = m_object->GetComponent<UIAnimator>();
        m_animator = m_object->GetComponent<Engine::Animator>();
        ASSERT_NE(m_driver, nullptr);
        ASSERT_NE(m_animator, nullptr);
        Step(); // the default state starts
    }
    // A callback that counts its calls and records the animator's normalised time at each.
    UIAnimator::Callback Counter(int& calls, float* timeAtCall = nullptr) {
        return [this, &calls, timeAtCall] {
            ++calls;
            if (timeAtCall)
                *timeAtCall = m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
        };
    }

    Engine::GameObject* m_object = nullptr;
    UIAnimator* m_driver = nullptr;
    Engine::Animator* m_animator = nullptr;
};

TEST_F(UIAnimatorTest, CreationTakesTheAnimatorOfTheSameObject) {
    EXPECT_EQ(m_driver->GetAnimator(), m_animator);
    Step(); // the driver sees the state the animator started by itself
    EXPECT_EQ(m_driver->GetCurrentAnim(), "idle") << "the listed default state became active by itself";
}

TEST_F(UIAnimatorTest, TheCallbackComesOnceOnTheFirstFrameAtTheEndOfTheState) {
    int calls = 0;
    float timeAtCall = -1;
    m_driver->PlayAnimation("start_screen_out", Counter(calls, &timeAtCall), 0, false);
    EXPECT_TRUE(m_driver->m_incomingUIAnimState.has_value());
    int frames = 0;
    float lastTimeBefore = -1;
    while (calls == 0 && frames < 120) {
        lastTimeBefore = m_driver->m_currentClipTime;
        Step();
        ++frames;
    }
    ASSERT_EQ(calls, 1);
    EXPECT_GE(timeAtCall, 1.0f);
    EXPECT_LT(lastTimeBefore, 1.0f) << "not one frame later than needed";
    // 0.5 s at 60 frames per second, plus the frame the play takes effect in and the one that sees it.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 33);
    EXPECT_EQ(m_driver->GetCurrentAnim(), "start_screen_out");
    EXPECT_TRUE(m_driver->m_activeAnimHasFinished);
    Step(120);
    EXPECT_EQ(calls, 1);
}

TEST_F(UIAnimatorTest, AZeroLengthClipFinishesOnTheFrameAfterItBecameActive) {
    int calls = 0;
    m_driver->PlayAnimation("zero", Counter(calls), 0, false);
    Step(); // the play takes effect
    Step(); // the driver sees the state: active
    EXPECT_EQ(m_driver->GetCurrentAnim(), "zero");
    EXPECT_EQ(calls, 0);
    Step();
    EXPECT_EQ(calls, 1);
}

TEST_F(UIAnimatorTest, OnlyTheLastRequestsCallbackIsEverCalled) {
    int first = 0, second = 0, third = 0;
    m_driver->PlayAnimation("long", Counter(first), 0, false);
    Step(10);
    m_driver->PlayAnimation("zero", Counter(second), 0, false);
    m_driver->PlayAnimation("start_screen_out", Counter(third), 0, false); // before "zero" was seen
    Step(120);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 1);
}

TEST_F(UIAnimatorTest, ACallbackMayRequestTheNextState) {
    int calls = 0;
    m_driver->PlayAnimation(
        "zero", [&] { m_driver->PlayAnimation("start_screen_out", Counter(calls), 0, false); }, 0, false);
    Step(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_driver->GetCurrentAnim(), "start_screen_out");
}

TEST_F(UIAnimatorTest, RequestsThatCannotPlayAreDroppedAndNeverCallBack) {
    int calls = 0;
    // Not listed by the driver (the animator has it).
    m_driver->PlayAnimation("unlisted", Counter(calls), 0, false);
    EXPECT_FALSE(m_driver->m_incomingUIAnimState.has_value());
    // The animator is off.
    m_animator->SetEnabled(false);
    m_driver->PlayAnimation("zero", Counter(calls), 0, false);
    m_animator->SetEnabled(true);
    EXPECT_FALSE(m_driver->m_incomingUIAnimState.has_value());
    // Already playing with the check on: the running state is left alone.
    m_driver->PlayAnimation("long", nullptr, 0, false);
    Step(30);
    const float before = m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    m_driver->PlayAnimation("long", Counter(calls), 0, true);
    Step();
    EXPECT_GT(m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
    Step(200);
    EXPECT_EQ(calls, 0);

    // The object is inactive (the driver still holds its state; switch it off after a request check).
    Engine::GameObject* parent = World().CreateObject("Parent");
    m_object->SetParent(parent);
    parent->SetActive(false);
    m_driver->PlayAnimation("zero", Counter(calls), 0, false);
    parent->SetActive(true);
    Step(10);
    EXPECT_EQ(calls, 0);
}

TEST_F(UIAnimatorTest, AStateTheAnimatorDoesNotHaveStaysIncomingForever) {
    Engine::LogCapture log;
    int calls = 0;
    m_driver->PlayAnimation("ghost", Counter(calls), 0, false);
    Step(120);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(m_driver->m_incomingUIAnimState.has_value());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "ghost"));
}

TEST_F(UIAnimatorTest, AListedStateTheAnimatorMovesOnToBecomesActiveWithoutACallback) {
    int calls = 0;
    m_driver->PlayAnimation("exit_to_idle", Counter(calls), 0, false);
    Step(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_animator->CurrentStateName(), "idle");
    EXPECT_EQ(m_driver->GetCurrentAnim(), "idle");
    EXPECT_FALSE(m_driver->m_animFinishedCallback);
}

TEST_F(UIAnimatorTest, SwitchingOffAndOnResumesTheActiveStateWhereItWas) {
    int calls = 0;
    m_driver->PlayAnimation("long", Counter(calls), 0, false);
    Step(62); // about half of the 2 s state
    const float stored = m_driver->m_currentClipTime;
    ASSERT_GT(stored, 0.4f);
    m_object->SetActive(false);
    EXPECT_FALSE(m_animator->Enabled());
    Step(30);
    m_object->SetActive(true);
    EXPECT_TRUE(m_animator->Enabled());
    Step();
    EXPECT_EQ(m_animator->CurrentStateName(), "long");
    EXPECT_NEAR(m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime, stored, 0.02f);
    Step(90);
    EXPECT_EQ(calls, 1) << "the resumed state still finishes once";
}

TEST_F(UIAnimatorTest, ARelativeStateMovesOnlyItsAxesFromWhereTheObjectStood) {
    m_object->SetLocalPosition({5, 7, -2});
    m_driver->PlayAnimation("move", nullptr, 0, false);
    Step(31); // about half of the 1 s clip, which animates x from 0 to 10
    EXPECT_NEAR(m_object->LocalPosition().x,
                5 + 10 * m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1e-3f);
    EXPECT_EQ(m_object->LocalPosition().y, 7.0f) << "an axis the clip does not animate stays";
    EXPECT_EQ(m_object->LocalPosition().z, -2.0f);
    Step(60);
    EXPECT_NEAR(m_object->LocalPosition().x, 15, 1e-3f);
    EXPECT_EQ(m_object->LocalPosition().y, 7.0f);
    // Once the animator is stopped nothing moves.
    m_driver->StopAnimator();
    const Engine::Vec3 stopped = m_object->LocalPosition();
    Step(10);
    EXPECT_EQ(m_object->LocalPosition(), stopped);
}

TEST_F(UIAnimatorTest, ARelativeStateThatMovesOnByItselfKeepsItsOffsetOnTheWay) {
    // The clip animates x from 0 to 10 and moves on to "idle", which animates nothing: on every frame,
    // the one it moves on in included, x stands at the offset 5 plus the animated value.
    m_object->SetLocalPosition({5, 0, 0});
    m_driver->PlayAnimation("move_to_idle", nullptr, 0, false);
    float last = 5;
    for (int frame = 0; frame < 90; ++frame) {
        Step();
        const float x = m_object->LocalPosition().x;
        EXPECT_GE(x, last - 1e-3f) << "frame " << frame << ", state " << m_animator->CurrentStateName();
        last = x;
    }
    EXPECT_EQ(m_driver->GetCurrentAnim(), "idle");
    EXPECT_NEAR(m_object->LocalPosition().x, 15, 1e-3f);
}

TEST_F(UIAnimatorTest, ABlendedStateStartsWhereTheObjectStoodAndEndsOnTheAnimation) {
    m_object->SetLocalPosition({20, 0, 0});
    m_driver->PlayAnimation("move_blend", nullptr, 0, false);
    Step(); // the play takes effect; not yet seen by the driver: weight 0
    EXPECT_NEAR(m_object->LocalPosition().x, 20, 1e-3f);
    Step(30);
    const float w = m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    ASSERT_GT(w, 0.3f);
    ASSERT_LT(w, 0.7f);
    const float animated = 10 * w;
    EXPECT_NEAR(m_object->LocalPosition().x, animated + (20 - animated) * (1 - w), 1e-3f);
    Step(60);
    EXPECT_NEAR(m_object->LocalPosition().x, 10, 1e-3f) << "from the end on it follows the animation";
}

TEST_F(UIAnimatorTest, AnAnimationEventCallsThePendingCallbackOnce) {
    int calls = 0;
    m_driver->PlayAnimation("long", Counter(calls), 0, false);
    EXPECT_TRUE(Engine::InvokeMethod(*m_object->GetComponent<UIAnimator>(), "AnimationFinished"));
    m_driver->AnimationFinished();
    EXPECT_EQ(calls, 1);
    Step(200);
    EXPECT_EQ(calls, 1);
}

TEST_F(UIAnimatorTest, TheStateListKeepsNamesUniqueAndForgetsHashesOnRename) {
    UIAnimator fresh;
    EXPECT_EQ(fresh.GetCurrentAnim(), "");
    fresh.AddState("a");
    fresh.AddState("b");
    fresh.AddState("a");
    ASSERT_EQ(fresh.GetAnimationList().size(), 2u);
    EXPECT_TRUE(fresh.HasAnimationStateWithName("b"));
    EXPECT_FALSE(fresh.HasAnimationStateWithName("B"));
    EXPECT_EQ(fresh.GetAnimationList()[0].animationNameHash, -1);

    ASSERT_NE(fresh.GetAnimStateFromAnimationNameHash(Engine::Animator::StringToHash("b")), nullptr);
    EXPECT_EQ(fresh.GetAnimationList()[1].animationNameHash, Engine::Animator::StringToHash("b"));
    fresh.ChangeAnimaState(1, "c");
    EXPECT_EQ(fresh.GetAnimationList()[1].animationNameHash, -1);
    EXPECT_EQ(fresh.GetAnimStateFromAnimationName("c"), &fresh.GetAnimationList()[1]);
    EXPECT_EQ(fresh.GetAnimStateFromAnimationName("b"), nullptr);
    EXPECT_THROW(fresh.ChangeAnimaState(2, "d"), std::out_of_range);
    EXPECT_THROW(fresh.ChangeAnimaState(-1, "d"), std::out_of_range);
}

TEST_F(UIAnimatorTest, SpeedAndStopGoToTheAnimator) {
    m_driver->SetAnimatorSpeed(2);
    EXPECT_EQ(m_animator->Speed(), 2);
    m_driver->StopAnimator();
    EXPECT_FALSE(m_animator->Enabled());
}

} // namespace
} // namespace ScreenTest
