// The command line: accepted forms, refused ones, and the executable's exit codes.
#include "app/runner/Options.h"
#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using Vantage::Options;
using Vantage::ParseOptions;
using Vantage::UsageError;

// The parsing tests hand argument lists straight to ParseOptions and look at the returned Options
// or the text of the UsageError, so they start no process. The executable tests run the built
// program through the shell instead, RunGame giving its exit code and Output what it prints. Their
// state passes through a data folder on disk: one step fills it and a later --dump-prefs run reads
// it back, so the order of those steps matters. The process id in each folder's name keeps test
// processes running at the same time apart.
TEST(Options, ParsesTheHeadlessRun) {
    Options o = ParseOptions({"--headless", "--frames", "120", "--data-dir", "/tmp/x", "--fps", "30"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_DOUBLE_EQ(o.fps, 30);
    EXPECT_TRUE(ParseOptions({"--help"}).help);
}

TEST(Options, ParsesTheAutoplayRun) {
    Options o = ParseOptions({"--headless", "--autoplay", "--levels", "30", "--events", "--seed", "42"});
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.levels, 30);
    EXPECT_TRUE(o.events);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_FALSE(o.dumpPrefs);
    // Without flags the seed is a plain 1, while levels stays empty, so "not given" can be told
    // from any number.
    EXPECT_EQ(ParseOptions({}).seed, 1u);
    EXPECT_FALSE(ParseOptions({}).levels.has_value());
}

TEST(Options, ParsesTheScreenSizeAndTheStartLevel) {
    const Options o = ParseOptions({"--size", "540x1260", "--level", "22"});
    EXPECT_EQ(o.windowWidth, 540);
    EXPECT_EQ(o.windowHeight, 1260);
    EXPECT_EQ(o.startLevel, 22);
    EXPECT_FALSE(ParseOptions({}).startLevel.has_value());
}

TEST(Options, DumpPrefsAloneRunsNoGame) {
    // Alone (with its folder) it only prints the store, so it never needs a window.
    Options alone = ParseOptions({"--dump-prefs", "--data-dir", "/tmp/x", "--quiet"});
    EXPECT_TRUE(alone.dumpPrefs);
    EXPECT_TRUE(alone.dumpPrefsOnly);
    // No --headless was passed: a lone dump turns it on by itself.
    EXPECT_TRUE(alone.headless);
    // With a run it prints after the run.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--autoplay", "--levels", "2", "--dump-prefs"}, {"--headless", "--dump-prefs"}}) {
        Options after = ParseOptions(args);
        EXPECT_TRUE(after.dumpPrefs);
        // --headless given by hand counts as a run, so dumpPrefsOnly cannot be worked out from
        // headless alone.
        EXPECT_FALSE(after.dumpPrefsOnly) << args[0];
    }
}

TEST(Options, RefusesBadFlagsAndValuesNamingThem) {
    // Each case pairs the arguments with a piece of text the error must hold, so a refusal for the
    // wrong reason fails too. Some sit right at a limit: 239 is one below the smallest side of
    // 240, and the twenty nines do not fit in 64 bits, so they must be refused and not wrapped.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames"},
        {{"--frames", "-3"}, "-3"},
        {{"--frames", "12x"}, "12x"},
        {{"--fps", "0"}, "--fps"},
        {{"--fps", "nan"}, "nan"},
        {{"--fps", "0.001"}, "0.001"},
        {{"--fps", "9.5"}, "at least 10"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--frames", "99999999999999999999"}, "9999"},
        {{"--levels"}, "--levels"},
        {{"--levels", "-1"}, "-1"},
        {{"--seed", "x7"}, "x7"},
        {{"--seed", "-3"}, "-3"},
        {{"--headless", "--unthrottled"}, "--unthrottled"},
        {{"--size", "540"}, "540"},
        {{"--size", "540x12"}, "540x12"},
        {{"--size", "16x16"}, "240 to 8192"},
        {{"--size", "239x960"}, "239x960"},
        {{"--size", "540x960x2"}, "540x960x2"},
        {{"--size", "x960"}, "x960"},
        {{"--level", "0"}, "--level"},
        {{"--level", "abc"}, "abc"},
    };
    for (auto& [args, mention] : cases) {
        try {
            ParseOptions(args);
            // Records the failure without leaving the loop, so the remaining cases are still
            // tried.
            ADD_FAILURE() << "accepted: " << args[0];
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(mention), std::string::npos) << e.what();
        }
    }
}

namespace {
int RunGame(const std::string& args) {
    const std::string cmd = std::string(VANTAGE_BINARY_DIR) + "/app/vantage " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code. -1 marks a run without a normal exit
    // and cannot be mistaken for a real code, which lies in 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(Executable, RunsHeadlessFramesAndExitsWithUsageCodes) {
    auto dir = std::filesystem::temp_directory_path() / ("vantage_app_test_" + std::to_string(::getpid()));
    EXPECT_EQ(RunGame("--headless --frames 5 --quiet --data-dir " + dir.string()), 0);
    EXPECT_EQ(RunGame("--help"), 0);
    // 2 is the code for a refused command line, be it an unknown flag, a bad number or a missing
    // value.
    EXPECT_EQ(RunGame("--no-such-flag"), 2);
    EXPECT_EQ(RunGame("--frames ten"), 2);
    EXPECT_EQ(RunGame("--levels"), 2);
    std::filesystem::remove_all(dir);
}

namespace {
// Returns an empty string if the pipe cannot be opened, and drops the exit code, which callers
// check through RunGame.
std::string Output(const std::string& args) {
    const std::string cmd = std::string(VANTAGE_BINARY_DIR) + "/app/vantage " + args + " 2>/dev/null";
    std::string out;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[1024];
    size_t n = 0;
    // Reads to the end of the output before closing; n gives the length, as the buffer has no
    // terminating zero.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}
} // namespace

TEST(Executable, DumpsThePreferenceStoreAsOneJsonObject) {
    auto dir = std::filesystem::temp_directory_path() / ("vantage_dump_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        auto store = Engine::PrefsStore::Open(dir / "prefs.sqlite3");
        store->SetInt("CurrentLevel", 12);
        // 0.5 is exact in binary, so it survives the way from float to double.
        store->SetFloat("volume", 0.5f);
        // The line break must come out escaped, since the parser refuses a raw one inside a
        // string.
        store->SetString("note", "two\nlines");
        store->Save();
    }
    // Parsing throws on extra text, so a stray log line on standard output would fail the test.
    const auto dump = nlohmann::json::parse(Output("--dump-prefs --data-dir " + dir.string()));
    EXPECT_EQ(dump["CurrentLevel"], 12);
    EXPECT_DOUBLE_EQ(dump["volume"].get<double>(), 0.5);
    EXPECT_EQ(dump["note"], "two\nlines");
    EXPECT_EQ(RunGame("--dump-prefs --data-dir " + dir.string()), 0);
    // A folder that is not there has an empty store, and is only read: it is not made.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(nlohmann::json::parse(Output("--dump-prefs --data-dir " + dir.string())),
              nlohmann::json::object());
    EXPECT_FALSE(std::filesystem::exists(dir));
    std::filesystem::remove_all(dir);
}

TEST(Executable, TwoBootsAreCountedAndTheLogIsRotated) {
    auto dir = std::filesystem::temp_directory_path() / ("vantage_boots_test_" + std::to_string(::getpid()));
    // The counts below hold only from an empty folder.
    std::filesystem::remove_all(dir);
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(RunGame("--headless --frames 5 --quiet --data-dir " + dir.string()), 0);
    const auto dump = nlohmann::json::parse(Output("--dump-prefs --data-dir " + dir.string()));
    const auto& stats = dump["BUCKET_USE_STATS"];
    // An assertion that stops the test, because the lookups below need a nested object and not a
    // string.
    ASSERT_TRUE(stats.is_object()) << dump.dump();
    EXPECT_EQ(stats["stats_boot_count"], 2);
    EXPECT_EQ(stats["stats_boot_count_this_version"], 1);
    EXPECT_EQ(stats["current_install_version"], "0.0.1.0");
    EXPECT_EQ(stats["original_install_version"], "0.0.1.0");
    EXPECT_TRUE(std::filesystem::exists(dir / "waffle_log.txt"));
    // Exists only after a second start, which is why the program runs twice.
    EXPECT_TRUE(std::filesystem::exists(dir / "previous_waffle_log.txt"));
    std::filesystem::remove_all(dir);
}
