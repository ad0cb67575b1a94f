// The core tests' set-up: a fresh data folder, an in-memory preference store, a fixed clock and every
// static of the core library back to its start-up state.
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
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace TestSupport {

// Every process-wide state (the facade, the start-up, the debug log, the core's events...) as a new
// process has it, on the same data folder.
void ResetCoreStatics();

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The bucket table inside the record stored under the bucket key (empty table when absent).
    GVCore::Table RecordTable(const std::string& bucketKey) const;

    static constexpr int64_t START_MS = 1'700'000'000'000;
    std::filesystem::path m_dir;
    std::unique_ptr<Engine::PrefsStore> m_prefs;
};

} // namespace TestSupport
