/*
 * Keeps time as a signed count of ticks from 1970-01-01 and converts it to and from calendar
 * fields, epoch milliseconds and the engine clock. Calendar work goes through whole day numbers,
 * with DaysFromCivil and CivilFromDays as inverses of each other. The kind is only stored as a
 * label; no conversion here consults it.
 */
#include "core/utils/TimeUtils.h"

#include "engine/platform/Clock.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace GVCore::Utils {

namespace {

constexpr int64_t TICKS_PER_DAY = TimeUtils::MS_IN_DAYS * DateTime::TICKS_PER_MS;

// Rounds down, not toward zero, so that moments before 1970 fall on the right day: one tick before
// the epoch gives day -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The civil date of a day number (inverse of DaysFromCivil).
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    // Counts from 1 March of year 0, which puts the leap day at the end of a year. Day 0 becomes
    // 719468: era 4, year 369 of it, day 306 from March, hence 1 January 1970.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

} // namespace

int64_t TimeUtils::DaysFromCivil(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31)
        throw std::invalid_argument("DaysFromCivil: no such date " + std::to_string(year) + "-" +
                                    std::to_string(month) + "-" + std::to_string(day));
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // January and February are months 10 and 11 of the previous year. (153 * mp + 2) / 5 is the
    // number of days before the month, 31 for April.
    const int64_t mp = month > 2 ? month - 3 : month + 9;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             Kind kind) {
    // The time fields are only summed, so hour 24 gives midnight of the next day.
    const int64_t ms = TimeUtils::DaysFromCivil(year, month, day) * TimeUtils::MS_IN_DAYS +
                       static_cast<int64_t>(hour) * TimeUtils::HOUR +
                       static_cast<int64_t>(minute) * TimeUtils::MINUTE +
                       static_cast<int64_t>(second) * TimeUtils::SECOND + millisecond;
    return DateTime{ms * TICKS_PER_MS, kind};
}

DateTime DateTime::FromEpochMs(double ms, Kind kind) {
    return DateTime{static_cast<int64_t>(std::llround(ms * static_cast<double>(TICKS_PER_MS))), kind};
}

int64_t DateTime::DayNumber() const {
    return FloorDiv(ticks, TICKS_PER_DAY);
}

int DateTime::Year() const {
    int y, m, d;
    CivilFromDays(DayNumber(), y, m, d);
    return y;
}

int DateTime::Month() const {
    int y, m, d;
    CivilFromDays(DayNumber(), y, m, d);
    return m;
}

int DateTime::Day() const {
    int y, m, d;
    CivilFromDays(DayNumber(), y, m, d);
    return d;
}

int64_t TimeUtils::TruncateToEpochMills(const DateTime& dateTime) {
    return dateTime.ticks / DateTime::TICKS_PER_MS; // toward zero
}

int64_t TimeUtils::GetEpochTimeMills() {
    return TruncateToEpochMills(UtcNow());
}

int64_t TimeUtils::GetEpochTimeSeconds() {
    return GetEpochTimeMills() / 1000;
}

DateTime TimeUtils::GetDateTimeFromEpochTime(int64_t eventTime) {
    return DateTime{eventTime * DateTime::TICKS_PER_MS, DateTime::Kind::Utc};
}

int64_t TimeUtils::ConvertDateTimeToEpochTime(const DateTime& dateTime) {
    const int64_t q = FloorDiv(dateTime.ticks, DateTime::TICKS_PER_MS);
    const int64_t r = dateTime.ticks - q * DateTime::TICKS_PER_MS; // 0 .. 9999
    const int64_t half = DateTime::TICKS_PER_MS / 2;
    // Nearest millisecond, ties to the even one: 25000 ticks give 2 and 35000 give 4, where
    // TruncateToEpochMills gives 2 and 3.
    if (r > half || (r == half && (q % 2 != 0)))
        return q + 1;
    return q;
}

DateTime TimeUtils::UtcNow() {
    return DateTime{Engine::Clock::UtcNowMs() * DateTime::TICKS_PER_MS, DateTime::Kind::Utc};
}

DateTime TimeUtils::LocalNow() {
    const Engine::Clock::LocalTime t = Engine::Clock::LocalNow();
    // These ticks count local wall-clock time, so they differ from those of UtcNow by the zone
    // offset.
    return DateTime::FromCivil(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond,
                               DateTime::Kind::Local);
}

} // namespace GVCore::Utils
