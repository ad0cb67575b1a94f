// The timer's formats and count-downs, the touch area's event, and the typewriter text.
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/SystemTypes.h"
#include "ui/widgets/TextWriter.h"
#include "ui/widgets/TimerWidget.h"
#include "ui/widgets/TouchArea.h"

#include "tests/support/Audio.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using TestSupport::WidgetAudio;

using namespace GVGameplay;
using Format = TimerWidget::Format;

namespace {

// Each test gets a new fixture object, so its own m_world. Only the file-level s_finished,
// s_presses and the static TouchArea::Input outlive a test, which is why the tests that use them
// clear or unsubscribe them.
class WidgetTimerTest : public ::testing::Test {
protected:
    void SetUp() override { Vantage::RegisterSystemTypes(); }
    // The format is set and the display attached before the timer ever runs, so the first frame
    // already writes in the wanted format. The Text sits on the timer's own object.
    TimerWidget* MakeTimer(Format format) {
        Engine::GameObject* obj = m_world.CreateObject("Timer");
        TimerWidget* timer = obj->AddComponent<TimerWidget>();
        timer->m_displayFormat = format;
        timer->SetDisplay(obj->AddComponent<Engine::Text>());
        return timer;
    }
    // Reads through m_display, so it must not be called once a test has set that pointer to null.
    const std::string& Shown(const TimerWidget& t) { return t.m_display->GetText(); }

    Engine::World m_world;
};

// The table pins the rounding: times go down to the lower whole second, so 75.9 gives "75" and
// -0.5 gives "-1". Minutes are not folded into hours, as 6000 s shows "100:00". For -30 the
// minutes round down to -1 while the seconds keep the signed remainder, hence "-01:-30".
TEST_F(WidgetTimerTest, Formats) {
    struct Case {
        float time;
        Format format;
        const char* shown;
    } cases[] = {
        {75.4f, Format::MINUTES_SECONDS, "01:15"},
        {3725, Format::MINUTES_SECONDS, "62:05"},
        {0, Format::MINUTES_SECONDS, "00:00"},
        {59.99f, Format::MINUTES_SECONDS, "00:59"},
        {6000, Format::MINUTES_SECONDS, "100:00"},
        {75.9f, Format::SECONDS, "75"},
        {0.5f, Format::SECONDS, "0"},
        {2.5f, Format::SECONDS_PLUS_1, "3"},
        {0, Format::SECONDS_PLUS_1, "1"},
        {-0.5f, Format::SECONDS, "-1"},
        {-30, Format::MINUTES_SECONDS, "-01:-30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimerWidget::FormatTime(c.time, c.format), c.shown) << c.time;
    // A time too large for a signed 64-bit integer is expected to stop at that type's maximum.
    EXPECT_EQ(TimerWidget::FormatTime(1e30f, Format::SECONDS), "9223372036854775807");
    // A value outside the enum yields no string at all, which differs from an empty one.
    EXPECT_EQ(TimerWidget::FormatTime(10, static_cast<Format>(7)), std::nullopt);
}

// The call-back passed to the timer is a plain function without captures, so the count has to live
// outside the test. It keeps its value between tests and must be zeroed first.
int s_finished = 0;
void CountFinished() {
    ++s_finished;
}

// Just under 3 s the whole seconds are 2, and SECONDS_PLUS_1 shows "3". At exactly 0 it still
// shows "1", so a "0" never appears in the list.
TEST_F(WidgetTimerTest, ACountDownShowsThreeTwoOneAndCallsBackOnce) {
    s_finished = 0;
    TimerWidget* timer = MakeTimer(Format::SECONDS_PLUS_1);
    timer->StartCountDown(3, &CountFinished);
    std::vector<std::string> shown;
    // 40 frames of 0.1 s make 4 s, one second past the end, so a second call-back or a late change
    // of the display would be noticed. Only changes are stored.
    for (int f = 0; f < 40; ++f) {
        m_world.Step(0.1);
        if (shown.empty() || shown.back() != Shown(*timer))
            shown.push_back(Shown(*timer));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(s_finished, 1);
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_EQ(timer->GetTime(), 0.0f);

    timer->ResumeTimer(); // the time is still 0: the next frame ends it again
    m_world.Step(0.1);
    // The call-back is kept after the first end, so ending the same count-down again raises the
    // count to 2.
    EXPECT_EQ(s_finished, 2);
    EXPECT_EQ(Shown(*timer), "1");
}

TEST_F(WidgetTimerTest, ResetPauseAndAddTime) {
    TimerWidget* timer = MakeTimer(Format::SECONDS);
    timer->StartCountDown(10);
    for (int f = 0; f < 25; ++f)
        m_world.Step(0.1);
    // The sum of 25 steps of 0.1 carries rounding error, hence the tolerance. The values set
    // directly by Reset and AddTime below are compared exactly.
    EXPECT_NEAR(timer->GetTime(), 7.5f, 1e-3);
    timer->Reset();
    EXPECT_EQ(timer->GetTime(), 10.0f);
    EXPECT_TRUE(timer->IsRunning()) << "Reset keeps the clock running";

    timer->PauseTimer();
    // AddTime works on a stopped clock too, 10 - 4 = 6, but the display is left alone until the
    // clock runs again.
    timer->AddTime(-4);
    EXPECT_EQ(timer->GetTime(), 6.0f);
    std::string before = Shown(*timer);
    m_world.Step(0.5);
    EXPECT_EQ(timer->GetTime(), 6.0f);
    EXPECT_EQ(Shown(*timer), before) << "a stopped clock does not rewrite its display";

    // StartTimer starts from 0 and counts up, dropping the earlier count-down: 0.5 + 0.75 = 1.25.
    // That is why the later Reset returns to 0 and not to 10.
    timer->StartTimer();
    m_world.Step(0.5);
    m_world.Step(0.75);
    EXPECT_NEAR(timer->GetTime(), 1.25f, 1e-5);
    EXPECT_EQ(Shown(*timer), "1");
    timer->PauseTimer();
    timer->Reset();
    EXPECT_EQ(timer->GetTime(), 0.0f);
    EXPECT_FALSE(timer->IsRunning());
    timer->ResumeTimer();
    timer->AddTime(61);
    m_world.Step(0.5);
    EXPECT_EQ(Shown(*timer), "61");

    // The step would bring the time to 63.5, so a display still at "61" proves that nothing was
    // written.
    timer->m_displayFormat = static_cast<Format>(9);
    m_world.Step(2);
    EXPECT_EQ(Shown(*timer), "61") << "an unknown format writes nothing";
    timer->m_display = nullptr;
    m_world.Step(0.1); // no display, no writing
}

// ---- TouchArea ----

std::vector<TouchArea::PressType> s_presses;
// A plain function can be wrapped in an equal InputEvent a second time, which lets the test
// unsubscribe what it subscribed.
void RecordPress(TouchArea::PressType p) {
    s_presses.push_back(p);
}

TEST_F(WidgetTimerTest, ATouchAreaAnnouncesPressesAndReleases) {
    s_presses.clear();
    TouchArea::SendInputEvent(TouchArea::PressType::DOWN); // no subscriber: nothing happens
    TouchArea::Input.Subscribe(TouchArea::InputEvent(&RecordPress));

    Engine::GameObject* canvas = m_world.CreateObject("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    Engine::GameObject* area = m_world.CreateObject("Area", canvas);
    Engine::Image* image = area->AddComponent<Engine::Image>();
    // Anchors from 0 to 1 with no size delta stretch the image over the whole canvas, so the point
    // (100, 100) lies on it.
    image->Rect()->SetAnchorMin({0, 0});
    image->Rect()->SetAnchorMax({1, 1});
    image->Rect()->SetSizeDelta({0, 0});
    area->AddComponent<TouchArea>();
    m_world.Step(1.0 / 60);

    Engine::EventSystem& events = Engine::EventSystem::Current(m_world);
    events.PointerDown({100, 100});
    events.PointerUp({100, 100});
    TouchArea::Input.Unsubscribe(TouchArea::InputEvent(&RecordPress));
    // This press comes after unsubscribing and must not be recorded, so the list ends with UP.
    events.PointerDown({100, 100});
    EXPECT_EQ(s_presses,
              (std::vector<TouchArea::PressType>{TouchArea::PressType::DOWN, TouchArea::PressType::UP}));
}

// ---- TextWriter ----

class WidgetTextWriterTest : public WidgetTimerTest {
protected:
    // m_text follows the newest writer, so a test with several writers must finish checking one
    // before it makes the next. The pause of 0.1 s equals the frame used below, which gives one
    // typing step per frame.
    TextWriter* MakeWriter(bool richText = true) {
        Engine::GameObject* obj = m_world.CreateObject("Speech");
        m_text = obj->AddComponent<Engine::Text>();
        m_text->SetSupportRichText(richText);
        TextWriter* writer = obj->AddComponent<TextWriter>();
        writer->m_letterPause = 0.1f;
        return writer;
    }
    // The text after the first step and after each 0.1 s frame, until it holds still.
    std::vector<std::string> Type(TextWriter& writer, const std::string& message,
                                  TextWriter::Callback callback = {}) {
        writer.SetText(message, std::move(callback));
        // SetText already makes the first step, so its result is stored before any frame runs. The
        // limit of 100 frames keeps a writer that never ends from hanging the test.
        std::vector<std::string> steps{m_text->GetText()};
        for (int f = 0; f < 100 && writer.IsTyping(); ++f) {
            m_world.Step(0.1);
            if (m_text->GetText() != steps.back())
                steps.push_back(m_text->GetText());
        }
        return steps;
    }

    Engine::Text* m_text = nullptr;
};

// The "<" and the rest of the tag, the word and the closing tag are added in the same step, so no
// frame ever shows a partial tag.
TEST_F(WidgetTextWriterTest, AOneLetterTagAppearsWholeInOneStep) {
    TextWriter* writer = MakeWriter();
    EXPECT_EQ(writer->m_textComp.Get(), m_text) << "the text on its own object";
    int done = 0;
    auto steps = Type(*writer, "Hi <b>big</b> day", [&] { ++done; });
    EXPECT_EQ(steps, (std::vector<std::string>{"H", "Hi", "Hi ", "Hi <b>big</b>", "Hi <b>big</b> ",
                                               "Hi <b>big</b> d", "Hi <b>big</b> da", "Hi <b>big</b> day"}));
    EXPECT_EQ(done, 1);
}

// A step count equal to the character count shows that no tag was taken as a unit: "<i>a</i>" has
// 8 characters and "<i>ab" has 5. The last case shows that a step takes a whole UTF-8 character,
// never single bytes of it.
TEST_F(WidgetTextWriterTest, WithoutRichTextOrAClosingTagEveryCharacterIsAStep) {
    TextWriter* plain = MakeWriter(false);
    EXPECT_EQ(Type(*plain, "<i>a</i>").size(), 8u);
    TextWriter* unclosed = MakeWriter(true);
    EXPECT_EQ(Type(*unclosed, "<i>ab").size(), 5u);
    TextWriter* other = MakeWriter(true);
    EXPECT_EQ(Type(*other, "<i>a</b>").size(), 8u) << "the closing tag must name the same letter";
    TextWriter* multibyte = MakeWriter(true);
    EXPECT_EQ(Type(*multibyte, "日本<b>語</b>!"),
              (std::vector<std::string>{"日", "日本", "日本<b>語</b>", "日本<b>語</b>!"}));
}

TEST_F(WidgetTextWriterTest, FinishShowsEverythingAndSkipsTheCallback) {
    TextWriter* writer = MakeWriter();
    int done = 0;
    writer->SetText("Hello there", [&] { ++done; });
    m_world.Step(0.1);
    EXPECT_EQ(m_text->GetText(), "He");
    writer->FinishMessage();
    EXPECT_EQ(m_text->GetText(), "Hello there");
    for (int f = 0; f < 20; ++f)
        m_world.Step(0.1);
    EXPECT_EQ(m_text->GetText(), "Hello there");
    EXPECT_EQ(done, 0);

    // A new message replaces one being typed; clearing empties the field while typing goes on.
    writer->SetText("abc");
    writer->SetText("xyz");
    EXPECT_EQ(m_text->GetText(), "x");
    // Clearing wipes the shown text but keeps the typing position, so the next step adds "y" to an
    // empty field and "x" does not come back.
    writer->ClearMessage();
    m_world.Step(0.1);
    EXPECT_EQ(m_text->GetText(), "y");
    int emptyDone = 0;
    writer->SetText("", [&] { ++emptyDone; });
    EXPECT_EQ(emptyDone, 1) << "an empty message is done at once";
}

TEST_F(WidgetTextWriterTest, EverySecondStepTalks) {
    WidgetAudio audio(m_world);
    TextWriter* writer = MakeWriter();
    writer->SetText("a<b>cd</b>ef"); // steps: "a", "<b>cd</b>", "e", "f"
    // The first entry belongs to the step made inside SetText. The whole "<b>cd</b>" counts as one
    // step, so it is the second and talks, "e" is silent and "f" talks. The last two frames come
    // after the end.
    std::vector<bool> talked{audio.TakePlayed() == audio.talk};
    for (int f = 0; f < 5; ++f) {
        m_world.Step(0.1);
        talked.push_back(audio.TakePlayed() == audio.talk);
    }
    EXPECT_EQ(talked, (std::vector<bool>{false, true, false, true, false, false}));

    writer->m_sound = true; // starting with the first step
    writer->SetText("xy");
    EXPECT_EQ(audio.TakePlayed(), audio.talk);
    m_world.Step(0.1);
    EXPECT_EQ(audio.TakePlayed(), nullptr);

    audio.sounds->Talk.reset(); // an unset entry plays nothing
    writer->SetText("zz");
    m_world.Step(0.1);
    EXPECT_EQ(audio.TakePlayed(), nullptr);
}

} // namespace
