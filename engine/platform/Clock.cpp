/*
 * Reads the wall clock, which tests can replace with a fixed value, and a steady clock measured
 * from process start. Local time is always derived from a UTC millisecond count, so a fake time
 * passes through the same conversion as a real one. The fake value and its flag are atomics, so no
 * lock is needed.
 */
#include "engine/platform/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace Engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Taken during static initialisation, i.e. at process start.
const SteadyClock::time_point s_processStart = SteadyClock::now();

std::atomic<bool> s_fakeSet{false};
std::atomic<int64_t> s_fakeUtcMs{0};

// Rounds down where plain division rounds toward zero: -1 / 1000 is 0, but this gives -1. The
// divisor must be positive.
int64_t FloorDiv(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0) {
        --quotient;
    }
    return quotient;
}

} // namespace

int64_t Clock::UtcNowMs() {
    if (s_fakeSet.load()) {
        return s_fakeUtcMs.load();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Clock::LocalTime Clock::ToLocal(int64_t utcMs) {
    // Times before 1970 need the floor: -1 ms becomes second -1 plus 999 ms, not second 0.
    const int64_t seconds = FloorDiv(utcMs, 1000);
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (localtime_r(&time, &parts) == nullptr) {
        // Outside what the C library can convert: report the epoch rather than garbage.
        const std::time_t epoch = 0;
        gmtime_r(&epoch, &parts);
    }
    LocalTime local{};
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    // Brings the remainder into 0..999 to match the floored seconds: for -1 it is (-1 + 1000) %
    // 1000 = 999.
    local.millisecond = static_cast<int>((utcMs % 1000 + 1000) % 1000);
    local.dayOfWeek = parts.tm_wday;
    return local;
}

Clock::LocalTime Clock::LocalNow() {
    return ToLocal(UtcNowMs());
}

int Clock::TickCount() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(SteadyClock::now() - s_processStart).count();
    // Conversion to a narrower unsigned type is modular, and to int32 from uint32 too (C++20).
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

double Clock::SecondsSinceStartup() {
    return std::chrono::duration<double>(SteadyClock::now() - s_processStart).count();
}

void Clock::SetFakeUtcMs(std::optional<int64_t> utcMs) {
    if (utcMs) {
        // The value goes in before the flag, so a reader that sees the flag newly set does not
        // pick up the initial 0.
        s_fakeUtcMs.store(*utcMs);
        s_fakeSet.store(true);
    } else {
        s_fakeSet.store(false);
    }
}

} // namespace Engine
