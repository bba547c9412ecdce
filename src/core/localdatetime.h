#pragma once

#include <cstdint>
#include <string>

namespace vexo {

// Wall-clock date and time of the computer, without a time zone. Always normalised: the
// factory carries out-of-range components over as calendar arithmetic does (month 13 is
// January of the next year, day 0 the last day of the previous month, hour 24 the next
// midnight, second 60 the next minute).
struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int microsecond = 0;

    static LocalDateTime fromComponents(std::int64_t year, std::int64_t month, std::int64_t day,
                                        std::int64_t hour = 0, std::int64_t minute = 0,
                                        std::int64_t second = 0, std::int64_t millisecond = 0,
                                        std::int64_t microsecond = 0);
    // The computer's local time now.
    static LocalDateTime now();
    // Coordinated universal time now, for names that must not depend on the time zone.
    static LocalDateTime utcNow();

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

std::string formatDate(const LocalDateTime& t);            // 2023-03-05
std::string formatIsoMilliseconds(const LocalDateTime& t); // 2023-03-05T14:07:09.000
// 2024-05-20 10:45:07.123, followed by the microseconds only when they are not 0.
std::string formatDateTimeText(const LocalDateTime& t);

} // namespace vexo
