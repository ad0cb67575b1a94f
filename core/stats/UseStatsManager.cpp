#include "core/stats/UseStatsManager.h"

#include "core/CoreAccess.h"
#include "core/EmbededVersion.h"
#include "core/savedata/Buckets.h"

#include <stdexcept>

namespace GVCore::Stats {

using SaveData::BucketUseStats;
using Utils::TimeUtils;

namespace {

Umbrella::CoreAccess& Core(const char* operation) {
    Umbrella::CoreAccess* core = Umbrella::Instance()->Core();
    if (core == nullptr)
        throw std::logic_error(std::string("UseStatsManager::") + operation +
                               ": the core facade does not exist yet");
    return *core;
}

} // namespace

UseStatsManager::UseStatsManager() : m_sessionStartTime(TimeUtils::GetEpochTimeMills()) {}

void UseStatsManager::Initialise(SaveData::SaveDataManager& store) {
    // 1. Install time, once.
    if (store.GetLong(BucketUseStats::INSTALL_TIME) == 0)
        store.SetLong(BucketUseStats::INSTALL_TIME, {}, TimeUtils::GetEpochTimeMills());
    // 2-3. This boot.
    store.SetInt(BucketUseStats::BOOT_COUNT, {}, store.GetInt(BucketUseStats::BOOT_COUNT) + 1);
    store.SetInt(BucketUseStats::BOOT_COUNT_THIS_VERSION, {},
                 store.GetInt(BucketUseStats::BOOT_COUNT_THIS_VERSION) + 1);
    // 4. A new version restarts the per-version counts (after the increment above, so the first boot of
    //    a version reads 0).
    if (store.GetString(BucketUseStats::CURRENT_INSTALL_VERSION) != EmbededVersion::Version) {
        store.SetInt(BucketUseStats::SESSION_COUNT_THIS_VERSION, {}, 0);
        store.SetInt(BucketUseStats::BOOT_COUNT_THIS_VERSION, {}, 0);
        store.SetString(BucketUseStats::CURRENT_INSTALL_VERSION, {}, EmbededVersion::Version);
    }
    // 5. The first version ever booted.
    if (store.GetString(BucketUseStats::ORIGINAL_INSTALL_VERSION).empty())
        store.SetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, {}, EmbededVersion::Version);
}

void UseStatsManager::DoOnPause(bool paused) {
    Umbrella::CoreAccess& core = Core("DoOnPause");
    if (paused) {
        core.SetLong(BucketUseStats::SESSION_FINISHED_TIME_STAMP, TimeUtils::GetEpochTimeMills());
        core.SetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME, GetAccumulativeSessionTime());
    } else {
        core.SetInt(BucketUseStats::SESSION_COUNT, core.GetInt(BucketUseStats::SESSION_COUNT) + 1);
        core.SetInt(BucketUseStats::SESSION_COUNT_THIS_VERSION,
                    core.GetInt(BucketUseStats::SESSION_COUNT_THIS_VERSION) + 1);
        m_sessionStartTime = TimeUtils::GetEpochTimeMills();
    }
}

void UseStatsManager::RecordANewPlay() {
    Umbrella::CoreAccess& core = Core("RecordANewPlay");
    ++m_gamesPlayedThisBoot;
    core.SetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS,
                core.GetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS) + 1);
}

int UseStatsManager::GetNumberOfBoots() const {
    return Core("GetNumberOfBoots").GetInt(BucketUseStats::BOOT_COUNT);
}
int UseStatsManager::GetNumberOfBootsThisVersion() const {
    return Core("GetNumberOfBootsThisVersion").GetInt(BucketUseStats::BOOT_COUNT_THIS_VERSION);
}
int UseStatsManager::GetNumberOfSessions() const {
    return Core("GetNumberOfSessions").GetInt(BucketUseStats::SESSION_COUNT);
}
int UseStatsManager::GetNumberOfSessionsThisVersion() const {
    return Core("GetNumberOfSessionsThisVersion").GetInt(BucketUseStats::SESSION_COUNT_THIS_VERSION);
}
int UseStatsManager::GetTotalNumberOfPlays() const {
    return Core("GetTotalNumberOfPlays").GetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS);
}
int UseStatsManager::GetInterstitialsWatched() const {
    return Core("GetInterstitialsWatched").GetInt(BucketUseStats::INTERSTITIALS_WATCHED);
}
int64_t UseStatsManager::GetInstallTime() const {
    return Core("GetInstallTime").GetLong(BucketUseStats::INSTALL_TIME);
}
int64_t UseStatsManager::GetTimeSinceInstallTime() const {
    return TimeUtils::GetEpochTimeMills() - GetInstallTime();
}
int64_t UseStatsManager::GetLastSessionFinishedTimeStamp() const {
    return Core("GetLastSessionFinishedTimeStamp").GetLong(BucketUseStats::SESSION_FINISHED_TIME_STAMP);
}
int64_t UseStatsManager::GetTimeSinceSessionStartTime() const {
    return TimeUtils::GetEpochTimeMills() - m_sessionStartTime;
}
int64_t UseStatsManager::GetAccumulativeSessionTime() const {
    return Core("GetAccumulativeSessionTime").GetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME) +
           (TimeUtils::GetEpochTimeMills() - m_sessionStartTime);
}
int64_t UseStatsManager::GetAccumulativeSessionTimeSeconds() const {
    return GetAccumulativeSessionTime() / 1000;
}
bool UseStatsManager::GetHasBeenUpdated() const {
    return Core("GetHasBeenUpdated").GetString(BucketUseStats::ORIGINAL_INSTALL_VERSION) !=
           EmbededVersion::Version;
}
Utils::DateTime UseStatsManager::DateTimeSinceInstall() const {
    return TimeUtils::GetDateTimeFromEpochTime(GetInstallTime());
}
int UseStatsManager::NumberOfDaysSinceInstall() const {
    const int64_t diffTicks = TimeUtils::LocalNow().ticks - DateTimeSinceInstall().ticks;
    return static_cast<int>(diffTicks / (TimeUtils::MS_IN_DAYS * Utils::DateTime::TICKS_PER_MS));
}
int UseStatsManager::NumberOfDaysSinceInstallIgnoringTime() const {
    return static_cast<int>(TimeUtils::LocalNow().DayNumber() - DateTimeSinceInstall().DayNumber());
}

} // namespace GVCore::Stats
