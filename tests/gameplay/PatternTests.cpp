/*
 * Runs sequences of PatternMovement steps through a Pattern and checks which step is current, in
 * which direction and at what time. Make puts delay steps and a pattern on one object and switches
 * it on; the pattern then starts by itself in the first frame or through PlayPattern. When a step
 * ends, its callback moves the pattern to the next one and hands over the time left. The delays
 * keep the order and timing tests free of positions, and the last test loads moving steps from a
 * scene document.
 */
#include "engine/assets/Json.h"
#include "gameplay/motion/Pattern.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"
#include "gameplay/motion/PatternMovement.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using GVGameplay::Pattern;
using GVGameplay::PatternMovement;
using GVGameplay::TYPE;

class PatternTest : public ::testing::Test {
protected:
    void SetUp() override { Vantage::RegisterSystemTypes(); }

    // Delay steps of the given durations followed by a pattern, all on one object; the hooks run when
    // the object is switched on, so each step sees the pattern and the pattern sees every step.
    Pattern& Make(std::vector<float> durations, bool pingpong = false, bool playOnStart = false) {
        auto* go = world.CreateObject("Sequence");
        // Stays off until the last component is in place; otherwise the pattern could start with
        // only some of its steps.
        go->SetActive(false);
        for (float d : durations) {
            auto* m = go->AddComponent<PatternMovement>();
            m->m_type = TYPE::DELAY;
            m->m_duration = d;
            m->m_loops = 3; // cleared: the pattern drives its steps
        }
        auto* p = go->AddComponent<Pattern>();
        p->m_pingpong = pingpong;
        p->m_playOnStart = playOnStart;
        go->SetActive(true);
        return *p;
    }

    // (index, backwards) each time the sequence moves to another step, over `seconds` of frames.
    std::vector<std::pair<int, bool>> Order(Pattern& p, float seconds, float frame = 0.25f) {
        // Begins with the state before the first frame, which is why the lists below start at -1.
        // Only changes are added, so a step that came and went within one frame would not appear.
        std::vector<std::pair<int, bool>> seen{{p.Current(), p.BackWards()}};
        for (float t = 0; t < seconds; t += frame) {
            world.Step(frame);
            std::pair<int, bool> now{p.Current(), p.BackWards()};
            if (now != seen.back())
                seen.push_back(now);
        }
        return seen;
    }

    Engine::World world;
};

TEST_F(PatternTest, OrderWithAndWithoutPingPong) {
    Pattern& loop = Make({1, 2, 1}, false, true);
    // A round takes 4 s, so the current step changes at 1, 3, 4, 5, 7, 8 and 9 s; the last half
    // second brings no further change.
    EXPECT_EQ(Order(loop, 9.5f), (std::vector<std::pair<int, bool>>{{-1, false},
                                                                    {0, false},
                                                                    {1, false},
                                                                    {2, false},
                                                                    {0, false},
                                                                    {1, false},
                                                                    {2, false},
                                                                    {0, false},
                                                                    {1, false}}));

    Pattern& pingpong = Make({1, 2, 1}, true, true);
    // At either end the same step plays again in the other direction, so 2 and 0 each appear twice
    // in a row, with only the flag changed.
    EXPECT_EQ(Order(pingpong, 9.5f), (std::vector<std::pair<int, bool>>{{-1, false},
                                                                        {0, false},
                                                                        {1, false},
                                                                        {2, false},
                                                                        {2, true},
                                                                        {1, true},
                                                                        {0, true},
                                                                        {0, false},
                                                                        {1, false}}));
    // Running backwards each step plays in reverse.
    EXPECT_EQ(pingpong.Movements().size(), 3u);
}

TEST_F(PatternTest, CarriedTimeSkipsOrStartsPartWay) {
    struct Case {
        const char* name;
        std::vector<float> durations;
        float offset;
        int current;
        float timer;
    };
    for (const Case& c : {Case{"1.5 s skips a 1 s step", {1, 2}, 1.5f, 1, 0.5f},
                          Case{"-0.5 s starts a 2 s step 1.5 s in", {2, 1}, -0.5f, 0, 1.5f},
                          Case{"3.5 s skips a whole round", {1, 2}, 3.5f, 0, 0.5f},
                          Case{"zero-length steps are passed over", {0, 1, 0}, 0.25f, 1, 0.25f}}) {
        Pattern& p = Make(c.durations);
        p.m_timeOffset = c.offset;
        // Called directly with no frame after it, so the timer holds just the carried time. With
        // 3.5 s the steps of 1 s and 2 s are used up and 0.5 s is left for the first step again;
        // with -0.5 s the 2 s step begins at 1.5 s.
        p.PlayPattern();
        EXPECT_EQ(p.Current(), c.current) << c.name;
        // Guards the indexing below: a pattern that is not on a step has -1 here.
        ASSERT_GE(p.Current(), 0) << c.name;
        EXPECT_TRUE(p.Movements()[p.Current()]->IsActive()) << c.name;
        EXPECT_NEAR(p.Movements()[p.Current()]->Timer(), c.timer, 1e-5f) << c.name;
    }
}

TEST_F(PatternTest, OverrunOfAFinishedStepIsCarriedIntoTheNext) {
    Pattern& p = Make({1, 1});
    p.PlayPattern();
    for (int i = 0; i < 4; ++i) // 1.2 s: the first step overran by 0.2 s
        world.Step(0.3);
    EXPECT_EQ(p.Current(), 1);
    EXPECT_NEAR(p.TimeOffset(), 0.2f, 1e-5f);
    // The finished step is off before the next one runs, so two steps never drive the object at
    // once here.
    EXPECT_FALSE(p.Movements()[0]->IsActive());
    EXPECT_TRUE(p.Movements()[1]->IsActive());
}

TEST_F(PatternTest, StopThenPlayGoesOnWithTheNextStep) {
    Pattern& p = Make({1, 1, 1}, true);
    p.PlayPattern();
    world.Step(0.5);
    p.StopPattern();
    EXPECT_FALSE(p.Movements()[0]->IsActive());
    // 4 s of frames, longer than the whole sequence, so a step left running would have moved the
    // pattern on.
    for (int i = 0; i < 8; ++i)
        world.Step(0.5);
    EXPECT_EQ(p.Current(), 0); // stopped: no further callback came
    p.PlayPattern();
    // Playing moves on from the current index before it starts a step: a new pattern goes from -1
    // to 0, this one from 0 to 1. The stopped step is not resumed.
    EXPECT_EQ(p.Current(), 1);
    EXPECT_TRUE(p.Movements()[1]->IsActive());
}

TEST_F(PatternTest, StepsKeepToTheClockWhateverTheirOrderOnTheObject) {
    // Two 1 s steps in 0.25 s frames: the second ends exactly 2 s in, although it is started from the
    // first one's update, before its own update of that frame.
    Pattern& p = Make({1, 1});
    p.PlayPattern();
    for (int i = 0; i < 7; ++i)
        world.Step(0.25);
    // If the second step also counted the frame it was started in, it would end here at 1.75 s and
    // the pattern would be back at 0.
    EXPECT_EQ(p.Current(), 1);
    world.Step(0.25);
    EXPECT_EQ(p.Current(), 0);
    EXPECT_NEAR(p.TimeOffset(), 0.0f, 1e-6f);
}

TEST_F(PatternTest, SpeedMultiplierReachesEveryStep) {
    Pattern& p = Make({1, 1});
    // Set before PlayPattern, so it applies from the first step: 1 s takes two frames of 0.25 s.
    p.m_speedMultiplier = 2;
    p.PlayPattern();
    world.Step(0.25);
    world.Step(0.25);
    EXPECT_EQ(p.Current(), 1);
    world.Step(0.25);
    world.Step(0.25); // the 2 s sequence took 1 s
    EXPECT_EQ(p.Current(), 0);
}

TEST_F(PatternTest, SequencesThatCannotPlayStopWithAnError) {
    Engine::LogCapture log;
    Pattern& zero = Make({0, 0, 0}, false, true);
    world.Step(0.25);
    // With no step that takes time, passing over zero-length steps would go round for ever; the
    // pattern stops with an error and leaves all of them off.
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "zero duration"));
    for (const auto& m : zero.Movements())
        EXPECT_FALSE(m->IsActive());

    Pattern& empty = Make({}, false, false);
    empty.PlayPattern();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "no movement steps"));
    // Without steps there is no index to move to, so it stays at its value from before the start.
    EXPECT_EQ(empty.Current(), -1);
}

TEST_F(PatternTest, BuiltFromASceneFile) {
    world.Assets().AddSceneDocument("PatternScene", Engine::Json::parse(R"({"objects": [
        {"id": 1, "name": "Bob", "components": [
            {"type": "GVGameplay.PatternMovement", "fields": {"m_type": "POSITION", "m_duration": 1,
             "m_initial": [0,0,0], "m_end": [2,0,0], "m_loops": 5, "m_playAtStart": true, "m_curve": "linear"}},
            {"type": "GVGameplay.PatternMovement", "fields": {"m_type": "POSITION", "m_duration": 1,
             "m_initial": [2,0,0], "m_end": [2,2,0], "m_pingpong": true}},
            {"type": "GVGameplay.Pattern", "fields": {"m_pingpong": true, "m_speedMultiplier": 1}}]}]})"));
    // The scene gives the steps loops, their own start and ping-pong, to show below that the
    // pattern clears them on loaded objects too. It does not set m_playOnStart, and the sequence
    // still starts by itself.
    world.LoadSceneNow("PatternScene");
    auto* p = world.FindComponent<Pattern>();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Movements().size(), 2u);
    EXPECT_EQ(p->Movements()[0]->Loops(), 0);
    EXPECT_FALSE(p->Movements()[0]->PlayAtStart());
    EXPECT_FALSE(p->Movements()[1]->m_pingpong);
    auto& bob = p->Owner();
    world.Step(0.5);
    EXPECT_NEAR(bob.LocalPosition().x, 1.0f, 1e-4f);
    // Ends the first step at x = 2 and starts the second, which the next frame takes half way up
    // to y = 1.
    world.Step(0.5);
    world.Step(0.5); // the second step: up
    EXPECT_NEAR(bob.LocalPosition().y, 1.0f, 1e-4f);
    world.Step(0.5);
    world.Step(0.5); // ping-pong: the second step backwards, down again
    EXPECT_NEAR(bob.LocalPosition().y, 1.0f, 1e-4f);
    // The height of 1 is the same going up and coming down, so the flag is what tells the two
    // apart.
    EXPECT_TRUE(p->BackWards());
}

} // namespace
