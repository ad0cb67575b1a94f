/*
 * Checks that log entries reach captures and sinks, and which of them are printed to stderr. A
 * living LogCapture records entries and keeps them off the console; once it is destroyed, printing
 * resumes. The console switch and the sinks are set through static calls, so each test undoes its
 * change before it ends.
 */
#include "engine/platform/Log.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using Engine::Log;
using Engine::LogCapture;
using Engine::LogType;

namespace {

TEST(LogTest, CaptureRecordsEntriesAndSilencesTheConsole) {
    testing::internal::CaptureStderr();
    {
        LogCapture capture;
        Log::Message("level 12");
        Log::Warning("slow frame");
        Log::Error("missing reference", "Canvas/Score");
        EXPECT_EQ(capture.Count(LogType::Message), 1);
        EXPECT_EQ(capture.Count(LogType::Error), 1);
        EXPECT_TRUE(capture.Contains(LogType::Error, "Canvas/Score"));
        EXPECT_TRUE(capture.Contains(LogType::Warning, "slow"));
        // Type and text must both match: "slow" was logged, but as a warning.
        EXPECT_FALSE(capture.Contains(LogType::Error, "slow"));
        ASSERT_EQ(capture.Entries().size(), 3u);
        EXPECT_EQ(capture.Entries()[2].context, "Canvas/Score");
        capture.Clear();
        EXPECT_TRUE(capture.Entries().empty());
    }
    Log::Message("plain");
    Log::Warning("careful");
    Log::Error("broken", "Player");
    Log::SetConsoleEnabled(false);
    Log::Error("quiet");
    Log::SetConsoleEnabled(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain\n[warning] careful\n[error] broken (Player)\n");
}

TEST(LogTest, SinksSeeEveryEntryFromEveryThread) {
    LogCapture capture;
    int seen = 0;
    const int sink = Log::AddSink([&seen](const Engine::LogEntry& entry) {
        if (entry.type == LogType::Warning) {
            ++seen; // called under the log's lock, so no race
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                Log::Warning("from a thread");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    Log::RemoveSink(sink);
    Log::Warning("after removal");
    // The joins above make this plain read of seen valid. 4 threads of 500 warnings give 2000;
    // only the capture gets the one logged after removal.
    EXPECT_EQ(seen, 2000);
    EXPECT_EQ(capture.Count(LogType::Warning), 2001);
}

} // namespace
