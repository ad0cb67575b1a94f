/*
 * Drives the UI layer through a real World, checking layout, hit testing, clicks, selection, scene
 * loading and immediate-mode drawing by their visible results. The fixture builds a 1080 × 1920
 * screen with one canvas, and its helpers add images under a parent and turn pointer positions
 * into input. Input changes are only set as state; the following world.Step delivers them, so a
 * press and a release need a step each. Layout distances are in canvas units from the parent,
 * while pointer positions and ScreenRect are in screen pixels from the corner, which makes {540,
 * 960} the middle of the screen.
 */
#include "engine/EngineTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Json.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Length in seconds of each step. The tests count frames, so no expected value is derived from it.
constexpr double UI_FRAME = 1.0 / 60;

// Receiver for button calls that are bound by name instead of by pointer. The counter shows both
// that a call arrived and that it arrived just once.
struct ClickTarget : Component {
    int clicked = 0;
    void Clicked() { ++clicked; }
    // Publishes the method under the string that persistent calls and scene data use to find it; a
    // name not listed here, such as "Nope" below, cannot be invoked.
    static void Describe(Fields<ClickTarget>& f) { f.Method("Clicked", &ClickTarget::Clicked); }
};

// Keeps pointer events in arrival order. The down entry includes the name of the object that was
// hit, which can differ from the object holding this component.
struct PressRecorder : Component, IPointerDownHandler, IPointerUpHandler {
    std::vector<std::string> events;
    void OnPointerDown(const PointerEventData& e) override {
        // The raycast object can be null, so it is tested before its name is read.
        events.push_back("down:" +
                         (e.pointerCurrentRaycast ? e.pointerCurrentRaycast->Name() : std::string("-")));
    }
    void OnPointerUp(const PointerEventData&) override { events.push_back("up"); }
};

// Counts dimension notifications, so a test can tell one notification per change from one per
// frame.
struct SizeListener : UIBehaviour {
    int changes = 0;
    void OnRectTransformDimensionsChange() override { ++changes; }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Type registration comes before any object is created, because components are later
        // looked up by registered name. ClickTarget is registered as "UiClickTarget", and that
        // string, not the C++ name, is what calls and scene data must use.
        RegisterEngineTypes();
        TypeRegistry::Global().RegisterComponent<ClickTarget>("UiClickTarget");
        // Input state is reached without going through the world, so it is not renewed with the
        // fixture. Several tests change the screen size, and this puts it back before each one.
        Input::State().SetScreenSize(1080, 1920);
        canvasObject = world.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    // An image under `parent` centred at `centre` (canvas units from the parent's centre) of `size`.
    Image* MakeImage(const char* name, GameObject* parent, Vec2 centre, Vec2 size) {
        // Adding the Image also provides the RectTransform fetched on the next line, so the
        // component has to be added first. The world owns the object; callers get a plain pointer
        // that is good only while the object exists.
        GameObject* o = world.CreateObject(name, parent);
        auto* img = o->AddComponent<Image>();
        auto* rt = o->GetComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(centre);
        return img;
    }
    // Fills the parent: with anchors at opposite corners and a zero size delta, the rectangle is
    // exactly as large as the parent's and follows its size.
    Image* Stretch(const char* name, GameObject* parent) {
        Image* img = MakeImage(name, parent, {}, {});
        auto* rt = img->Rect();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        return img;
    }
    // The comma operator fixes the order, and each half runs its own step, so a tap takes two
    // frames.
    void Tap(Vec2 at) { Press(at), Release(at); }
    // Position and button are both set before the step, so the frame sees the press at the new
    // place.
    void Press(Vec2 at) {
        Input::State().SetPointer(at);
        Input::State().SetButton(true);
        world.Step(UI_FRAME);
    }
    // Takes its own position, which lets a test press on one spot and release on another.
    void Release(Vec2 at) {
        Input::State().SetPointer(at);
        Input::State().SetButton(false);
        world.Step(UI_FRAME);
    }
    // Null when nothing is selected. The event system belongs to the world passed in, so selection
    // does not carry over between tests.
    GameObject* Selected() { return EventSystem::Current(world).CurrentSelectedGameObject(); }

    World world;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace

TEST_F(UiTest, RectanglesFollowAnchorsPivotsAndOffsets) {
    EXPECT_EQ(canvas->Size(), (Vec2{1080, 1920}));
    GameObject* panel = world.CreateObject("Panel", canvasObject);
    auto* rt = panel->AddComponent<RectTransform>();
    // The first five vectors are inputs; the rest are the expected rectangle relative to the
    // pivot, the local position and the two offsets.
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect rect;
        Vec2 local, offsetMin, offsetMax;
    };
    // Size is the parent's size times the anchor span plus sizeDelta; offsetMin is anchored -
    // pivot × sizeDelta, and offsetMax is anchored + (1 - pivot) × sizeDelta. In the stretched
    // case the width is 1080 × 1 - 20 = 1060 and offsetMin.x is 0 - 0.5 × -20 = 10. Local position
    // runs from the parent's pivot: in the top-right case 540 - 5 = 535 and 960 - 5 = 955.
    const Case cases[] = {
        // A fixed 100 × 100 box in the middle.
        {{0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 100},
         {-50, -50, 100, 100},
         {0, 0},
         {-50, -50},
         {50, 50}},
        // Stretched with 10-unit margins.
        {{0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {-530, -950, 1060, 1900},
         {0, 0},
         {10, 10},
         {-10, -10}},
        // Pinned to the top-right corner by its own top-right corner.
        {{1, 1},
         {1, 1},
         {1, 1},
         {-5, -5},
         {200, 80},
         {-200, -80, 200, 80},
         {535, 955},
         {-205, -85},
         {-5, -5}},
        // A bottom strip, pivot bottom-left.
        {{0, 0}, {1, 0}, {0, 0}, {0, 40}, {0, 120}, {0, 0, 1080, 120}, {-540, -920}, {0, 40}, {0, 160}},
    };
    // One panel is reused for all cases, so each must fully replace the values of the one before.
    // The last case stays in place for the checks after the loop.
    for (const Case& c : cases) {
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchored);
        EXPECT_EQ(rt->rect(), c.rect);
        EXPECT_EQ((Vec2{panel->LocalPosition().x, panel->LocalPosition().y}), c.local);
        EXPECT_EQ(rt->offsetMin(), c.offsetMin);
        EXPECT_EQ(rt->offsetMax(), c.offsetMax);
    }
    // Moving one corner keeps the other.
    rt->SetOffsetMin({0, 0});
    // The strip's top edge was at 40 + 120 = 160. Lowering the bottom edge from 40 to 0 leaves the
    // top there, so the height grows from 120 to 160.
    EXPECT_EQ(rt->offsetMax(), (Vec2{0, 160}));
    EXPECT_EQ(rt->rect().height, 160);
}

TEST_F(UiTest, SafeAreaInsetsOnTheCanvasRectangleShrinkItsContent) {
    auto* rt = canvasObject->GetComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchorMin(), (Vec2{0, 0})); // a screen canvas stretches over the screen
    EXPECT_EQ(rt->anchorMax(), (Vec2{1, 1}));
    const float R = rt->rect().height;
    EXPECT_EQ(R, 1920);
    // Insets are given as fractions of the screen height times R, so they stay in canvas units.
    // The top offset is measured down from the upper anchor: 1800 - 1920 = -120.
    rt->SetOffsetMin({0, 60.0f / 1920 * R});
    rt->SetOffsetMax({0, 1800.0f / 1920 * R - R});
    EXPECT_EQ(rt->offsetMin(), (Vec2{0, 60}));
    EXPECT_EQ(rt->offsetMax(), (Vec2{0, -120}));
    // 1920 - 60 at the bottom - 120 at the top leaves 1740. The canvas reports the inset size, so
    // stretched children shrink with it.
    EXPECT_EQ(canvas->Size(), (Vec2{1080, 1740}));
    Image* content = Stretch("Content", canvasObject);
    EXPECT_EQ(content->Rect()->ScreenRect(), (Rect{0, 60, 1080, 1740}));
}

TEST_F(UiTest, TheScalerMatchesTheReferenceResolution) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    EXPECT_FLOAT_EQ(scaler->ScaleFactor(), 1);
    Input::State().SetScreenSize(540, 960);
    // Half the reference in both directions gives 0.5, and 540 / 0.5 = 1080 units is the same
    // canvas width as before.
    EXPECT_FLOAT_EQ(scaler->ScaleFactor(), 0.5f);
    EXPECT_EQ(canvas->Size(), (Vec2{1080, 1920})); // canvas units do not change
    // A match value of 1 takes the height alone: 960 / 1920 = 0.5. The width then follows from the
    // scale, 1080 / 0.5 = 2160 units, so a wider screen gives a wider canvas.
    scaler->m_matchWidthOrHeight = 1;
    Input::State().SetScreenSize(1080, 960); // wider: matching height gives 0.5
    EXPECT_FLOAT_EQ(scaler->ScaleFactor(), 0.5f);
    EXPECT_EQ(canvas->Size(), (Vec2{2160, 1920}));
    Image* box = MakeImage("Box", canvasObject, {0, 0}, {200, 200});
    EXPECT_EQ(box->Rect()->ScreenRect(), (Rect{490, 430, 100, 100})); // 200 units × 0.5 at the centre
}

TEST_F(UiTest, LayoutFollowsScreenChangesAndMovesByOthers) {
    GameObject* corner = world.CreateObject("Corner", canvasObject);
    auto* rt = corner->AddComponent<RectTransform>();
    rt->SetAnchorMin({1, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({1, 1});
    // The listener sits on the canvas object, whose dimensions change with the screen. The corner
    // only moves, because its anchors meet in one point.
    auto* listener = canvasObject->AddComponent<SizeListener>();
    world.Step(UI_FRAME);
    EXPECT_EQ(corner->LocalPosition().x, 540);

    Input::State().SetScreenSize(1920, 1080);
    world.Step(UI_FRAME);
    EXPECT_EQ(corner->LocalPosition().x, 960);
    EXPECT_EQ(corner->LocalPosition().y, 540);
    // Only the resize is counted: the first layout did not notify, and the further step below
    // shows that an unchanged frame does not either.
    EXPECT_EQ(listener->changes, 1);
    world.Step(UI_FRAME);
    EXPECT_EQ(listener->changes, 1);

    corner->SetLocalPosition({900, 500, 3}); // someone moves it (an animation, say)
    // The written position is turned back into an anchored one: the anchor is at (960, 540), so
    // 900 - 960 = -60 and 500 - 540 = -40. Without this the next layout would undo the move. Depth
    // plays no part in layout and is kept.
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{-60, -40}));
    EXPECT_EQ(corner->LocalPosition().z, 3);
}

TEST_F(UiTest, AGraphicAddedToAPlacedObjectKeepsItsPlace) {
    GameObject* o = world.CreateObject("Badge", canvasObject);
    // The object is placed while it has only a plain transform. The rectangle that arrives with
    // the Image must take over that position instead of starting at zero.
    o->SetLocalPosition({30, 40, 0});
    auto* img = o->AddComponent<Image>();
    EXPECT_EQ(o->LocalPosition(), (Vec3{30, 40, 0}));
    EXPECT_EQ(img->Rect()->anchoredPosition(), (Vec2{30, 40}));
}

TEST_F(UiTest, HitTestingTakesTheTopmostVisibleTarget) {
    // On screen Low spans x 440 to 640 and High 490 to 690, so both cover the centre, while x =
    // 460 is on Low alone. Back lies under both as the first sibling.
    Image* back = Stretch("Back", canvasObject);
    Image* low = MakeImage("Low", canvasObject, {0, 0}, {200, 200});
    Image* high = MakeImage("High", canvasObject, {50, 0}, {200, 200});
    auto& es = EventSystem::Current(world);
    const Vec2 centre{540, 960};
    EXPECT_EQ(es.RaycastTop(centre), high); // later sibling on top
    EXPECT_EQ(es.RaycastTop({560 - 100, 960}), low);
    EXPECT_EQ(es.RaycastAll(centre), (std::vector<Graphic*>{high, low, back}));

    high->SetRaycastTarget(false);
    EXPECT_EQ(es.RaycastTop(centre), low);
    high->SetRaycastTarget(true);
    // A group that does not block raycasts hides its graphic from hit testing even though the
    // graphic's own raycast flag is on again.
    high->Owner().AddComponent<CanvasGroup>()->m_blocksRaycasts = false;
    EXPECT_EQ(es.RaycastTop(centre), low);
    low->Owner().SetActive(false);
    EXPECT_EQ(es.RaycastTop(centre), back);
    low->Owner().SetActive(true);
    low->Owner().SetAsFirstSibling(); // now below the background
    EXPECT_EQ(es.RaycastTop(centre), back);
    // Back starts at x = 0, so a point left of the screen hits nothing and the result is null.
    EXPECT_EQ(es.RaycastTop({-5, 960}), nullptr);

    // A second canvas with a higher sorting order is above the first.
    GameObject* popupCanvas = world.CreateObject("Popup");
    // The sorting order is compared before sibling order, so a 10-unit box on this canvas beats
    // the full-screen Back.
    popupCanvas->AddComponent<Canvas>()->m_sortingOrder = 1;
    Image* popup = MakeImage("PopupBox", popupCanvas, {0, 0}, {10, 10});
    EXPECT_EQ(es.RaycastTop(centre), popup);
}

TEST_F(UiTest, AButtonClicksWhenReleasedOverItAndBecomesSelected) {
    Stretch("Back", canvasObject);
    Image* img = MakeImage("Play", canvasObject, {0, 0}, {300, 120});
    auto* button = img->Owner().AddComponent<Button>();
    auto* target = world.CreateObject("Target")->AddComponent<ClickTarget>();
    // The click is observed in two ways: this stored call finds its method by name, and the
    // subscription below is made in code. One click must trigger each once.
    button->m_onClick.push_back({Ref<GameObject>(&target->Owner()), "UiClickTarget", "Clicked"});
    int raised = 0;
    // The subscription refers to this local object, so it has to live until the last step that can
    // raise a click.
    struct Sink {
        int* n;
        void On() { ++*n; }
    } sink{&raised};
    button->OnClick.Subscribe(&sink, &Sink::On);

    Press({540, 960});
    EXPECT_EQ(Selected(), &img->Owner()); // selected in the frame the pointer went down
    EXPECT_EQ(target->clicked, 0);
    // The button covers x 390 to 690 and y 900 to 1020, so the pointer has moved but is still over
    // it. A click needs the same button under press and release, not the same point.
    Release({600, 1000});
    EXPECT_EQ(target->clicked, 1);
    EXPECT_EQ(raised, 1);

    Press({540, 960});
    Release({10, 10}); // released elsewhere: no click
    EXPECT_EQ(target->clicked, 1);

    Tap({10, 10}); // a press on something that is not selectable clears the selection
    EXPECT_EQ(Selected(), nullptr);

    // Checked separately from the group below, since either one alone must stop clicks. The
    // selection was cleared just before, so null also shows that a disabled button does not take
    // it.
    button->SetInteractable(false);
    Tap({540, 960});
    EXPECT_EQ(target->clicked, 1);
    EXPECT_EQ(Selected(), nullptr);
    button->SetInteractable(true);
    img->Owner().AddComponent<CanvasGroup>()->m_interactable = false;
    Tap({540, 960});
    EXPECT_EQ(target->clicked, 1);
}

TEST_F(UiTest, TouchesPressButtonsAndPointerHandlersUpTheHierarchy) {
    // The area has a rectangle but no graphic and cannot be hit itself. Its child Surface takes
    // the hit and the event climbs to the nearest handler, while the event data still names
    // Surface.
    GameObject* area = world.CreateObject("TouchArea", canvasObject);
    area->AddComponent<RectTransform>();
    auto* recorder = area->AddComponent<PressRecorder>();
    MakeImage("Surface", area, {0, 0}, {400, 400});
    Input::State().BeginTouch(0, {540, 960});
    world.Step(UI_FRAME);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"down:Surface"}));
    // The end of the touch is only recorded here; the "up" event appears after the next step.
    Input::State().EndTouch(0);
    world.Step(UI_FRAME);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"down:Surface", "up"}));
}

TEST_F(UiTest, TheSelectionIsAHandleAndCanBeSet) {
    Image* img = MakeImage("Toggle", canvasObject, {0, 0}, {100, 100});
    img->Owner().AddComponent<Selectable>();
    Tap({540, 960});
    EXPECT_EQ(Selected(), &img->Owner());
    // The selection must turn null once the object is gone, instead of keeping a pointer to it.
    world.Destroy(&img->Owner());
    world.Step(UI_FRAME);
    EXPECT_EQ(Selected(), nullptr);
    // The canvas object has no Selectable, so setting the selection from code is not limited to
    // what a tap could select.
    EventSystem::Current(world).SetSelectedGameObject(canvasObject);
    EXPECT_EQ(Selected(), canvasObject);
}

TEST_F(UiTest, AVerticalListStacksItsChildrenFromTheTop) {
    GameObject* list = world.CreateObject("List", canvasObject);
    auto* rt = list->AddComponent<RectTransform>();
    rt->SetSizeDelta({400, 300});
    auto* layout = list->AddComponent<VerticalLayoutGroup>();
    layout->m_spacing = 5;
    // The expected values below show the order: left, right, top, bottom.
    layout->m_padding = {10, 10, 20, 0};
    std::vector<RectTransform*> rows;
    for (float h : {50.0f, 40.0f, 30.0f}) {
        GameObject* row = world.CreateObject("Row", list);
        auto* r = row->AddComponent<RectTransform>();
        // The width of 100 is a value the layout must override; only the height is meant to count.
        r->SetSizeDelta({100, h});
        rows.push_back(r);
    }
    rows[1]->Owner().SetAsLastSibling(); // order by sibling order: 50, 30, 40
    world.Step(UI_FRAME);
    const float top = 960 + 150, left = 540 - 200;
    // Indexed by creation order, not by place in the list. The list's top is 1110, so the tops are
    // 1090 for the 50-high row, 1000 for the 40-high one now last, and 1035 for the 30-high one.
    const float expectedTops[] = {top - 20, top - 20 - 50 - 5 - 30 - 5, top - 20 - 50 - 5};
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto corners = rows[i]->GetWorldCorners();
        // Corner 1 is the top-left one, so it gives both the row's top and its left edge.
        EXPECT_FLOAT_EQ(corners[1].y, expectedTops[i]) << "row " << i;
        EXPECT_FLOAT_EQ(corners[1].x, left + 10) << "row " << i;
        // Rows take the list's width less the side padding: 400 - 10 - 10 = 380.
        EXPECT_FLOAT_EQ(rows[i]->rect().width, 380) << "row " << i;
    }
    // Top padding 20, row heights 50 + 30 + 40 = 120, and two gaps of 5 between three rows. It is
    // the height the content needs, independent of the list's own 300.
    EXPECT_FLOAT_EQ(layout->PreferredHeight(), 20 + 120 + 10);
}

TEST_F(UiTest, ACameraCanvasCoversTheCamerasView) {
    GameObject* camObject = world.CreateObject("Camera");
    // The camera is moved off the origin so that the canvas has to follow it: anything still
    // placed around zero would miss the expected screen rectangle.
    camObject->SetPosition({3, 1, -10});
    auto* cam = camObject->AddComponent<Camera>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    canvas->SetPlaneDistance(5);
    Image* full = Stretch("Full", canvasObject);
    Image* box = MakeImage("Box", canvasObject, {100, 0}, {200, 100});
    // These positions pass through world space and the camera's projection, hence the tolerances
    // instead of exact comparison. The result must match an overlay canvas: the box is centred at
    // 540 + 100 = 640.
    const Rect r = full->Rect()->ScreenRect();
    EXPECT_NEAR(r.x, 0, 1e-2);
    EXPECT_NEAR(r.y, 0, 1e-2);
    EXPECT_NEAR(r.width, 1080, 1e-2);
    EXPECT_NEAR(r.height, 1920, 1e-2);
    const Rect b = box->Rect()->ScreenRect();
    EXPECT_NEAR(b.center().x, 640, 1e-2);
    EXPECT_NEAR(b.width, 200, 1e-2);
    EXPECT_NEAR(canvasObject->Position().z, -5, 1e-4); // on the plane 5 in front of the camera
    EXPECT_EQ(EventSystem::Current(world).RaycastTop({640, 960}), box);
}

TEST_F(UiTest, ButtonsAndListsLoadFromDataFiles) {
    // The button refers to object 3, which is listed after it, so references have to be resolved
    // once the objects exist. The padding names only its top side.
    world.Assets().AddSceneDocument("Menu", Json::parse(R"({"objects": [
        {"id": 1, "name": "Root", "components": [{"type": "Canvas", "fields": {"m_renderMode": "ScreenSpaceOverlay", "m_sortingOrder": 2}},
                                                 {"type": "CanvasScaler", "fields": {"m_referenceResolution": [1080, 1920]}}]},
        {"id": 2, "name": "Start", "parent": 1, "components": [
            {"type": "RectTransform", "fields": {"m_sizeDelta": [400, 100], "m_anchoredPosition": [0, -200]}},
            {"type": "Image", "fields": {"m_color": [1, 0, 0, 1], "m_fillAmount": 0.5}},
            {"type": "Button", "fields": {"m_onClick": [{"m_target": 3, "m_component": "UiClickTarget", "m_method": "Clicked"}]}}]},
        {"id": 3, "name": "Flow", "components": [{"type": "UiClickTarget"}]},
        {"id": 4, "name": "Label", "parent": 2, "components": [
            {"type": "Text", "fields": {"m_text": "PLAY", "m_fontSize": 40, "m_alignment": "MiddleCenter", "m_raycastTarget": false}}]},
        {"id": 5, "name": "Rows", "parent": 1, "components": [
            {"type": "VerticalLayoutGroup", "fields": {"m_spacing": 4, "m_padding": {"top": 2}}},
            {"type": "CanvasGroup", "fields": {"m_alpha": 0.5, "m_blocksRaycasts": false}}]}
    ]})"));
    world.LoadSceneNow("Menu");
    auto* text = world.FindObject("Label")->GetComponent<Text>();
    // Stops the test here if the component is missing, since the next lines use the pointer.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "PLAY");
    EXPECT_EQ(text->Alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(world.FindObject("Start")->GetComponent<Image>()->FillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(world.FindObject("Rows")->GetComponent<VerticalLayoutGroup>()->m_padding.top, 2);
    // Start is anchored at the centre and moved 200 units down, so it is tapped at y = 760. This
    // runs the whole chain from loaded data through hit testing to the named method.
    Tap({540, 960 - 200});
    EXPECT_EQ(world.FindObject("Flow")->GetComponent<ClickTarget>()->clicked, 1);
}

TEST_F(UiTest, PersistentCallsReportMissingReceivers) {
    auto* target = world.CreateObject("Target")->AddComponent<ClickTarget>();
    std::vector<PersistentCall> calls{{Ref<GameObject>(&target->Owner()), "UiClickTarget", "Clicked"},
                                      {Ref<GameObject>(&target->Owner()), "UiClickTarget", "Nope"},
                                      {Ref<GameObject>(), "UiClickTarget", "Clicked"},
                                      {Ref<GameObject>(&target->Owner()), "", "Clicked"}};
    // Has to exist before the calls run, because it can only hold messages logged during its
    // lifetime.
    LogCapture cap;
    // Returns how many calls were delivered. The unknown method and the unset target each log an
    // error and are skipped, without stopping the calls that follow.
    EXPECT_EQ(InvokeAll(calls), 2);
    EXPECT_EQ(target->clicked, 2);
    EXPECT_TRUE(cap.Contains(LogType::Error, "Nope"));
    EXPECT_TRUE(cap.Contains(LogType::Error, "none"));
}

TEST_F(UiTest, ImagesClampTheirFillAndGraphicsFadeWithTheirGroups) {
    Image* img = MakeImage("Bar", canvasObject, {}, {10, 10});
    img->SetFillAmount(1.5f);
    EXPECT_EQ(img->FillAmount(), 1);
    img->SetFillAmount(-2);
    EXPECT_EQ(img->FillAmount(), 0);
    canvasObject->AddComponent<CanvasGroup>()->m_alpha = 0.5f;
    img->Owner().AddComponent<CanvasGroup>()->m_alpha = 0.5f;
    img->SetColor({1, 1, 1, 0.8f});
    // Group alphas multiply along the hierarchy together with the colour's own: 0.8 × 0.5 × 0.5 =
    // 0.2.
    EXPECT_FLOAT_EQ(img->EffectiveColor().a, 0.2f);
}

namespace {
// Draws a box with a button in its top-left part. The same Button call both records the drawing
// and returns whether it was clicked, so the handler runs within the pass.
struct Dialog : GuiBehaviour {
    int clicks = 0;
    void OnGUI(Gui& gui) override {
        gui.Box({54, 144, 972, 1632}, "ASSERT", GuiStyle{70});
        if (gui.Button({54, 144, 486, 163}, "IGNORE", GuiStyle{60}))
            ++clicks;
    }
};
} // namespace

TEST_F(UiTest, TheImmediatePassDrawsEveryFrameAndReportsButtonClicks) {
    auto* dialog = world.CreateObject("Assert")->AddComponent<Dialog>();
    world.SetTimeScale(0); // the pass runs while the clock is stopped
    world.Step(UI_FRAME);
    const auto& commands = world.Service<GuiSystem>().LastCommands();
    // An assertion, so the indexing below is not reached with too few commands. The commands keep
    // call order: box first, then button.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].text, "ASSERT");
    EXPECT_EQ(commands[0].style.fontSize, 70);
    EXPECT_EQ(commands[1].kind, GuiCommandKind::Button);
    // The button spans x 54 to 540 and y 144 to 307. Both (100, 200) and (120, 210) are inside,
    // while (900, 900) is outside it though still within the box.
    Press({100, 200});
    EXPECT_EQ(dialog->clicks, 0);
    Release({120, 210});
    EXPECT_EQ(dialog->clicks, 1);
    Press({100, 200});
    Release({900, 900}); // released outside
    Press({900, 900});
    Release({100, 200}); // pressed outside
    EXPECT_EQ(dialog->clicks, 1);
}

// Children follow, in the frame of the change, a parent moved by its anchored position, a new screen
// size and an anchor animated frame by frame; a frame with no change leaves everything where it was.
TEST_F(UiTest, ChildrenFollowTheirParentTheScreenAndAnimatedAnchorsInTheSameFrame) {
    GameObject* panel = world.CreateObject("Panel", canvasObject);
    auto* panelRect = panel->AddComponent<RectTransform>();
    panelRect->SetSizeDelta({400, 200});
    GameObject* badge = world.CreateObject("Badge", panel);
    auto* badgeRect = badge->AddComponent<RectTransform>();
    badgeRect->SetAnchorMin({1, 1}); // the panel's top-right corner
    badgeRect->SetAnchorMax({1, 1});
    badgeRect->SetSizeDelta({20, 20});
    GameObject* corner = world.CreateObject("Corner", canvasObject);
    auto* cornerRect = corner->AddComponent<RectTransform>();
    cornerRect->SetAnchorMin({1, 0}); // the screen's bottom-right corner
    cornerRect->SetAnchorMax({1, 0});
    world.Step(UI_FRAME);
    const auto screenOf = [](const RectTransform* rt) { return rt->ScreenRect(); };
    // The panel's corner is at 540 + 200 = 740 and 960 + 100 = 1060. The 20-unit badge is centred
    // there, so its rectangle starts 10 lower on each axis.
    EXPECT_EQ(screenOf(badgeRect), (Rect{730, 1050, 20, 20}));
    EXPECT_EQ((Vec2{corner->LocalPosition().x, corner->LocalPosition().y}), (Vec2{540, -960}));

    // A component moving the parent during the frame: the child's place on screen follows at once.
    struct Mover : Component {
        RectTransform* target = nullptr;
        Vec2 to;
        // Runs during the step, after the children were laid out in an earlier frame, so the badge
        // is right only if layout runs again after updates.
        void OnUpdate() override { target->SetAnchoredPosition(to); }
    };
    auto* mover = panel->AddComponent<Mover>();
    mover->target = panelRect;
    mover->to = {100, -50};
    world.Step(UI_FRAME);
    // The transforms are read first: reading a rectangle's screen place would lay it out on the way.
    EXPECT_EQ((Vec2{badge->Position().x, badge->Position().y}), (Vec2{840, 1010}));
    EXPECT_EQ(screenOf(badgeRect), (Rect{830, 1000, 20, 20}));
    // Switched off so that the next movement can come only from the screen size.
    mover->SetEnabled(false);

    // A new screen size: the canvas, the panel and both children are placed again in that frame.
    Input::State().SetScreenSize(1920, 1080);
    world.Step(UI_FRAME);
    EXPECT_EQ((Vec2{corner->LocalPosition().x, corner->LocalPosition().y}), (Vec2{960, -540}));
    // The screen centre is now (960, 540); adding the panel's offset (100, -50) and half its size
    // (200, 100) gives (1260, 590).
    EXPECT_EQ((Vec2{badge->Position().x, badge->Position().y}), (Vec2{1260, 590}));
    EXPECT_EQ(screenOf(badgeRect), (Rect{1250, 580, 20, 20}));

    // An anchor animated frame by frame: the child moves with it, each frame.
    struct AnchorAnimation : Component {
        RectTransform* target = nullptr;
        float x = 0;
        void OnUpdate() override {
            x += 0.25f;
            // Both anchors get the same x, so the badge keeps its width of 20 and only moves.
            target->SetAnchorMin({x, 1});
            target->SetAnchorMax({x, 1});
        }
    };
    auto* anim = badge->AddComponent<AnchorAnimation>();
    anim->target = badgeRect;
    // The anchor runs through 0.25, 0.5, 0.75 and 1, so the badge passes 960, 1060 and 1160 and
    // ends at 1260, where it was before the animation.
    for (int frame = 1; frame <= 4; ++frame) {
        world.Step(UI_FRAME);
        // The panel spans x 860..1260 on screen; the badge's centre is at its anchor.
        const float x = 860 + 400 * 0.25f * static_cast<float>(frame);
        EXPECT_FLOAT_EQ(badge->Position().x, x);
        EXPECT_FLOAT_EQ(screenOf(badgeRect).center().x, x);
    }
    // Without this the anchor would go on past 1 in the idle frames checked below.
    anim->SetEnabled(false);

    // Nothing changes: nothing moves.
    const Vec3 before = badge->Position();
    world.Step(UI_FRAME);
    world.Step(UI_FRAME);
    EXPECT_EQ(badge->Position(), before);
    EXPECT_EQ(screenOf(badgeRect).center().x, 1260);
}
