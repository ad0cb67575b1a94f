// Shared set-up of the core tests: a fresh data folder, an in-memory preference store and every static
// of the core library back to its start-up state.
#pragma once

#include "core/Umbrella.h"
#include "core/debugging/Debugger.h"
#include "core/events/CoreEvents.h"
#include "core/savedata/BucketBase.h"
#include "core/utils/JsonSerializer.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "startup/Bootstrap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace CoreTest {

inline std::filesystem::path MakeTempDir() {
    static std::atomic<int> counter{0};
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vantage_core_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void ResetCoreStatics() {
    GVCore::Umbrella::ResetForTests();
    GVCore::Bootstrap::ResetForTests();
    GVCore::Debugging::Debugger::ResetForTests();
    GVCore::Events::CoreEvents::ResetAllForTests();
}

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Application::Reset();
        m_dir = MakeTempDir();
        Engine::Application::SetPersistentDataPath(m_dir);
        m_prefs = Engine::PrefsStore::InMemory();
        Engine::Prefs::Install(m_prefs.get());
        Engine::Clock::SetFakeUtcMs(START_MS);
        ResetCoreStatics();
    }
    void TearDown() override {
        ResetCoreStatics();
        Engine::Clock::SetFakeUtcMs(std::nullopt);
        Engine::Prefs::Install(nullptr);
        Engine::Application::Reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // The bucket table inside the record stored under the bucket key (empty table when absent).
    GVCore::Table RecordTable(const std::string& bucketKey) const {
        const std::string text = m_prefs->GetString(bucketKey, "");
        if (text.empty())
            return {};
        return GVCore::SaveData::BucketBase::DecodeRecordText(text);
    }

    static constexpr int64_t START_MS = 1'700'000'000'000;
    std::filesystem::path m_dir;
    std::unique_ptr<Engine::PrefsStore> m_prefs;
};

} // namespace CoreTest
