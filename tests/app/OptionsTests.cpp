// The command line: accepted forms, refused ones, and the executable's exit codes.
#include "app/headless/Options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using Vantage::Options;
using Vantage::ParseOptions;
using Vantage::UsageError;

TEST(Options, ParsesTheHeadlessRun) {
    Options o = ParseOptions({"--headless", "--frames", "120", "--data-dir", "/tmp/x", "--fps", "30"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_DOUBLE_EQ(o.fps, 30);
    EXPECT_TRUE(ParseOptions({"--help"}).help);
}

TEST(Options, RefusesBadFlagsAndValuesNamingThem) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "--bogus"},           {{"--frames"}, "--frames"},
        {{"--frames", "-3"}, "-3"},         {{"--frames", "12x"}, "12x"},
        {{"--fps", "0"}, "--fps"},          {{"--fps", "nan"}, "nan"},
        {{"--data-dir", ""}, "--data-dir"}, {{"--frames", "99999999999999999999"}, "9999"},
    };
    for (auto& [args, mention] : cases) {
        try {
            ParseOptions(args);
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(Executable, RunsHeadlessFramesAndExitsWithUsageCodes) {
    auto dir = std::filesystem::temp_directory_path() / ("vantage_app_test_" + std::to_string(::getpid()));
    EXPECT_EQ(RunGame("--headless --frames 5 --quiet --data-dir " + dir.string()), 0);
    EXPECT_EQ(RunGame("--help"), 0);
    EXPECT_EQ(RunGame("--no-such-flag"), 2);
    EXPECT_EQ(RunGame("--frames ten"), 2);
    std::filesystem::remove_all(dir);
}
