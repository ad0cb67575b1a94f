/*
 * Keeps usage counters and times by reading the stored value, changing it and writing it back, so
 * little lives in the object itself: only the session start and the plays of this boot. Initialise
 * runs once per boot, on the store passed in. After that, pause and resume are expected to
 * alternate, because pause adds the running session to the stored total while only resume moves
 * the session start. The getters combine stored values with the current time.
 */
#include "core/stats/UseStatsManager.h"

#include "core/CoreAccess.h"
#include "core/EmbededVersion.h"
#include "core/savedata/Buckets.h"

#include <stdexcept>

namespace GVCore::Stats {

using SaveData::BucketUseStats;
using Utils::TimeUtils;

namespace {

// The operation name goes into the error text, so a failure shows which public method was called
// too early.
Umbrella::CoreAccess& Core(const char* operation) {
    Umbrella::CoreAccess* core = Umbrella::Instance()->Core();
    if (core == nullptr)
        throw std::logic_error(std::string("UseStatsManager::") + operation +
                               ": the core facade does not exist (" + Umbrella::Instance()->WhyNoCore() + ")");
    return *core;
}

// The use statistics are written here alone, so a value of another kind in their bucket is damage:
// the store's repairing reads drop it. Without a store the counts read 0.
int Count(const char* operation, const char* key) {
    // Fetched anew on each call, so no pointer to the store is kept here. A missing facade throws,
    // while a facade without a store merely yields 0.
    SaveData::SaveDataManager* store = Core(operation).GetSaveDataManager();
    return store ? store->GetIntRepairing(key) : 0;
}

} // namespace

UseStatsManager::UseStatsManager() : m_sessionStartTime(TimeUtils::GetEpochTimeMills()) {}

// An install time of 0 means "not recorded yet", so once written it survives later boots. GetLong
// has no repairing form: an install time of another kind throws here, whereas damaged counts and
// versions are dropped and start again.
void UseStatsManager::Initialise(SaveData::SaveDataManager& store) {
    // 1. Install time, once.
    if (store.GetLong(BucketUseStats::INSTALL_TIME) == 0)
        store.SetLong(BucketUseStats::INSTALL_TIME, {}, TimeUtils::GetEpochTimeMills());
    // 2-3. This boot.
    store.SetInt(BucketUseStats::BOOT_COUNT, {}, store.GetIntRepairing(BucketUseStats::BOOT_COUNT) + 1);
    // Raised on each boot, even when the version check below sets it back to 0. The first boot of
    // a version thus ends at 0, the second at 1 and the third at 2.
    store.SetInt(BucketUseStats::BOOT_COUNT_THIS_VERSION, {},
                 store.GetIntRepairing(BucketUseStats::BOOT_COUNT_THIS_VERSION) + 1);
    // 4. A new version restarts the per-version counts (after the increment above, so the first boot of
    //    a version reads 0).
    if (store.GetStringRepairing(BucketUseStats::CURRENT_INSTALL_VERSION) != EmbededVersion::Version) {
        // On the very first boot the stored version is still empty, so this branch runs then too.
        // The overall counts are left alone.
        store.SetInt(BucketUseStats::SESSION_COUNT_THIS_VERSION, {}, 0);
        store.SetInt(BucketUseStats::BOOT_COUNT_THIS_VERSION, {}, 0);
        // Storing the version is what keeps the next boot of the same version out of this branch;
        // without it the counts would restart each time.
        store.SetString(BucketUseStats::CURRENT_INSTALL_VERSION, {}, EmbededVersion::Version);
    }
    // 5. The first version ever booted.
    if (store.GetStringRepairing(BucketUseStats::ORIGINAL_INSTALL_VERSION).empty())
        store.SetString(BucketUseStats::ORIGINAL_INSTALL_VERSION, {}, EmbededVersion::Version);
}

// The constructor starts the clock but counts no session; the count rises only on resume.
void UseStatsManager::DoOnPause(bool paused) {
    Umbrella::CoreAccess& core = Core("DoOnPause");
    if (paused) {
        core.SetLong(BucketUseStats::SESSION_FINISHED_TIME_STAMP, TimeUtils::GetEpochTimeMills());
        // The getter already returns the stored total plus the running session, so its result
        // replaces the total and must not be added to it. With 60000 ms stored and a session begun
        // 30000 ms ago, 90000 is written.
        core.SetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME, GetAccumulativeSessionTime());
    } else {
        core.SetInt(BucketUseStats::SESSION_COUNT, Count("DoOnPause", BucketUseStats::SESSION_COUNT) + 1);
        core.SetInt(BucketUseStats::SESSION_COUNT_THIS_VERSION,
                    Count("DoOnPause", BucketUseStats::SESSION_COUNT_THIS_VERSION) + 1);
        // Without a new start, the next pause would add the previous session and the time spent
        // paused as well.
        m_sessionStartTime = TimeUtils::GetEpochTimeMills();
    }
}

// The facade is fetched before the counter moves, so when it is missing the exception leaves the
// count for this boot unchanged.
void UseStatsManager::RecordANewPlay() {
    Umbrella::CoreAccess& core = Core("RecordANewPlay");
    ++m_gamesPlayedThisBoot;
    core.SetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS,
                Count("RecordANewPlay", BucketUseStats::TOTAL_NUMBER_OF_PLAYS) + 1);
}

int UseStatsManager::GetNumberOfBoots() const {
    return Count("GetNumberOfBoots", BucketUseStats::BOOT_COUNT);
}
int UseStatsManager::GetNumberOfBootsThisVersion() const {
    return Count("GetNumberOfBootsThisVersion", BucketUseStats::BOOT_COUNT_THIS_VERSION);
}
int UseStatsManager::GetNumberOfSessions() const {
    return Count("GetNumberOfSessions", BucketUseStats::SESSION_COUNT);
}
int UseStatsManager::GetNumberOfSessionsThisVersion() const {
    return Count("GetNumberOfSessionsThisVersion", BucketUseStats::SESSION_COUNT_THIS_VERSION);
}
int UseStatsManager::GetTotalNumberOfPlays() const {
    return Count("GetTotalNumberOfPlays", BucketUseStats::TOTAL_NUMBER_OF_PLAYS);
}
int UseStatsManager::GetInterstitialsWatched() const {
    return Count("GetInterstitialsWatched", BucketUseStats::INTERSTITIALS_WATCHED);
}
int64_t UseStatsManager::GetInstallTime() const {
    return Core("GetInstallTime").GetLong(BucketUseStats::INSTALL_TIME);
}
// Before an install time is recorded GetInstallTime gives 0, and the result is then the whole
// current timestamp.
int64_t UseStatsManager::GetTimeSinceInstallTime() const {
    return TimeUtils::GetEpochTimeMills() - GetInstallTime();
}
int64_t UseStatsManager::GetLastSessionFinishedTimeStamp() const {
    return Core("GetLastSessionFinishedTimeStamp").GetLong(BucketUseStats::SESSION_FINISHED_TIME_STAMP);
}
int64_t UseStatsManager::GetTimeSinceSessionStartTime() const {
    return TimeUtils::GetEpochTimeMills() - m_sessionStartTime;
}
// Includes the session still running, so the value grows between calls although the stored part
// changes only on pause.
int64_t UseStatsManager::GetAccumulativeSessionTime() const {
    return Core("GetAccumulativeSessionTime").GetLong(BucketUseStats::ACCUMULATIVE_SESSION_TIME) +
           (TimeUtils::GetEpochTimeMills() - m_sessionStartTime);
}
// Whole seconds, with the remainder cut off: 90999 ms gives 90.
int64_t UseStatsManager::GetAccumulativeSessionTimeSeconds() const {
    return GetAccumulativeSessionTime() / 1000;
}
// The original version is written once and then kept, so this stays true on later versions and
// turns false again if the original one is reinstalled. With no store, the comparison is against
// empty text.
bool UseStatsManager::GetHasBeenUpdated() const {
    SaveData::SaveDataManager* store = Core("GetHasBeenUpdated").GetSaveDataManager();
    return (store ? store->GetStringRepairing(BucketUseStats::ORIGINAL_INSTALL_VERSION) : std::string()) !=
           EmbededVersion::Version;
}
// Returns the install moment as a date, not the length of time since then.
Utils::DateTime UseStatsManager::DateTimeSinceInstall() const {
    return TimeUtils::GetDateTimeFromEpochTime(GetInstallTime());
}
// Divides the tick difference by the ticks in one day, so a difference of 47 hours gives 1.
int UseStatsManager::NumberOfDaysSinceInstall() const {
    const int64_t diffTicks = TimeUtils::LocalNow().ticks - DateTimeSinceInstall().ticks;
    return static_cast<int>(diffTicks / (TimeUtils::MS_IN_DAYS * Utils::DateTime::TICKS_PER_MS));
}
// Compares calendar day numbers only. Readings of 23:00 on one day and 01:00 on the next give 1
// here, but 0 in NumberOfDaysSinceInstall.
int UseStatsManager::NumberOfDaysSinceInstallIgnoringTime() const {
    return static_cast<int>(TimeUtils::LocalNow().DayNumber() - DateTimeSinceInstall().DayNumber());
}

} // namespace GVCore::Stats
