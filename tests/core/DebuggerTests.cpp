/*
 * Exercises the debug log and the assert dialog. A message passes a switch per system and a
 * severity mask on its way to the log file, while the console and the history in memory follow
 * looser rules, so the tests look at these outputs separately. Errors logged straight to the
 * engine join the same file by a second route and must not be written twice. The assert tests
 * follow an error from the manager's queue through the dialog's buttons to the ignore list, with
 * the world's time stopped while the dialog shows.
 */
#include "core/debugging/AssertDialog.h"
#include "core/debugging/AssertManager.h"
#include "core/debugging/Debugger.h"
#include "core/debugging/SharedSystems.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "tests/support/CoreFixture.h"

using GVCore::Debugging::AssertDialog;
using GVCore::Debugging::AssertManager;
using GVCore::Debugging::Debugger;
using GVCore::Debugging::GuiElement;
using Severity = GVCore::Debugging::Debugger::Severity;

namespace {

class DebuggerTest : public TestSupport::CoreFixture {
protected:
    std::filesystem::path Current() const { return m_dir / "waffle_log.txt"; }
    std::filesystem::path Previous() const { return m_dir / "previous_waffle_log.txt"; }
    // A file that cannot be read gives "<missing>", which keeps it apart from a log that exists
    // but is empty.
    std::string Text(const std::filesystem::path& p) const {
        return Engine::Files::ReadAllText(p).value_or("<missing>");
    }
    void Start() { Debugger::Init(SharedSystems::SystemNames()); }
};

} // namespace

TEST_F(DebuggerTest, ASecondStartKeepsTheFirstRunsLog) {
    // Stands for the log of two runs ago, which the second start below must replace.
    Engine::Files::WriteAllText(Previous(), "an older run\n");
    Start();
    EXPECT_EQ(Text(Current()), "");
    Debugger::SetLoggingEnabled(true, SharedSystems::CORE);
    Debugger::Log("first run", SharedSystems::CORE);
    // Closes the log before the statics are reset, so that the next start finds a finished file to
    // move aside.
    Debugger::CloseFileStream();
    Debugger::ResetForTests();

    Start();
    EXPECT_EQ(Text(Current()), "");
    const std::string previous = Text(Previous());
    EXPECT_NE(previous.find(" :: MESSAGE :: CORE :: first run\n"), std::string::npos) << previous;
    // The previous log is replaced, not appended to, so only one older run is kept.
    EXPECT_EQ(previous.find("an older run"), std::string::npos);
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test.
    EXPECT_EQ(previous.rfind(std::to_string(START_MS), 0), 0u) << previous; // the line starts with the time
}

TEST_F(DebuggerTest, BuildsTheSystemTableFromTheGamesNames) {
    EXPECT_EQ(Debugger::SystemName(SharedSystems::CORE), "DEFAULT"); // before Init: the default system
    Start();
    // Index 40 gives the same name as 0, and 79 the same as 39: the second half of the table
    // starts over with the names of the first.
    ASSERT_EQ(Debugger::SystemCount(), 80u);
    EXPECT_EQ(Debugger::SystemName(0), "SERVER");
    EXPECT_EQ(Debugger::SystemName(39), "PLAYER");
    EXPECT_EQ(Debugger::SystemName(40), "SERVER");
    EXPECT_EQ(Debugger::SystemName(79), "PLAYER");
    // -1 is a valid index that means the default system. The first values outside the range, -2
    // and 80, throw.
    EXPECT_EQ(Debugger::SystemName(-1), "DEFAULT");
    EXPECT_THROW(Debugger::Log("x", 80), std::out_of_range);
    EXPECT_THROW(Debugger::Log("x", -2), std::out_of_range);
}

TEST_F(DebuggerTest, RoutesBySeverityMaskAndSwitch) {
    Start();
    Engine::LogCapture console;
    // Logging off: a warning reaches the console only; a message reaches neither.
    Debugger::Warning("careful", SharedSystems::AUDIO);
    Debugger::Log("quiet", SharedSystems::AUDIO);
    EXPECT_TRUE(console.Contains(Engine::LogType::Warning, "AUDIO :: careful"));
    EXPECT_FALSE(console.Contains(Engine::LogType::Message, "quiet"));
    EXPECT_EQ(Text(Current()), "");
    // The history keeps both messages although logging is off, and stores the bare text without
    // the system name.
    EXPECT_EQ(Debugger::GetSystemLogs(SharedSystems::AUDIO), (std::vector<std::string>{"careful", "quiet"}));

    // Logging on: all three reach the file and the console.
    Debugger::SetLoggingEnabled(true, SharedSystems::AUDIO);
    Debugger::Log("loud", SharedSystems::AUDIO);
    Debugger::Error("broken", SharedSystems::AUDIO);
    EXPECT_TRUE(console.Contains(Engine::LogType::Message, "AUDIO :: loud"));
    EXPECT_TRUE(console.Contains(Engine::LogType::Error, "AUDIO :: broken"));
    EXPECT_NE(Text(Current()).find("MESSAGE :: AUDIO :: loud"), std::string::npos);
    EXPECT_NE(Text(Current()).find("ERROR :: AUDIO :: broken"), std::string::npos);

    // A mask without the warning bit keeps warnings out of the file, not off the console.
    Debugger::SetLoggingLevel(1);
    // Drops the earlier output, so the next check sees only what is logged under the new mask.
    console.Clear();
    Debugger::Warning("masked", SharedSystems::AUDIO);
    EXPECT_TRUE(console.Contains(Engine::LogType::Warning, "AUDIO :: masked"));
    // Logging for this system is still on, so the mask alone keeps the line out of the file.
    EXPECT_EQ(Text(Current()).find("masked"), std::string::npos);
}

// Errors logged straight to the engine (the save store's, the data files') reach the file once each,
// those from before Init included when they were held; warnings and a masked level stay out.
TEST_F(DebuggerTest, EngineErrorsReachTheFileOnceEach) {
    Engine::LogCapture console;
    // Logged before holding starts, so it never reaches the file.
    Engine::Log::Error("before holding");
    Debugger::HoldEngineErrors();
    // There is no log file yet; the error is held and written once Init has opened one.
    Engine::Log::Error("store set aside");
    Engine::Log::Warning("a warning");
    Start();
    // The second argument ends up in brackets behind the message, as "bad field (Cube)".
    Engine::Log::Error("bad field", "Cube");
    Debugger::SetLoggingEnabled(true, SharedSystems::CORE);
    Debugger::Error("own", SharedSystems::CORE);
    // Logging is off for this system, and the error must not slip into the file by way of the
    // engine's log either.
    Debugger::Error("quiet system", SharedSystems::AUDIO);
    // A level without the error bit also stops errors that come straight from the engine.
    Debugger::SetLoggingLevel(16);
    Engine::Log::Error("masked");

    const std::string text = Text(Current());
    EXPECT_EQ(text.find("before holding"), std::string::npos) << text;
    EXPECT_NE(text.find(" :: ERROR :: DEFAULT :: store set aside\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" :: ERROR :: DEFAULT :: bad field (Cube)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("a warning"), std::string::npos) << text;
    // First and last match are the same only if the text occurs at most once. Both searches would
    // also agree if it were absent, so the next check proves that it is there.
    EXPECT_EQ(text.find("own"), text.rfind("own")) << text;
    EXPECT_NE(text.find("ERROR :: CORE :: own"), std::string::npos) << text;
    EXPECT_EQ(text.find("quiet system"), std::string::npos) << text;
    EXPECT_EQ(text.find("masked"), std::string::npos) << text;
    EXPECT_TRUE(console.Contains(Engine::LogType::Error, "store set aside")); // the console copy stays
}

TEST_F(DebuggerTest, IgnoredStackTracesStayOffTheConsoleOnly) {
    Start();
    // A fixed provider makes the trace predictable, so that it can equal the ignored one exactly.
    Debugger::SetStackTraceProvider([] { return std::string("trace-of-the-known-error"); });
    Debugger::IgnoreStackTrace("trace-of-the-known-error");
    Debugger::SetLoggingEnabled(true, SharedSystems::CORE);
    Engine::LogCapture console;
    Debugger::Error("known", SharedSystems::CORE);
    // Only the console is silenced; the file and the history still record the error.
    EXPECT_EQ(console.Count(Engine::LogType::Error), 0);
    EXPECT_NE(Text(Current()).find("ERROR :: CORE :: known"), std::string::npos);
    EXPECT_EQ(Debugger::GetSystemLogs(SharedSystems::CORE).back(), "known");

    // The same system with a different trace shows up again, so ignoring goes by trace and not by
    // system.
    Debugger::SetStackTraceProvider([] { return std::string("another trace"); });
    Debugger::Error("new", SharedSystems::CORE);
    EXPECT_TRUE(console.Contains(Engine::LogType::Error, "CORE :: new"));
    // The real stack trace names the calling frames.
    Debugger::SetStackTraceProvider(nullptr);
    EXPECT_FALSE(Debugger::CurrentStackTrace().empty());
}

TEST_F(DebuggerTest, LogsTablesAsJson) {
    Start();
    GVCore::Table t({{"a", 1}, {"b", "x"}});
    // Unlike Log, this call leaves no entry in the history when logging is off, as the check below
    // shows.
    Debugger::LogHashtableAsJson("off", &t, SharedSystems::CORE); // logging off: nothing
    Debugger::LogHashtableAsJson("none", nullptr);
    EXPECT_TRUE(Debugger::GetSystemLogs(SharedSystems::CORE).empty());
    // Without a system the table goes to the default one, index -1, with no call to switch its
    // logging on first.
    Debugger::LogHashtableAsJson("table", &t);
    EXPECT_EQ(Debugger::GetSystemLogs(-1).back(), R"(table :: {"a":1, "b":"x"})");
    EXPECT_EQ(Debugger::ServerObjectAsString(GVCore::Value(t), "object"), "object {\n\ta : 1\n\tb : x\n}\n");
    EXPECT_STREQ(Debugger::GetColour(Debugger::Colour::BLUE), "00FFFFFF");
    EXPECT_STREQ(Debugger::GetColour(static_cast<Debugger::Colour>(17)), "C0C0C0FF");
}

// The hashed text is the system, a line break and the message. The dialog test below finds its
// ignored error by the second of these hashes.
TEST(AssertManagerTest, IdentityIsTheUpperCaseMd5OfTheAsciiText) {
    EXPECT_EQ(AssertManager::Md5Upper(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(AssertManager::Md5Upper("CORE\nboom"), "056DF5E763B9AF754DB01F326DBF5BE4");
    EXPECT_EQ(AssertManager::Md5Upper("CORE\ncaf\xC3\xA9"),
              "35DE53A2BA75554A0DF3FE0BD7ED4A0E"); // é counts as '?'
}

TEST_F(DebuggerTest, AnAssertShowsOnceAndIsIgnoredForGoodAfterIgnore) {
    Engine::World world;
    // A scale other than 1 shows that closing the dialog restores the former value and not a fixed
    // one. The world is declared before the manager, so it is destroyed after it.
    world.SetTimeScale(0.5f);
    AssertManager manager;
    manager.HandleError("CORE", "boom");
    AssertDialog* dialog = manager.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Owner().Name(), "Assert");
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->GetErrorContainer().message, "CORE\nboom");
    EXPECT_EQ(dialog->GetErrorContainer().encrypt, "056DF5E763B9AF754DB01F326DBF5BE4");
    EXPECT_EQ(world.TimeScale(), 0.0f);

    manager.HandleError("CORE", "second"); // waits behind the visible one
    EXPECT_EQ(manager.PendingCount(), 1u);
    EXPECT_EQ(dialog->GetErrorContainer().message, "CORE\nboom");

    // Puts the hash of the visible error on the ignore list and moves on to the waiting one.
    dialog->Press("IGNORE");
    EXPECT_TRUE(manager.IsIgnored("056DF5E763B9AF754DB01F326DBF5BE4"));
    EXPECT_TRUE(dialog->Visible()); // the next one shows at once
    EXPECT_EQ(dialog->GetErrorContainer().message, "CORE\nsecond");
    // Time stays stopped from one error to the next; it resumes only when nothing is left to show.
    EXPECT_EQ(world.TimeScale(), 0.0f);

    manager.HandleError("CORE", "boom"); // ignored: never queued
    EXPECT_EQ(manager.PendingCount(), 0u);
    dialog->Press("CLOSE");
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(world.TimeScale(), 0.5f);
    // The error ignored earlier no longer opens the dialog, even with an empty queue.
    manager.HandleError("CORE", "boom");
    EXPECT_FALSE(dialog->Visible());

    manager.HandleError("CORE", "second"); // closed, not ignored: shows again
    EXPECT_TRUE(dialog->Visible());
    // A button name the dialog does not know throws.
    EXPECT_THROW(dialog->Press("MAYBE"), std::invalid_argument);
}

TEST_F(DebuggerTest, TheDialogDescribesItsLayoutAndTakesClicks) {
    Engine::World world;
    AssertManager manager;
    manager.HandleError("CORE", "boom");
    AssertDialog* dialog = manager.Dialog();
    // On a 1000 by 2000 screen the box is 900 wide and 1700 high, centred with margins of 50 and
    // 150. The message takes 80% of the box width, 720. Each button is half the box wide, 450, and
    // a tenth of its height, 170, so CLOSE starts at 50 + 450 = 500.
    const std::vector<GuiElement> gui = dialog->BuildGui(1000, 2000);
    ASSERT_EQ(gui.size(), 4u);
    EXPECT_EQ(gui[0].kind, GuiElement::Kind::Box);
    EXPECT_EQ(gui[0].text, "ASSERT");
    EXPECT_EQ(gui[0].fontSize, 70);
    EXPECT_FLOAT_EQ(gui[0].rect.x, 50);
    EXPECT_FLOAT_EQ(gui[0].rect.y, 150);
    EXPECT_FLOAT_EQ(gui[0].rect.width, 900);
    EXPECT_FLOAT_EQ(gui[0].rect.height, 1700);
    EXPECT_EQ(gui[1].text, "CORE\nboom");
    EXPECT_EQ(gui[1].fontSize, 40);
    EXPECT_FLOAT_EQ(gui[1].rect.width, 720);
    EXPECT_EQ(gui[2].text, "IGNORE");
    EXPECT_EQ(gui[3].text, "CLOSE");
    EXPECT_FLOAT_EQ(gui[2].rect.width, 450);
    EXPECT_FLOAT_EQ(gui[2].rect.height, 170);
    EXPECT_FLOAT_EQ(gui[3].rect.x, 500);
    EXPECT_EQ(gui[3].fontSize, 60);

    EXPECT_FALSE(dialog->ClickAt({500, 1000}, 1000, 2000)); // the message, not a button
    // x = 700 lies between 500 and 950, the span of CLOSE. The screen size is passed again because
    // the hit test depends on the layout for that size.
    EXPECT_TRUE(dialog->ClickAt({700, 200}, 1000, 2000));   // CLOSE
    EXPECT_FALSE(dialog->Visible());
    // CLOSE only dismisses the error; its hash stays off the ignore list.
    EXPECT_FALSE(manager.IsIgnored(AssertManager::Md5Upper("CORE\nboom")));
    // A hidden dialog has no elements to draw.
    EXPECT_TRUE(dialog->BuildGui(1000, 2000).empty());
}
