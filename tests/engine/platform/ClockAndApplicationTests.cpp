/*
 * Tests the process-wide clock and application settings, both reached through static functions, so
 * each test puts back what it changes. The clock test fixes the time zone and then the wall time
 * before it reads calendar fields, and later returns to the real clock. The application test
 * starts and ends with a reset and in between poses as another platform to follow a permission
 * from refusal to grant.
 */
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using Engine::Application;
using Engine::Clock;

namespace {

TEST(ClockTest, FakeWallClockDrivesUtcAndLocalTime) {
    const char* oldTz = std::getenv("TZ");
    // The value is copied because a later setenv can invalidate the pointer that getenv returned.
    const std::string savedTz = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();

    // 2024-02-29 23:59:58.987 UTC, a Thursday.
    Clock::SetFakeUtcMs(1709251198987);
    EXPECT_EQ(Clock::UtcNowMs(), 1709251198987);
    const Clock::LocalTime t = Clock::LocalNow();
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 58);
    EXPECT_EQ(t.millisecond, 987);
    // Days are counted from Sunday as 0, so Thursday is 4.
    EXPECT_EQ(t.dayOfWeek, 4);
    // Before the epoch the millisecond still counts up within its second.
    EXPECT_EQ(Clock::ToLocal(-1).millisecond, 999);
    // One millisecond before the epoch is 1969-12-31 23:59:59.999 UTC; division that rounds
    // towards zero would give 1970 and -1 ms.
    EXPECT_EQ(Clock::ToLocal(-1).year, 1969);

    // An empty value brings the real clock back, which must then read later than the fixed instant
    // above.
    Clock::SetFakeUtcMs(std::nullopt);
    EXPECT_GT(Clock::UtcNowMs(), 1709251198987);
    // A TZ that was not set is removed again, not left as an empty string, and tzset makes the C
    // library notice the change.
    oldTz ? ::setenv("TZ", savedTz.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();

    const double before = Clock::SecondsSinceStartup();
    EXPECT_GE(before, 0.0);
    EXPECT_GE(Clock::TickCount(), 0);
    // Two reads may fall on the same tick, so equal values are accepted.
    EXPECT_GE(Clock::SecondsSinceStartup(), before);
}

TEST(ApplicationTest, DefaultsAndPosingAsAndroid) {
    Application::Reset();
    EXPECT_EQ(Application::Platform(), "Linux");
    EXPECT_FALSE(Application::IsAndroid());
    EXPECT_EQ(Application::TargetFrameRate(), -1);
    EXPECT_TRUE(Application::IsPlaying());
    EXPECT_EQ(Application::Version(), "1.0");
    const std::string permission = "android.permission.WRITE_EXTERNAL_STORAGE";
    // Off Android the permission counts as held without having been requested.
    EXPECT_TRUE(Application::HasUserAuthorizedPermission(permission));

    Application::SetPlatform("Android");
    EXPECT_TRUE(Application::IsAndroid());
    EXPECT_FALSE(Application::HasUserAuthorizedPermission(permission));
    // The answer is set before the request that receives it. A refusal is not final: the second
    // request can still be granted.
    Application::SetPermissionAnswer(permission, false);
    Application::RequestUserPermission(permission);
    EXPECT_FALSE(Application::HasUserAuthorizedPermission(permission));
    Application::SetPermissionAnswer(permission, true);
    Application::RequestUserPermission(permission);
    EXPECT_TRUE(Application::HasUserAuthorizedPermission(permission));
    // Refused and granted requests both count, and a name never requested reads as 0.
    EXPECT_EQ(Application::RequestCount(permission), 2);
    EXPECT_EQ(Application::RequestCount("other"), 0);

    Application::UnloadUnusedAssets();
    EXPECT_EQ(Application::UnloadUnusedAssetsCount(), 1);
    Application::SetPersistentDataPath("/tmp/somewhere");
    EXPECT_EQ(Application::PersistentDataPath(), "/tmp/somewhere");
    Application::Reset();
    EXPECT_FALSE(Application::IsAndroid());
    EXPECT_EQ(Application::RequestCount(permission), 0);
}

} // namespace
