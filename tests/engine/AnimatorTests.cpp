/*
 * Steps a small world by hand and checks which state an animator is in, how far it has played,
 * what pose it wrote and which events it called. The fixture puts one controller on an object
 * named Screen, with a receiver beside the animator that logs event calls and the x position seen
 * in the late update. A play request is only queued: the next evaluation enters the state with no
 * time passing, and time runs from the evaluation after it. So the tests spend one step on
 * entering a state before they count clip time.
 */
#include "engine/EngineTypes.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Json.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// A tenth of the 0.5 s clips and a quarter of the 0.2 s one, so clip times fall on whole steps:
// 0.25 s is reached on the fifth step after the one that enters the state.
constexpr double FRAME = 0.05;

// Receives animation events and records the pose it sees after the animators ran.
struct AnimReceiver : Component {
    std::vector<std::string> calls;
    std::vector<float> lateX;
    // Logs the state as it is during the call, which shows that the event runs while its own state
    // is still current. Needs an Animator on the same object, as the lookup is not checked for
    // null.
    void Mid() { calls.push_back("Mid:" + GetCurrentStateName()); }
    void AnimationFinished() { calls.push_back("AnimationFinished"); }
    void Tick() { calls.push_back("Tick"); }
    void OnLateUpdate() override { lateX.push_back(Owner().LocalPosition().x); }
    std::string GetCurrentStateName() const { return Owner().GetComponent<Animator>()->CurrentStateName(); }
    // Clip events carry only a method's name as text; these entries tie that text to the member
    // functions.
    static void Describe(Fields<AnimReceiver>& f) {
        f.Method("Mid", &AnimReceiver::Mid)
            .Method("AnimationFinished", &AnimReceiver::AnimationFinished)
            .Method("Tick", &AnimReceiver::Tick);
    }
};

// Builds a clip with a single curve. The empty path aims it at the animator's own object, so a
// test reads the pose from that object's local x.
std::shared_ptr<AnimationClip> Clip(float length, Curve x, std::vector<AnimationEvent> events = {}) {
    auto c = std::make_shared<AnimationClip>();
    c->m_length = length;
    c->m_curves.push_back({"", "localPosition.x", std::move(x)});
    c->m_events = std::move(events);
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    // The values after each clip are speed, loop and next state. Exit lists its end event before
    // the one at 0.25 s on purpose, so firing in list order would be noticed. Hold neither loops
    // nor names a next state, so it stays on its last pose.
    void SetUp() override {
        RegisterEngineTypes();
        TypeRegistry::Global().RegisterComponent<AnimReceiver>("AnimReceiver");
        auto ctrl = std::make_shared<AnimatorController>();
        AnimatorState idle{"Idle", Clip(1, Curve::Constant(0, 1, -5)), 1, true, ""};
        AnimatorState exit{
            "Exit", Clip(0.5f, Curve::Linear(0, 0, 0.5f, 100), {{0.5f, "AnimationFinished"}, {0.25f, "Mid"}}),
            1, false, "Idle"};
        AnimatorState hold{"Hold", Clip(0.5f, Curve::Linear(0, 0, 0.5f, 10)), 1, false, ""};
        AnimatorState ticker{"Ticker", Clip(0.2f, Curve::Constant(0, 1, 1), {{0, "Tick"}}), 1, true, ""};
        AnimatorState empty{"Empty", nullptr, 1, false, ""};
        AnimatorState instant{"Instant", Clip(0, Curve::Constant(0, 1, 3)), 1, false, ""};
        // The order matters: the speed test reaches Hold as entry 2 of this list.
        ctrl->m_states = {idle, exit, hold, ticker, empty, instant};
        ctrl->m_defaultState = "Idle";
        controller = ctrl;

        GameObject* o = world.CreateObject("Screen");
        animator = o->AddComponent<Animator>();
        animator->SetController(controller);
        receiver = o->AddComponent<AnimReceiver>();
    }

    float Normalized() const { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }
    int Hash() const { return animator->GetCurrentAnimatorStateInfo(0).shortNameHash; }

    World world;
    std::shared_ptr<AnimatorController> controller;
    Animator* animator = nullptr;
    AnimReceiver* receiver = nullptr;
};

// Plays a state from its update.
struct Player : Component {
    // The flag chooses the side of the animator's evaluation on which the request is made: from
    // the update it is applied in the same frame, from the late update one frame later. Clearing
    // the name after the call makes it a single request, not one a frame.
    Animator* animator = nullptr;
    std::string state;
    bool late = false;
    void OnUpdate() override {
        if (!late && !state.empty())
            animator->Play(state), state.clear();
    }
    void OnLateUpdate() override {
        if (late && !state.empty())
            animator->Play(state), state.clear();
    }
};

} // namespace

TEST_F(AnimatorTest, HashesAreStableAndDistinct) {
    EXPECT_EQ(Animator::StringToHash("start_screen_out"),
              Animator::StringToHash(std::string("start_screen_out")));
    EXPECT_NE(Animator::StringToHash("Idle"), Animator::StringToHash("Exit"));
    // The constant does not fit an int and wraps to -2128831035, so a hash can be negative and a
    // sign test cannot tell a missing state.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Exit")));
    EXPECT_FALSE(animator->HasState(0, Animator::StringToHash("Nope")));
}

TEST_F(AnimatorTest, TheDefaultStateStartsAtTheFirstEvaluationAndWritesItsPose) {
    // No state has been entered before the first step, which reads as hash 0.
    EXPECT_EQ(Hash(), 0);
    world.Step(FRAME);
    EXPECT_EQ(Hash(), Animator::StringToHash("Idle"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(animator->Owner().LocalPosition().x, -5);
    // The controller has one layer, so index 1 is out of range and throws.
    EXPECT_THROW(animator->GetCurrentAnimatorStateInfo(1), std::out_of_range);
}

TEST_F(AnimatorTest, APlayTakesEffectAtTheNextEvaluation) {
    world.Step(FRAME);
    auto* p = animator->Owner().AddComponent<Player>();
    p->animator = animator;
    p->state = "Hold";
    p->late = true;    // after this frame's evaluation
    world.Step(FRAME); // Player starts; its late update requests the play
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(animator->HasPendingPlay());
    world.Step(FRAME);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Hold"));
    EXPECT_FLOAT_EQ(Normalized(), 0); // no time passes in the evaluation that starts it

    p->state = "Exit"; // from the update: the same frame's evaluation applies it
    p->late = false;
    world.Step(FRAME);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Exit"));
}

TEST_F(AnimatorTest, NormalisedTimeHoldsBeyondOneAndThePoseIsWrittenBeforeTheLateUpdate) {
    // The last argument is normalised: 0.2 of 0.5 s is 0.1 s, where the line from 0 to 10 gives x
    // = 2. The next step reaches 0.15 s, which is 0.3 and x = 3.
    animator->Play("Hold", 0, 0.2f);
    world.Step(FRAME); // starts at 0.2 × 0.5 s
    EXPECT_FLOAT_EQ(Normalized(), 0.2f);
    EXPECT_FLOAT_EQ(animator->Owner().LocalPosition().x, 2);
    world.Step(FRAME);
    EXPECT_NEAR(Normalized(), 0.3f, 1e-6);
    EXPECT_NEAR(receiver->lateX.back(), 3, 1e-5); // the late update saw this frame's pose
    // Twenty steps add 1 s, two lengths of the clip, so 0.3 becomes 2.3.
    for (int i = 0; i < 20; ++i)
        world.Step(FRAME);
    EXPECT_NEAR(Normalized(), 2.3f, 1e-5); // holding: time goes on, the pose stays at the end
    EXPECT_FLOAT_EQ(animator->Owner().LocalPosition().x, 10);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 0.5f);
    ASSERT_EQ(animator->GetCurrentAnimatorClipInfo(0).size(), 1u);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorClipInfo(0)[0].clip->m_length, 0.5f);
}

TEST_F(AnimatorTest, EventsFireOnceWhenCrossedInTimeOrderThenTheStateMovesOn) {
    animator->Play("Exit");
    world.Step(FRAME); // t = 0
    std::vector<float> times;
    // Mid is crossed on the fifth of these nine steps, and the later ones must not fire it again.
    for (int i = 0; i < 9; ++i) { // up to t = 0.45
        world.Step(FRAME);
        times.push_back(Normalized());
    }
    ASSERT_EQ(receiver->calls.size(), 1u);
    EXPECT_EQ(receiver->calls[0], "Mid:Exit");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Exit"));
    world.Step(FRAME); // t = 0.5: the end event, then on to Idle
    ASSERT_EQ(receiver->calls.size(), 2u);
    EXPECT_EQ(receiver->calls[1], "AnimationFinished");
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // The step that ends Exit also enters Idle at time 0 and writes Idle's pose, so x goes
    // straight to -5 with no frame left at 100.
    EXPECT_FLOAT_EQ(Normalized(), 0);
    EXPECT_FLOAT_EQ(animator->Owner().LocalPosition().x, -5);
    for (int i = 0; i < 10; ++i)
        world.Step(FRAME);
    EXPECT_EQ(receiver->calls.size(), 2u);
}

TEST_F(AnimatorTest, LoopingEventsFireEveryPassIncludingTheStart) {
    animator->Play("Ticker");
    world.Step(FRAME); // enters at 0
    world.Step(FRAME); // the first advance includes the start time: Tick
    EXPECT_EQ(receiver->calls.size(), 1u);
    for (int i = 0; i < 8; ++i) // 0.05 → 0.45 s: passes at 0.2 and 0.4
        world.Step(FRAME);
    EXPECT_EQ(receiver->calls.size(), 3u);
    // 0.45 s over a 0.2 s clip is 2.25 passes. The update below runs on to 1.45 s and crosses the
    // starts at 0.6, 0.8, 1.0, 1.2 and 1.4 s, each with a Tick of its own.
    EXPECT_NEAR(Normalized(), 2.25f, 1e-4);
    animator->Update(1.0f); // at once: five more passes
    EXPECT_EQ(receiver->calls.size(), 8u);
}

TEST_F(AnimatorTest, StatesWithoutAClipOrWithAZeroLengthClip) {
    animator->Play("Empty");
    world.Step(FRAME);
    EXPECT_TRUE(animator->GetCurrentAnimatorClipInfo(0).empty());
    // A state without a clip counts as 1 s long, so its normalised time equals seconds: one step
    // gives 0.05.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 1);
    world.Step(FRAME);
    EXPECT_NEAR(Normalized(), 0.05f, 1e-6);

    animator->Play("Instant");
    world.Step(FRAME);
    EXPECT_FLOAT_EQ(Normalized(), 0);
    world.Step(FRAME);
    // A clip of no length is over on the first advance. The test asks only for 1 or more and
    // leaves the exact value open.
    EXPECT_GE(Normalized(), 1);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorClipInfo(0)[0].clip->m_length, 0);
}

TEST_F(AnimatorTest, SpeedsScaleTimeAndUpdateAdvancesAtOnce) {
    animator->Play("Hold");
    world.Step(FRAME);
    animator->SetSpeed(2);
    // Changes the state inside the controller the animator already holds; it applies at the next
    // evaluation. The speeds multiply, 2 × 0.5 = 1, so a step of 0.05 s is 0.1 of the clip, and
    // the 0.02 s update adds 0.04.
    controller->m_states[2].m_speed = 0.5f; // Hold
    world.Step(FRAME);
    EXPECT_NEAR(Normalized(), 0.1f, 1e-6);
    animator->Update(0.02f);
    EXPECT_NEAR(Normalized(), 0.14f, 1e-6);
    animator->SetEnabled(false); // disabled animators are not evaluated by the frame
    world.Step(FRAME);
    EXPECT_NEAR(Normalized(), 0.14f, 1e-6);
}

namespace {
// Destroys the animator from inside one of its events.
struct Destroyer : Component {
    // Runs while the animator is still in the middle of calling its events.
    void Mid() { GetWorld().DestroyComponent(Owner().GetComponent<Animator>()); }
    static void Describe(Fields<Destroyer>& f) { f.Method("Mid", &Destroyer::Mid); }
};
} // namespace

TEST_F(AnimatorTest, AnAnimatorDestroyedByItsOwnEventStopsSafely) {
    TypeRegistry::Global().RegisterComponent<Destroyer>("AnimDestroyer");
    // Added after the fixture's receiver, so the receiver is called first and can still read the
    // animator's state name.
    animator->Owner().AddComponent<Destroyer>();
    animator->Play("Exit");
    // The sixth step crosses 0.25 s and destroys the animator; the remaining two run without it.
    for (int i = 0; i < 8; ++i)
        world.Step(FRAME);
    EXPECT_EQ(receiver->Owner().GetComponent<Animator>(), nullptr);
    EXPECT_EQ(receiver->calls.size(), 1u); // the receiver before the destroyer still heard Mid
    world.Step(FRAME);
}

TEST_F(AnimatorTest, UnknownStatesLogAnErrorAndChangeNothing) {
    // Enters Idle first, so there is a current state that the failed requests could have
    // disturbed.
    world.Step(FRAME);
    LogCapture cap;
    // A name and a bare hash are both refused. The error gives the name or the number asked for,
    // and the object it was asked on.
    animator->Play("Missing");
    animator->Play(12345, 0, 0);
    EXPECT_TRUE(cap.Contains(LogType::Error, "Missing"));
    EXPECT_TRUE(cap.Contains(LogType::Error, "Screen"));
    EXPECT_TRUE(cap.Contains(LogType::Error, "12345"));
    EXPECT_FALSE(animator->HasPendingPlay());
    world.Step(FRAME);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, CurvesReachChildrenAlphaAndActiveFlags) {
    GameObject* panel = world.CreateObject("Panel", &animator->Owner());
    GameObject* badge = world.CreateObject("Badge", panel);
    auto* group = panel->AddComponent<CanvasGroup>();
    auto clip = std::make_shared<AnimationClip>();
    clip->m_length = 1;
    // Paths start below the animator's object. At 0.25 the alpha is 0.25, the scale 1 + 2 × 0.25 =
    // 1.5 and the active flag still off; at 0.75 the flag is on, so a value between the two
    // switches it.
    clip->m_curves = {{"Panel", "alpha", Curve::Linear(0, 0, 1, 1)},
                      {"Panel/Badge", "active", Curve::Linear(0, 0, 1, 1)},
                      {"Panel/Badge", "localScale.y", Curve::Linear(0, 1, 1, 3)}};
    controller->m_states.push_back({"Fade", clip, 1, false, ""});
    animator->Play("Fade", 0, 0.25f);
    world.Step(FRAME);
    EXPECT_FLOAT_EQ(group->m_alpha, 0.25f);
    EXPECT_FALSE(badge->ActiveSelf());
    EXPECT_FLOAT_EQ(badge->LocalScale().y, 1.5f);
    animator->Play("Fade", 0, 0.75f);
    world.Step(FRAME);
    EXPECT_TRUE(badge->ActiveSelf());
}

TEST_F(AnimatorTest, ControllersAndClipsLoadFromDataFiles) {
    World w;
    auto clip = std::make_shared<AnimationClip>();
    clip->m_length = 2;
    w.Assets().Add("anim/Out", clip);
    w.Assets().AddSceneDocument("Anim", Json::parse(R"({"objects": [
        {"id": 1, "name": "Panel", "components": [{"type": "Animator", "fields": {"m_controller": "anim/Screen", "m_speed": 2}}]}
    ]})"));
    auto ctrl = std::make_shared<AnimatorController>();
    // The load context hands over the asset database that the clip path is looked up in, so the
    // clip has to be added before this read. The controller in turn has to be there before the
    // scene that names it loads.
    FieldCodec<std::vector<AnimatorState>>::Read(
        Json::parse(
            R"([{"m_name": "Out", "m_clip": "anim/Out", "m_next": "Idle"}, {"m_name": "Idle", "m_loop": true}])"),
        ctrl->m_states, LoadContext{"Screen.asset.json", "", 0, "m_states", &w.Assets()});
    ctrl->m_defaultState = "Out";
    w.Assets().Add("anim/Screen", ctrl);
    w.LoadSceneNow("Anim");
    auto* a = w.FindObject("Panel")->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Controller(), ctrl);
    EXPECT_FLOAT_EQ(a->Speed(), 2);
    // The first step only enters Out, however long it is. The next two advance it by 0.5 s × speed
    // 2 = 1 s each, reaching the end of the 2 s clip and moving on to Idle.
    w.Step(0.5);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Out"));
    w.Step(0.5); // at speed 2: half of the 2 s clip
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    w.Step(0.5);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}
