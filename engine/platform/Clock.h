// Clocks: wall-clock time (UTC and local), and the time since the process started.
//
// Tests can freeze the wall clock with SetFakeUtcMs; UtcNowMs and LocalNow then report the fake time
// (set it again to advance). The start-up clocks (TickCount, SecondsSinceStartup) always run for real.
#pragma once

#include <cstdint>
#include <optional>

namespace Engine {

class Clock {
public:
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    static int64_t UtcNowMs();

    struct LocalTime {
        int year;        // e.g. 2024
        int month;       // 1..12
        int day;         // 1..31
        int hour;        // 0..23
        int minute;      // 0..59
        int second;      // 0..60 (60 only on a leap second)
        int millisecond; // 0..999
        int dayOfWeek;   // 0 = Sunday .. 6 = Saturday
    };
    // The wall clock in the machine's time zone.
    static LocalTime LocalNow();
    // The given UTC time in the machine's time zone.
    static LocalTime ToLocal(int64_t utcMs);

    // Milliseconds since process start, wrapping around as a 32-bit int (after about 24.8 days).
    static int TickCount();
    static double SecondsSinceStartup();

    // Tests: nullopt returns to the real wall clock.
    static void SetFakeUtcMs(std::optional<int64_t> utcMs);
};

} // namespace Engine
