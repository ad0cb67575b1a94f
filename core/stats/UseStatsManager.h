// How the application is used: install time, boots and sessions (overall and for this version), the
// end of the last session, time spent in sessions, plays, and the first and latest installed version.
// Everything is kept in the "BUCKET_USE_STATS" bucket.
//
// Initialise (one boot) works on the store it is given; every other stored read or write goes through
// the core facade (Umbrella::Instance()->Core()) and throws std::logic_error while the facade does not
// exist. "Now" is TimeUtils::GetEpochTimeMills.
#pragma once

#include "core/utils/TimeUtils.h"

#include <cstdint>

namespace GVCore {
namespace SaveData {
class SaveDataManager;
}
} // namespace GVCore

namespace GVCore::Stats {

class UseStatsManager {
public:
    static constexpr const char* TRIGGER_TYPE_SESSION_COUNT = "session_count";
    static constexpr const char* TRIGGER_TYPE_BOOT_COUNT = "boot_count";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_INSTALL = "time_since_install";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_SESSION_START = "time_since_session_start";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_LAST_OFFER = "time_since_last_offer";

    // The session starts now: the time before the first resume counts as session time.
    UseStatsManager();

    // Counts this boot and settles the install time and the versions.
    void Initialise(SaveData::SaveDataManager& store);
    // Pause: stamps the end of the session and adds its length to the total. Resume: counts a session
    // and starts a new one.
    void DoOnPause(bool paused);
    void RecordANewPlay();

    int GetNumberOfBoots() const;
    int GetNumberOfBootsThisVersion() const;
    int GetNumberOfSessions() const;
    int GetNumberOfSessionsThisVersion() const;
    int GetTotalNumberOfPlays() const;
    int GetNumberOfPlaysThisBoot() const { return m_gamesPlayedThisBoot; }
    int GetInterstitialsWatched() const;
    int64_t GetInstallTime() const;
    int64_t GetTimeSinceInstallTime() const;
    int64_t GetLastSessionFinishedTimeStamp() const;
    int64_t GetSessionStartTime() const { return m_sessionStartTime; }
    int64_t GetTimeSinceSessionStartTime() const;
    int64_t GetAccumulativeSessionTime() const;
    int64_t GetAccumulativeSessionTimeSeconds() const;
    // True unless the original install version is this core's version.
    bool GetHasBeenUpdated() const;
    Utils::DateTime DateTimeSinceInstall() const;
    // Whole days (truncated) from the install moment's UTC clock time to the local clock time now.
    int NumberOfDaysSinceInstall() const;
    // Days from the install moment's UTC calendar date to today's local calendar date.
    int NumberOfDaysSinceInstallIgnoringTime() const;

private:
    int m_gamesPlayedThisBoot = 0;
    int64_t m_sessionStartTime = 0;
};

} // namespace GVCore::Stats
