// One level played headless from the very first frame, with every part real: the game flow controller,
// the scenario generator, the rotation puzzle, the routes and the character, the screen stack with its
// screens, their animation drivers and authored clips. The test only feeds touches through the input
// layer between frames, as a player's finger would, and watches what the game does.
//
// Fixture (tests/fixtures/e2e/game): the game scene "LevelLife"; level 0 is chunk "J01" (x locked, two
// yaw stages: 0 then 90 degrees), level 1 is "J02" (one pitch stage); both end 12 units along x.
#include "base/GameplayEvents.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "game/SystemTypes.h"
#include "level/ScenarioManager.h"
#include "puzzle/Navigator.h"
#include "puzzle/PathPoint.h"
#include "puzzle/PathRoute.h"
#include "puzzle/PathRoutes.h"
#include "puzzle/PlayerRotator.h"
#include "tests/support/Events.h"
#include "tests/support/Files.h"
#include "tests/support/WorldFixture.h"
#include "ui/ScreenManager.h"
#include "ui/UIAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr int FINGER = 7;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

} // namespace

class LevelLifeTest : public TestSupport::WorldFixture {
protected:
    using Entry = TestSupport::EventLog::Entry;

    void SetUp() override {
        WorldFixture::SetUp();
        CreateWorld(TestSupport::FixtureRoot("e2e/game"));
        m_events.Subscribe();
    }

    // Steps until the condition holds (checked after each frame); fails after `limit` frames.
    template <class F> int StepUntil(F condition, int limit = 900) {
        return WorldFixture::StepUntil(condition, limit);
    }

    Engine::InputState& Input() { return Engine::Input::State(); }
    UI::Screen* Top() const { return UI::ScreenManager::Instance()->GetCurrentScreen(); }
    std::string TopName() const { return Top() ? Top()->Owner().Name() : ""; }
    PlayerRotator& Rotator(const std::string& level) const {
        Engine::GameObject* root = m_world->FindObject(level);
        if (!root)
            throw std::logic_error("level " + level + " is not loaded");
        return *root->FindChild("Level")->GetComponent<PlayerRotator>();
    }
    Engine::Camera& LevelCamera(const std::string& level) const {
        return *m_world->FindObject(level)->FindChild("Camera")->GetComponent<Engine::Camera>();
    }
    // The centre of a control of the top screen, in screen pixels.
    Vec2 ControlCentre(const std::string& child) const {
        Engine::GameObject* control = Top()->Owner().FindChild(child);
        if (!control)
            throw std::logic_error(TopName() + " has no " + child);
        return control->GetComponent<Engine::RectTransform>()->ScreenRect().center();
    }
    // A tap: the finger down for one frame, then up. Returns the frame of the release.
    long long Tap(Vec2 at) {
        Input().BeginTouch(FINGER, at);
        Step();
        Input().EndTouch(FINGER);
        Step();
        return m_world->FrameCount();
    }

    // Turns the content about y onto `targetYaw` with the finger, frame by frame, watching the view and
    // the spin as a player would; lets go once it is close and slow. Returns the frame at which the snap
    // began (the rotator reported aligned).
    long long DragYawOnto(PlayerRotator& rotator, float targetYaw) {
        Engine::Rigidbody& body = *rotator.m_rotatingParentRB;
        const Engine::Camera& camera = LevelCamera(rotator.Owner().Parent()->Name());
        const Vec3 anchor3 = camera.WorldToScreenPoint(rotator.Owner().Position());
        const Vec2 anchor{anchor3.x, anchor3.y};
        // The content follows the finger: degrees of yaw per pixel of horizontal movement.
        const float perPixel = PlayerRotator::DRAG_SIGN_YAW * rotator.DegreesPerPixel();
        bool down = false;
        Vec2 finger = anchor;
        for (int frame = 0; frame < 1800; ++frame) {
            if (rotator.m_aligned) {
                if (down)
                    Input().EndTouch(FINGER);
                return m_world->FrameCount();
            }
            const float error =
                Engine::DeltaAngle(PlayerRotator::Wrap(rotator.Owner().EulerAngles().y), targetYaw);
            const float spin = body.AngularVelocity().y;
            const bool settle = std::fabs(error) < rotator.m_acceptableRange * 0.5f &&
                                std::fabs(spin) < rotator.m_minSpeedBeforeSnap * 0.5f;
            if (settle || !rotator.m_ready) {
                if (down)
                    Input().EndTouch(FINGER);
                down = false;
            } else {
                const float wanted = Engine::Clamp(2.0f * error, -140.0f, 140.0f); // degrees per second
                const float move =
                    Engine::Clamp(wanted * static_cast<float>(FRAME) / perPixel, -60.0f, 60.0f);
                if (!down || finger.x + move < 20 || finger.x + move > Engine::Screen::Width() - 20) {
                    // Lift and put the finger down again at the content (a new touch does not move).
                    if (down) {
                        Input().EndTouch(FINGER);
                    } else {
                        finger = anchor;
                        Input().BeginTouch(FINGER, finger);
                    }
                    down = !down;
                } else {
                    finger.x += move;
                    Input().MoveTouch(FINGER, finger);
                }
            }
            Step();
        }
        ADD_FAILURE() << "the content never snapped onto yaw " << targetYaw;
        return -1;
    }

    Engine::LogCapture m_log;
    TestSupport::EventLog m_events;
};

TEST_F(LevelLifeTest, OneLevelFromTheFirstFrameToTheNextLevel) {
    ASSERT_TRUE(m_world->LoadScene("LevelLife", Engine::LoadSceneMode::Single));

    // ---- Boot: start screen pushed, level 0 requested, LevelLoaded at once ----
    Step();
    EXPECT_EQ(TopName(), "StartScreen (copy)");
    ASSERT_EQ(m_events.Names(), std::vector<std::string>{"LevelLoaded"});
    EXPECT_EQ(m_events.Last("LevelLoaded").level, 0);
    Step();
    auto* levelText = Top()->Owner().FindChild("LevelText")->GetComponent<Engine::Text>();
    EXPECT_EQ(levelText->GetText(), "Level 1");
    GameManager& game = *GameManager::Registered();
    const int loadedAt = StepUntil([&] { return game.Player() != nullptr; });
    EXPECT_LE(loadedAt, 1);
    ExpectNear(m_world->FindObject("J01")->Position(), {0, 0, 0}, 1e-5f, "first chunk");
    EXPECT_EQ(game.m_canvas->WorldCamera(), &LevelCamera("J01"));
    Navigator& player = *game.Player();
    PlayerRotator& first = Rotator("J01");

    // ---- Waiting for the tap: nothing starts ----
    Step(120);
    EXPECT_EQ(m_events.Count("GameStarted"), 0);
    EXPECT_FALSE(player.Owner().ActiveSelf());
    EXPECT_FALSE(first.m_ready);

    // ---- The tap on the start screen: its exit animation plays, then the game starts ----
    UI::Screen* start = Top();
    GVCore::UI::UIAnimator& startAnimator = *start->m_uiAnimator;
    const long long released = Tap(ControlCentre("TapArea"));
    while (m_events.Count("GameStarted") == 0) {
        ASSERT_LT(m_world->FrameCount() - released, 60) << "the game never started";
        EXPECT_FALSE(player.Owner().ActiveSelf()) << "the character moved during the exit animation";
        EXPECT_FALSE(first.m_ready);
        Step();
        if (m_events.Count("GameStarted") == 0 && m_world->FrameCount() > released + 1) {
            EXPECT_EQ(startAnimator.GetCurrentAnim(), "start_screen_out");
        }
    }
    const Entry started = m_events.Last("GameStarted");
    // The clip lasts 0.5 s: 30 frames of animation after the click took effect.
    EXPECT_GE(started.frame - released, 30);
    EXPECT_LE(started.frame - released, 32);
    EXPECT_EQ(started.level, 0);
    EXPECT_EQ(TopName(), "GameScreen (copy)");

    // ---- The intro: dropped from 30 units above the first point in 1 s ----
    const Vec3 landing = game.CurrentRoutes()->Routes().front()->Path().front()->Owner().Position();
    EXPECT_TRUE(player.Owner().ActiveSelf());
    ExpectNear(player.Owner().Position(), landing + Vec3{0, 30 * (1 - static_cast<float>(FRAME)), 0}, 1e-3f,
               "first step of the drop");
    float previousY = player.Owner().Position().y;
    const int dropFrames = StepUntil([&] {
        EXPECT_LE(player.Owner().Position().y, previousY);
        previousY = player.Owner().Position().y;
        return player.m_animator->CurrentStateName() == "PlayerBounce";
    });
    EXPECT_GE(dropFrames, 59);
    EXPECT_LE(dropFrames, 61);
    ExpectNear(player.Owner().Position(), landing, 1e-5f, "landed");

    // ---- Stage 0: the content follows a drag through the input layer ----
    StepUntil([&] { return first.m_ready; });
    ExpectNear(first.Owner().EulerAngles(), Vec3{0, 315, 0}, 0.01f, "start orientation");
    const float yawBefore = PlayerRotator::Wrap(first.Owner().EulerAngles().y);
    const Vec3 anchor = LevelCamera("J01").WorldToScreenPoint(first.Owner().Position());
    Input().BeginTouch(FINGER, {anchor.x, anchor.y});
    Step();
    for (int i = 1; i <= 8; ++i) {
        Input().MoveTouch(FINGER, {anchor.x - 4.0f * i, anchor.y});
        Step();
    }
    Input().EndTouch(FINGER);
    Step();
    // Leftwards: the near side follows to the left, a positive yaw.
    EXPECT_GT(first.m_rotatingParentRB->AngularVelocity().y, 0.1f) << "the drag gave the content no spin";
    EXPECT_GT(PlayerRotator::Wrap(first.Owner().EulerAngles().y), yawBefore + 0.5f);
    EXPECT_EQ(m_events.Count("CameraAligned"), 0);

    // ... and onto the target: the snap takes 0.3 s and ends exactly on it with CameraAligned.
    const long long snapped = DragYawOnto(first, 0);
    StepUntil([&] { return m_events.Count("CameraAligned") == 1; });
    const Entry aligned = m_events.Last("CameraAligned");
    EXPECT_GE(aligned.frame - snapped, 18);
    EXPECT_LE(aligned.frame - snapped, 20);
    ExpectNear(first.Owner().EulerAngles(), Vec3{0, 0, 0}, 1e-3f, "stage 0 target");
    EXPECT_TRUE(first.Owner().FindChild("StageEffect")->ActiveSelf());

    // ---- The walk along route 0, then the next stage ----
    const auto& route0 = game.CurrentRoutes()->Routes()[0]->Path();
    Step();
    EXPECT_NE(player.Owner().Position(), landing) << "the character did not set off";
    StepUntil([&] { return m_events.Count("RoutingFinished") == 1; });
    ExpectNear(player.Owner().Position(), route0.back()->Owner().Position(), 1e-4f, "end of route 0");
    EXPECT_EQ(m_events.Count("LevelComplete"), 0);
    EXPECT_EQ(first.m_currentStageNum, 1);
    EXPECT_TRUE(first.m_ready);
    EXPECT_FALSE(first.m_aligned);

    // ---- Stage 1, the last: LevelComplete on its RoutingFinished, the level number stored ----
    DragYawOnto(first, 90);
    StepUntil([&] { return m_events.Count("RoutingFinished") == 2; });
    const Entry complete = m_events.Last("LevelComplete");
    EXPECT_EQ(complete.frame, m_events.Last("RoutingFinished").frame);
    EXPECT_EQ(m_store->GetInt("CurrentLevel", -1), 1);
    EXPECT_EQ(player.m_animator->CurrentStateName(), "PlayerHappy");
    EXPECT_TRUE(m_world->FindObject("J01")->FindChild("Goal")->FindChild("GoalEffect")->ActiveSelf());
    EXPECT_FALSE(first.m_ready);

    // ---- The level-complete screen 1.5 s later ----
    StepUntil([&] { return TopName() == "LevelCompleteScreen (copy)"; });
    const double shownAfter = m_world->Time() - complete.time;
    EXPECT_GE(shownAfter, 1.5 - 1e-6);
    EXPECT_LT(shownAfter, 1.5 + 2 * FRAME);

    // ---- Its button, clicked on its screen rectangle: the exit animation, then the next level ----
    UI::Screen* completeScreen = Top();
    const long long clicked = Tap(ControlCentre("NextButton"));
    Step();
    EXPECT_EQ(completeScreen->m_uiAnimator->GetCurrentAnim(), "level_end_out");
    EXPECT_EQ(m_events.Count("LevelLoaded"), 1) << "the next level came before the exit animation ended";
    StepUntil([&] { return m_events.Count("LevelLoaded") == 2; });
    const Entry nextLoaded = m_events.Last("LevelLoaded");
    EXPECT_GE(nextLoaded.frame - clicked, 30);
    EXPECT_EQ(nextLoaded.level, 1);
    EXPECT_EQ(TopName(), "GameScreen (copy)");

    // Started without a tap, placed after the previous level, the same character dropped onto it; the
    // finished level stays on screen until the frame the next one arrives, and goes then.
    EXPECT_NE(m_world->FindObject("J01"), nullptr);
    StepUntil([&] { return m_events.Count("GameStarted") == 2; }, 10);
    EXPECT_EQ(m_world->FindObject("J01"), nullptr) << "the finished level was not destroyed";
    EXPECT_EQ(m_events.Last("GameStarted").level, 1);
    ExpectNear(m_world->FindObject("J02")->Position(), {12, 0, 0}, 1e-5f, "second chunk");
    EXPECT_EQ(game.Player(), &player);
    EXPECT_TRUE(player.Owner().ActiveSelf());
    const std::vector<std::string> expected = {"LevelLoaded",     "GameStarted",   "CameraAligned",
                                               "RoutingFinished", "CameraAligned", "RoutingFinished",
                                               "LevelComplete",   "LevelLoaded",   "GameStarted"};
    EXPECT_EQ(m_events.Names(), expected);
    for (const Engine::LogEntry& e : m_log.Entries())
        EXPECT_NE(e.type, Engine::LogType::Error) << e.text;
}
