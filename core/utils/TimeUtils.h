// Epoch times in milliseconds and a small date-time value.
//
// DateTime is a clock reading with 100 ns resolution (ticks since 1970-01-01 00:00:00 of its own clock)
// and a note of which clock it is; arithmetic between date-times ignores the note, as the stored times
// of the use statistics expect.
#pragma once

#include <cstdint>

namespace GVCore::Utils {

struct DateTime {
    enum class Kind { Utc, Local };
    static constexpr int64_t TICKS_PER_MS = 10000;

    int64_t ticks = 0; // 100 ns units since 1970-01-01 00:00:00 of this clock
    Kind kind = Kind::Utc;

    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0, Kind kind = Kind::Utc);
    static DateTime FromEpochMs(double ms, Kind kind = Kind::Utc);
    // Days since 1970-01-01 of the calendar date (floor).
    int64_t DayNumber() const;
    int Year() const;
    int Month() const;
    int Day() const;

    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.ticks == b.ticks && a.kind == b.kind;
    }
};

class TimeUtils {
public:
    static constexpr int SECOND = 1000;
    static constexpr int MINUTE = 60000;
    static constexpr int HOUR = 3600000;
    static constexpr int DAY = 86400000;
    static constexpr int64_t MS_IN_DAYS = 86400000;

    // Milliseconds from 1970-01-01 00:00:00 UTC to now (UTC), fraction dropped.
    static int64_t GetEpochTimeMills();
    static int64_t GetEpochTimeSeconds();
    static DateTime GetDateTimeFromEpochTime(int64_t eventTime);
    // The date-time's clock value minus 1970-01-01 00:00:00, in milliseconds rounded half to even.
    static int64_t ConvertDateTimeToEpochTime(const DateTime& dateTime);
    // Milliseconds of a date-time toward zero (what GetEpochTimeMills does with the clock's reading).
    static int64_t TruncateToEpochMills(const DateTime& dateTime);

    static DateTime UtcNow();
    static DateTime LocalNow();
    // Days since 1970-01-01 of a civil date (proleptic Gregorian).
    static int64_t DaysFromCivil(int year, int month, int day);
};

} // namespace GVCore::Utils
