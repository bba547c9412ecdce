#include "localdatetime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace vexo {
namespace {

// Rounds down where / rounds towards zero: floorDiv(-1, 12) is -1, not 0. Dates before 1970 and
// months below 1 depend on it.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // The corrections take out leap days before the division: day 1460, a 29 February, gives 1459
    // / 365 = 3, not 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

} // namespace

LocalDateTime LocalDateTime::fromComponents(std::int64_t year, std::int64_t month, std::int64_t day,
                                            std::int64_t hour, std::int64_t minute,
                                            std::int64_t second, std::int64_t millisecond,
                                            std::int64_t microsecond) {
    // Month 0 gives floorDiv(-1, 12) = -1: the year before, and m = 12.
    const std::int64_t y = year + floorDiv(month - 1, 12);
    const std::int64_t m = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
    // The day is added to the first of the month, so day 0 or 32 runs into the neighbouring month.
    const std::int64_t micros =
        ((((daysFromCivil(y, m, 1) + day - 1) * 24 + hour) * 60 + minute) * 60 + second) * 1000000 +
        millisecond * 1000 + microsecond;
    // Rounding down keeps rest from going negative: -1 microsecond is day -1 with 23:59:59.999999
    // left.
    const std::int64_t days = floorDiv(micros, 86400LL * 1000000);
    std::int64_t rest = micros - days * 86400LL * 1000000;

    LocalDateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.microsecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    t.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    t.second = static_cast<int>(rest % 60);
    rest /= 60;
    t.minute = static_cast<int>(rest % 60);
    t.hour = static_cast<int>(rest / 60);
    return t;
}

namespace {

LocalDateTime fromSystemTime(bool utc) {
    using namespace std::chrono;
    const auto tp = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(tp);
    const auto micros = duration_cast<microseconds>(tp.time_since_epoch()).count() % 1000000;
    std::tm tm{};
#ifdef _WIN32
    if (utc)
        gmtime_s(&tm, &secs);
    else
        localtime_s(&tm, &secs);
#else
    if (utc)
        gmtime_r(&secs, &tm);
    else
        localtime_r(&secs, &tm);
#endif
    LocalDateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec; // a leap second reads as the one before
    t.millisecond = static_cast<int>(micros / 1000);
    t.microsecond = static_cast<int>(micros % 1000);
    return t;
}

} // namespace

LocalDateTime LocalDateTime::now() {
    return fromSystemTime(false);
}

LocalDateTime LocalDateTime::utcNow() {
    return fromSystemTime(true);
}

std::string formatDate(const LocalDateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

std::string formatIsoMilliseconds(const LocalDateTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return buf;
}

std::string formatDateTimeText(const LocalDateTime& t) {
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month,
                          t.day, t.hour, t.minute, t.second, t.millisecond);
    // n is the length so far, so these digits start on the terminating zero.
    if (t.microsecond != 0)
        std::snprintf(buf + n, sizeof buf - n, "%03d", t.microsecond);
    return buf;
}

} // namespace vexo
