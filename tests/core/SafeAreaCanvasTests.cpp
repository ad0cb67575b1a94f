/*
 * Checks how GorvanCanvas fits a canvas rectangle into the screen's safe area and how it shows or
 * hides a background image. Each test sets the static Screen state, attaches the component and
 * steps a World, because the fitting happens in the component's update. The results are then read
 * from the RectTransform's anchors and offsets. With the anchors at 0 and 1, offsetMin.y is the
 * bottom inset and offsetMax.y is minus the top inset.
 */
#include "core/adapters/GorvanCanvas.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/SystemTypes.h"

#include <gtest/gtest.h>

namespace {

using GVCore::UI::GorvanCanvas;

void ExpectVec2(Engine::Vec2 actual, Engine::Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

class SafeAreaCanvasTest : public ::testing::Test {
protected:
    // Screen is static and keeps its values between tests, so the size is set again each time. The
    // RectTransform is fetched after the Canvas is added, since nothing here adds one by itself.
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        Engine::Screen::SetSize(1080, 1920);
        canvasObject = world.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Engine::Canvas>();
        rect = canvasObject->GetComponent<Engine::RectTransform>();
        auto* bg = world.CreateObject("Background", canvasObject);
        image = bg->AddComponent<Engine::Image>();
    }

    // The fields are filled in after AddComponent but before the next Step, so the first update
    // already sees them. Without a canvas, m_canvas keeps its default.
    GorvanCanvas& Add(bool top, bool bottom, bool withCanvas = true) {
        auto* g = canvasObject->AddComponent<GorvanCanvas>();
        if (withCanvas)
            g->m_canvas = canvas;
        g->m_backgroundImage = image;
        g->m_useTopSafeArea = top;
        g->m_useBottomSafeArea = bottom;
        return *g;
    }

    Engine::World world;
    Engine::GameObject* canvasObject = nullptr;
    Engine::Canvas* canvas = nullptr;
    Engine::RectTransform* rect = nullptr;
    Engine::Image* image = nullptr;
};

TEST_F(SafeAreaCanvasTest, InsetsBothEdgesAndStaysPutOnLaterUpdates) {
    ASSERT_NE(rect, nullptr);
    // The rectangle is x, y, width, height with y counted from the bottom. Its top is 60 + 1740 =
    // 1800, which leaves 1920 - 1800 = 120 above it, hence an offsetMax.y of -120.
    Engine::Screen::SetSafeArea({0, 60, 1080, 1740}); // y 60 .. 1800
    GorvanCanvas& g = Add(true, true);
    world.Step(1.0 / 60);
    ExpectVec2(rect->anchorMin(), {0, 0});
    ExpectVec2(rect->anchorMax(), {1, 1});
    ExpectVec2(rect->offsetMin(), {0, 60});
    ExpectVec2(rect->offsetMax(), {0, -120});
    // Later updates (the hook, or a direct call) give the same insets.
    for (int i = 0; i < 3; ++i)
        world.Step(1.0 / 60);
    g.UpdateSafeArea();
    ExpectVec2(rect->offsetMin(), {0, 60});
    ExpectVec2(rect->offsetMax(), {0, -120});
}

TEST_F(SafeAreaCanvasTest, FollowsAScreenChange) {
    Engine::Screen::SetSafeArea({0, 60, 1080, 1740});
    Add(true, true);
    world.Step(1.0 / 60);
    Engine::Screen::SetSize(1080, 2340);
    // The top inset is now 2340 - 2240 = 100. The offsets are read after two steps, so a fit that
    // follows the resize one frame late passes too.
    Engine::Screen::SetSafeArea({0, 100, 1080, 2140}); // y 100 .. 2240
    world.Step(1.0 / 60);
    world.Step(1.0 / 60);
    ExpectVec2(rect->offsetMin(), {0, 100});
    ExpectVec2(rect->offsetMax(), {0, -100});
}

// Insets that change with no resize (a page going fullscreen, a system bar shown) fit again in the next
// frame.
TEST_F(SafeAreaCanvasTest, FollowsASafeAreaChangeWithTheSameScreenSize) {
    // No safe area is set before the first step, so the test starts from zero offsets and sees the
    // inset arrive by itself.
    Add(true, true);
    world.Step(1.0 / 60);
    ExpectVec2(rect->offsetMin(), {0, 0});
    Engine::Screen::SetSafeArea({0, 60, 1080, 1740});
    world.Step(1.0 / 60);
    ExpectVec2(rect->offsetMin(), {0, 60});
    ExpectVec2(rect->offsetMax(), {0, -120});
    Engine::Screen::SetSafeArea({0, 0, 1080, 1920});
    world.Step(1.0 / 60);
    // With no bottom inset neither offset is touched: the last fit stays.
    ExpectVec2(rect->offsetMin(), {0, 60});
}

TEST_F(SafeAreaCanvasTest, EachEdgeOnlyWhenAskedAndOnlyWithABottomInset) {
    struct Case {
        const char* name;
        Engine::Rect safe;
        bool top, bottom;
        Engine::Vec2 offsetMin, offsetMax;
    };
    // The offsets (-5, -7) and (5, 7) are markers that no fit would produce, so finding them again
    // proves that the edge was left alone. A fitted edge has its x reset to 0 as well. The last
    // case has a top inset of 1920 - 1800 = 120, yet nothing moves because the bottom inset is 0.
    for (const Case& c :
         {Case{"bottom only", {0, 60, 1080, 1740}, false, true, {0, 60}, {5, 7}},
          Case{"top only", {0, 60, 1080, 1740}, true, false, {-5, -7}, {0, -120}},
          Case{"no bottom inset: nothing moves", {0, 0, 1080, 1800}, true, true, {-5, -7}, {5, 7}}}) {
        // Each case has its own world, so components from an earlier case cannot act on this one.
        Engine::World w;
        Engine::Screen::SetSize(1080, 1920);
        Engine::Screen::SetSafeArea(c.safe);
        auto* go = w.CreateObject("Canvas");
        auto* cv = go->AddComponent<Engine::Canvas>();
        auto* r = go->GetComponent<Engine::RectTransform>();
        // This step runs before the markers are set, so whatever the canvas does on its first
        // frame cannot overwrite them.
        w.Step(1.0 / 60);
        r->SetOffsetMin({-5, -7});
        r->SetOffsetMax({5, 7});
        auto* g = go->AddComponent<GorvanCanvas>();
        g->m_canvas = cv;
        g->m_useTopSafeArea = c.top;
        g->m_useBottomSafeArea = c.bottom;
        w.Step(1.0 / 60);
        SCOPED_TRACE(c.name);
        ExpectVec2(r->anchorMin(), {0, 0});
        ExpectVec2(r->anchorMax(), {1, 1});
        ExpectVec2(r->offsetMin(), c.offsetMin);
        ExpectVec2(r->offsetMax(), c.offsetMax);
    }
}

TEST_F(SafeAreaCanvasTest, BackgroundPicture) {
    // Both edges are off, so the picture is handled independently of the fitting.
    Add(false, false).m_bgSprite = "sprites/backdrop";
    world.Step(1.0 / 60);
    EXPECT_EQ(image->Sprite(), "sprites/backdrop");
    EXPECT_TRUE(image->Owner().ActiveSelf());
}

TEST_F(SafeAreaCanvasTest, NoPictureHidesTheImageAndNoCanvasAdjustsNothing) {
    Engine::Screen::SetSafeArea({0, 60, 1080, 1740});
    world.Step(1.0 / 60);
    rect->SetOffsetMin({-5, -7});
    // The bottom inset of 60 would move the edge if a canvas were set, so the unchanged -7 shows
    // that the missing canvas stops the fit. No m_bgSprite is given either, which is what
    // deactivates the image's object.
    GorvanCanvas& g = Add(true, true, false);
    world.Step(1.0 / 60);
    EXPECT_FALSE(image->Owner().ActiveSelf());
    EXPECT_EQ(g.rect, nullptr);
    ExpectVec2(rect->offsetMin(), {-5, -7});
}

} // namespace
