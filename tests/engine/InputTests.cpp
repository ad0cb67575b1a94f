/*
 * Checks how raw input fed between frames turns into what game code reads during a frame. A test
 * writes to the input state through In(), calls world.Step to latch what was fed, and then reads
 * the static Input functions, so a feed without a step after it leaves the buttons, keys, touches
 * and axes as they were. Screen size and safe area are the exception and change with no step.
 * Where the value seen inside an update matters, a component records one snapshot per frame, and
 * the test compares the list afterwards.
 */
#include "engine/input/Input.h"
#include "engine/input/Script.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Engine;

namespace {

constexpr double INPUT_FRAME = 1.0 / 60;

struct Snapshot {
    bool held, down, up;
    int touches;
};

// Reads the input in its update, as game code does.
struct Reader : Component {
    std::vector<Snapshot> frames;
    void OnUpdate() override {
        // The initializer is positional, so its order must match the fields of Snapshot; three of
        // them are bools, and swapping those would still compile.
        frames.push_back({Input::GetMouseButton(0), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0),
                          Input::TouchCount()});
    }
};

class InputTest : public ::testing::Test {
protected:
    // Returns a reference to the state behind the static Input functions, so what a test feeds
    // here is what those functions report after the next step.
    InputState& In() { return Input::State(); }
    World world;
};

} // namespace

TEST_F(InputTest, FedValuesAreLatchedAtTheStartOfTheNextFrame) {
    auto* reader = world.CreateObject("Reader")->AddComponent<Reader>();
    In().SetButton(true);
    EXPECT_FALSE(Input::GetMouseButton(0)); // not before the frame starts
    world.Step(INPUT_FRAME);
    world.Step(INPUT_FRAME);
    In().SetButton(false);
    world.Step(INPUT_FRAME);
    world.Step(INPUT_FRAME);
    // ASSERT rather than EXPECT, because the loop below indexes the vector and must not run if an
    // update was missed.
    ASSERT_EQ(reader->frames.size(), 4u);
    // One row per step, with the columns held, down, up. The release in row 2 shows up as true
    // while held is already false.
    const bool expected[4][3] = {
        {true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reader->frames[i].held, expected[i][0]) << "frame " << i;
        EXPECT_EQ(reader->frames[i].down, expected[i][1]) << "frame " << i;
        EXPECT_EQ(reader->frames[i].up, expected[i][2]) << "frame " << i;
    }
}

// Comparing only the held state of two frames would miss this tap, as it is false in both. The
// press and the release must each be remembered until the next step, and then last for one frame
// only.
TEST_F(InputTest, APressAndReleaseBetweenFramesIsStillSeenGoingDownAndUp) {
    In().SetButton(true);
    In().SetButton(false);
    world.Step(INPUT_FRAME);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    world.Step(INPUT_FRAME);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, TouchesHavePhasesAndDeltasAndCountAsThePrimaryButton) {
    In().BeginTouch(7, {100, 200});
    world.Step(INPUT_FRAME);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // GetTouch takes an index into the current touches, not a finger id: finger 7 sits at index 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2::Zero());
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), (Vec2{100, 200}));
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0); // the pointer's jump to the finger is no movement

    In().MoveTouch(7, {130, 190});
    world.Step(INPUT_FRAME);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{30, -10}));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3);  // 30 px × 0.1
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1); // −10 px × 0.1

    world.Step(INPUT_FRAME);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);

    In().EndTouch(7);
    world.Step(INPUT_FRAME);
    // An ended touch stays in the list for the one frame that reports Ended, so that game code can
    // see it; the step after that drops it.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    world.Step(INPUT_FRAME);
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, TwoFingersKeepTheirOrderAndTheFirstDrivesThePointer) {
    In().BeginTouch(1, {10, 10});
    In().BeginTouch(2, {500, 500});
    world.Step(INPUT_FRAME);
    // The moves are fed in reverse order on purpose: the index of a touch follows the order in
    // which the fingers began, not the order of their moves.
    In().MoveTouch(2, {520, 500});
    In().MoveTouch(1, {15, 10});
    world.Step(INPUT_FRAME);
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{5, 0}));
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, (Vec2{20, 0}));
    // Finger 1 moved 5 px, and 5 × 0.1 = 0.5. Had finger 2 driven the pointer, its 20 px would
    // give 2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.5f);
}

TEST_F(InputTest, MouseAxesScaleWithTheSensitivity) {
    In().SetPointer({100, 100}); // the first position: no movement yet
    world.Step(INPUT_FRAME);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
    In().SetMouseSensitivity(0.5f);
    In().SetPointer({140, 80});
    // The new factor applies to the movement latched by this step: (140 − 100) × 0.5 = 20 and (80
    // − 100) × 0.5 = −10.
    world.Step(INPUT_FRAME);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 20);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -10);
    EXPECT_EQ(Input::MousePosition(), (Vec2{140, 80}));
}

TEST_F(InputTest, BadRequestsThrowNamingTheInput) {
    world.Step(INPUT_FRAME);
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
    // A try block instead of EXPECT_THROW, because the message is checked too: it must contain the
    // name of the unknown axis.
    try {
        Input::GetAxis("Jump");
        // Reached only if GetAxis returns normally; FAIL also leaves the test, so the checks below
        // are skipped then.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("Jump"), std::string::npos);
    }
    EXPECT_THROW(In().SetKey(static_cast<Key>(99), true), std::out_of_range);
    EXPECT_THROW(Input::GetMouseButton(3), std::out_of_range);
    EXPECT_THROW(In().MoveTouch(9, {}), std::invalid_argument);
    EXPECT_THROW(In().EndTouch(9), std::invalid_argument);
    In().BeginTouch(1, {});
    // No step lies between the two calls, so a finger counts as down from the moment it is fed,
    // not from the frame that latches it.
    EXPECT_THROW(In().BeginTouch(1, {}), std::invalid_argument);
    EXPECT_THROW(In().SetScreenSize(0, 100), std::invalid_argument);
}

TEST_F(InputTest, ScreenSizeAndSafeArea) {
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 540, 960}));
    In().SetScreenSize(1080, 1920);
    EXPECT_EQ(Screen::Width(), 1080); // at once
    // The safe area covered the whole screen before, and it follows the new size without being
    // set.
    EXPECT_EQ(Screen::SafeArea().yMax(), 1920);
    Screen::SetSafeArea({0, 60, 1080, 1740});
    EXPECT_EQ(Screen::SafeArea().y, 60);
    // The rectangle holds x, y, width and height, so yMax is 60 + 1740 = 1800.
    EXPECT_EQ(Screen::SafeArea().yMax(), 1800);
}

TEST_F(InputTest, ScriptFeedsActionsJustBeforeTheirFrame) {
    auto* reader = world.CreateObject("Reader")->AddComponent<Reader>();
    InputScript script(world);
    // The first argument is the frame, counted from 1, so frame n is found in reader->frames[n -
    // 1]. The click presses in frame 6 and lifts in frame 7, which is why the run needs seven
    // frames.
    script.TouchDown(2, 0, {10, 10}).TouchMove(3, 0, {20, 10}).TouchUp(4, 0).Click(6, {5, 5});
    script.Run(7, INPUT_FRAME);
    EXPECT_TRUE(script.Empty());
    ASSERT_EQ(reader->frames.size(), 7u);
    EXPECT_EQ(reader->frames[0].touches, 0);
    EXPECT_TRUE(reader->frames[1].down); // frame 2
    EXPECT_TRUE(reader->frames[2].held);
    EXPECT_TRUE(reader->frames[3].up); // frame 4: the finger lifts
    EXPECT_EQ(reader->frames[4].touches, 0);
    EXPECT_TRUE(reader->frames[5].down); // frame 6: the click's press
    EXPECT_TRUE(reader->frames[6].up);
}

// Keys latch as buttons do: held from the frame after they went down, "down" for exactly one frame (a
// tap between two frames too); the arrows make the two axes; losing the focus lets every key go.
TEST_F(InputTest, KeysLatchAndTheArrowsMakeTheAxes) {
    In().SetKey(Key::Right, true);
    EXPECT_FALSE(Input::GetKey(Key::Right));
    world.Step(INPUT_FRAME);
    EXPECT_TRUE(Input::GetKey(Key::Right));
    EXPECT_TRUE(Input::GetKeyDown(Key::Right));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0);
    world.Step(INPUT_FRAME);
    EXPECT_FALSE(Input::GetKeyDown(Key::Right));
    In().SetKey(Key::Left, true);
    In().SetKey(Key::Down, true);
    world.Step(INPUT_FRAME);
    // Right is still held from the start of the test, so it and Left cancel out to 0, while Down
    // alone gives −1.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    EXPECT_EQ(Input::GetAxis("Vertical"), -1);
    // A tap between two frames: never held, but down once.
    In().SetKey(Key::Enter, true);
    In().SetKey(Key::Enter, false);
    world.Step(INPUT_FRAME);
    EXPECT_TRUE(Input::GetKeyDown(Key::Enter));
    EXPECT_FALSE(Input::GetKey(Key::Enter));
    In().ReleaseKeys();
    // The release is latched like other key changes, so the keys read as up after this step.
    world.Step(INPUT_FRAME);
    EXPECT_FALSE(Input::GetKey(Key::Right));
    EXPECT_FALSE(Input::GetKey(Key::Down));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
}
