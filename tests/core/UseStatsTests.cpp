/*
 * Checks how use statistics are counted and timed across starts of the application, and how dates
 * convert to epoch milliseconds. The first tests run on a fake clock: Boot() builds a new store
 * and a new manager, the test drives the manager, Quit() ends the run, and the next Boot() shows
 * what was kept. The last test calls the time helpers directly, without the fixture.
 */
#include "core/CoreAccess.h"
#include "core/savedata/SaveDataManager.h"
#include "core/stats/UseStatsManager.h"
#include "core/utils/TimeUtils.h"
#include "tests/support/CoreFixture.h"

using namespace GVCore;
using GVCore::Utils::DateTime;
using GVCore::Utils::TimeUtils;

namespace {

class UseStatsTest : public TestSupport::CoreFixture {
protected:
    // One start of the application: a store loaded from the preference store, the facade, the boot.
    Stats::UseStatsManager& Boot() {
        // The order matters: the manager gets the loaded store as an argument, while its later
        // calls go through the facade, which is filled last.
        Umbrella::ResetForTests();
        m_store = std::make_shared<SaveData::SaveDataManager>();
        m_store->Initialise(nullptr);
        m_stats = std::make_shared<Stats::UseStatsManager>();
        m_stats->Initialise(*m_store);
        Umbrella::Instance()->InitialiseCoreUmbrella({.saveData = m_store, .useStats = m_stats});
        // The reference points into m_stats, which the next Boot() replaces, so take the new one
        // after each start.
        return *m_stats;
    }
    void Quit() { m_store->DoOnQuit(); }
    void Advance(int64_t ms) {
        // m_now and the fake clock move together, so tests can compare time stamps with m_now
        // exactly.
        m_now += ms;
        Engine::Clock::SetFakeUtcMs(m_now);
    }

    int64_t m_now = START_MS;
    std::shared_ptr<SaveData::SaveDataManager> m_store;
    std::shared_ptr<Stats::UseStatsManager> m_stats;
};

} // namespace

TEST_F(UseStatsTest, FirstAndSecondBoot) {
    Stats::UseStatsManager& first = Boot();
    EXPECT_EQ(first.GetInstallTime(), START_MS);
    EXPECT_EQ(first.GetNumberOfBoots(), 1);
    // The first boot of a version counts in the total but not in the per-version number: 1 and 0
    // here, then 2 and 1 on the second boot.
    EXPECT_EQ(first.GetNumberOfBootsThisVersion(), 0);
    EXPECT_EQ(first.GetNumberOfSessions(), 0);
    EXPECT_EQ(m_store->GetString("current_install_version"), "0.0.1.0");
    EXPECT_EQ(m_store->GetString("original_install_version"), "0.0.1.0");
    EXPECT_FALSE(first.GetHasBeenUpdated());
    Quit();

    Advance(5000);
    Stats::UseStatsManager& second = Boot();
    EXPECT_EQ(second.GetNumberOfBoots(), 2);
    EXPECT_EQ(second.GetNumberOfBootsThisVersion(), 1);
    EXPECT_EQ(second.GetInstallTime(), START_MS);
    EXPECT_EQ(second.GetTimeSinceInstallTime(), 5000);
}

TEST_F(UseStatsTest, ANewVersionRestartsThePerVersionCounts) {
    Boot();
    // Leaves the store as an older version would: the counts are not zero, so the zeros read later
    // prove a restart, and the stored version differs from the running 0.0.1.0.
    m_store->SetInt("stats_session_count_this_version", {}, 4);
    m_store->SetInt("stats_boot_count_this_version", {}, 6);
    m_store->SetString("current_install_version", {}, "0.0.0.9");
    m_store->SetString("original_install_version", {}, "0.0.0.1");
    Quit();
    Stats::UseStatsManager& stats = Boot();
    EXPECT_EQ(stats.GetNumberOfSessionsThisVersion(), 0);
    EXPECT_EQ(stats.GetNumberOfBootsThisVersion(), 0);
    EXPECT_EQ(m_store->GetString("current_install_version"), "0.0.1.0");
    EXPECT_EQ(m_store->GetString("original_install_version"), "0.0.0.1");
    EXPECT_TRUE(stats.GetHasBeenUpdated());
}

TEST_F(UseStatsTest, SessionsAccumulateTheirTime) {
    Stats::UseStatsManager& stats = Boot();
    Advance(1000); // time before the first resume counts too
    stats.DoOnPause(false);
    EXPECT_EQ(stats.GetNumberOfSessions(), 1);
    EXPECT_EQ(stats.GetNumberOfSessionsThisVersion(), 1);
    EXPECT_EQ(stats.GetSessionStartTime(), m_now);
    Advance(1999);
    // The running session counts before any pause, in whole seconds: 1999 ms gives 1.
    EXPECT_EQ(stats.GetAccumulativeSessionTimeSeconds(), 1);
    Advance(58001);
    stats.DoOnPause(true);
    EXPECT_EQ(stats.GetLastSessionFinishedTimeStamp(), m_now);
    // Measured from the resume: 1999 + 58001 = 60000.
    EXPECT_EQ(m_store->GetLong("accumulative_session_time"), 60000);
    // A second pause without a resume adds the same session again.
    stats.DoOnPause(true);
    EXPECT_EQ(m_store->GetLong("accumulative_session_time"), 120000);
    // The getter adds the time since the session start to the stored total, and a pause leaves
    // that start in place: 120000 + 60000.
    EXPECT_EQ(stats.GetAccumulativeSessionTime(), 180000);
}

TEST_F(UseStatsTest, PlaysAreCounted) {
    Stats::UseStatsManager& stats = Boot();
    stats.RecordANewPlay();
    stats.RecordANewPlay();
    EXPECT_EQ(stats.GetNumberOfPlaysThisBoot(), 2);
    EXPECT_EQ(stats.GetTotalNumberOfPlays(), 2);
    Quit();
    EXPECT_EQ(Boot().GetTotalNumberOfPlays(), 2);
    // The total comes back from the store, while the count for this boot starts again with the new
    // manager.
    EXPECT_EQ(m_stats->GetNumberOfPlaysThisBoot(), 0);
}

TEST_F(UseStatsTest, NeedsTheFacade) {
    Stats::UseStatsManager stats;
    EXPECT_THROW(stats.DoOnPause(true), std::logic_error);
    EXPECT_THROW(stats.GetNumberOfBoots(), std::logic_error);
    // This count needs no facade, unlike the calls above.
    EXPECT_EQ(stats.GetNumberOfPlaysThisBoot(), 0);
    // A facade without a store: values read as 0 and nothing is stored.
    Umbrella::Instance()->InitialiseCoreUmbrella({});
    EXPECT_NO_THROW(stats.DoOnPause(false));
    EXPECT_EQ(stats.GetNumberOfSessions(), 0);
    EXPECT_TRUE(stats.GetHasBeenUpdated());
}

TEST_F(UseStatsTest, DaysSinceInstall) {
    Stats::UseStatsManager& stats = Boot();
    EXPECT_EQ(stats.DateTimeSinceInstall(), TimeUtils::GetDateTimeFromEpochTime(START_MS));
    const int64_t day = TimeUtils::MS_IN_DAYS;
    Advance(3 * day + day / 2);
    const int64_t localOffset =
        TimeUtils::LocalNow().ticks / DateTime::TICKS_PER_MS - m_now; // the machine's zone offset now
    // The zone offset is part of the expected count: 3.5 days at +12 h give 4, at -5 h they give
    // 3.
    const int expected = static_cast<int>((3 * day + day / 2 + localOffset) / day);
    EXPECT_EQ(stats.NumberOfDaysSinceInstall(), expected);
    EXPECT_GE(stats.NumberOfDaysSinceInstallIgnoringTime(), 2);
    EXPECT_LE(stats.NumberOfDaysSinceInstallIgnoringTime(), 5);
}

TEST(TimeUtilsTest, EpochConversions) {
    EXPECT_EQ(TimeUtils::TruncateToEpochMills(DateTime::FromEpochMs(999.5)), 999);
    // Truncation goes towards zero, so -0.5 gives 0 and not -1.
    EXPECT_EQ(TimeUtils::TruncateToEpochMills(DateTime::FromEpochMs(-0.5)), 0);
    // Halves round to the even neighbour: 999.5 gives 1000, but 998.5 gives 998.
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(DateTime::FromEpochMs(999.5)), 1000);
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(DateTime::FromEpochMs(998.5)), 998);
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(DateTime::FromEpochMs(998.6)), 999);
    // The Local kind is ignored: noon is converted as if it were UTC, so the result is the same in
    // every zone.
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(
                  DateTime::FromCivil(2000, 3, 1, 12, 0, 0, 0, DateTime::Kind::Local)),
              951912000000LL);
    const DateTime d = TimeUtils::GetDateTimeFromEpochTime(951912000000LL);
    EXPECT_EQ(d.Year(), 2000);
    EXPECT_EQ(d.Month(), 3);
    EXPECT_EQ(d.Day(), 1);
    EXPECT_EQ(TimeUtils::DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(TimeUtils::DaysFromCivil(1969, 12, 31), -1);

    Engine::Clock::SetFakeUtcMs(1999);
    EXPECT_EQ(TimeUtils::GetEpochTimeMills(), 1999);
    EXPECT_EQ(TimeUtils::GetEpochTimeSeconds(), 1);
    // Gives the real clock back, as no fixture does it for this test.
    Engine::Clock::SetFakeUtcMs(std::nullopt);
}
