/*
 * Gives each core test its own data folder, preference store and fixed clock, then undoes the
 * steps in reverse order.
 */
#include "tests/support/CoreFixture.h"

#include "engine/platform/StaticResets.h"

#include <optional>
#include <system_error>

namespace TestSupport {

void ResetCoreStatics() {
    // Read before the reset and set again after it, so the folder outlasts whatever the reset
    // clears.
    const std::filesystem::path data = Engine::Application::PersistentDataPath();
    Engine::StaticResets::ResetAll();
    Engine::Application::SetPersistentDataPath(data);
}

void CoreFixture::SetUp() {
    Engine::Application::Reset();
    m_dir = MakeTempDir("core");
    Engine::Application::SetPersistentDataPath(m_dir);
    m_prefs = Engine::PrefsStore::InMemory();
    Engine::Prefs::Install(m_prefs.get());
    Engine::Clock::SetFakeUtcMs(START_MS);
    ResetCoreStatics();
}

void CoreFixture::TearDown() {
    ResetCoreStatics();
    Engine::Clock::SetFakeUtcMs(std::nullopt);
    Engine::Prefs::Install(nullptr);
    Engine::Application::Reset();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

GVCore::Table CoreFixture::RecordTable(const std::string& bucketKey) const {
    const std::string text = m_prefs->GetString(bucketKey, "");
    // An absent key reads as empty text and gives an empty table without reaching the decoder.
    if (text.empty())
        return {};
    return GVCore::SaveData::BucketBase::DecodeRecordText(text);
}

} // namespace TestSupport
