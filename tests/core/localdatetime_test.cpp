/*
 * Pins down how date components are normalised and printed: a component outside its range carries
 * into the next larger one, and the formatters then show the result.
 */
#include "localdatetime.h"

#include <gtest/gtest.h>

using namespace vexo;

TEST(LocalDateTime, CarriesOutOfRangeComponentsOver) {
    // In the all-255 row the carry goes from months down: month 255 of 2024 is March 2045, day 255
    // of that is 10 November, and 255 hours add 10 days 15 hours.
    const struct {
        int y, mo, d, h, mi, s;
        const char* iso;
    } cases[] = {
        {2024, 5, 20, 10, 45, 0, "2024-05-20T10:45:00.000"},
        {2024, 13, 1, 0, 0, 0, "2025-01-01T00:00:00.000"},
        {2024, 0, 15, 0, 0, 0, "2023-12-15T00:00:00.000"},
        {2024, 3, 0, 0, 0, 0, "2024-02-29T00:00:00.000"},
        {2023, 3, 0, 0, 0, 0, "2023-02-28T00:00:00.000"},
        {2024, 12, 31, 24, 0, 0, "2025-01-01T00:00:00.000"},
        {2023, 3, 5, 14, 7, 60, "2023-03-05T14:08:00.000"},
        {2024, 255, 255, 255, 255, 255, "2045-11-20T19:19:15.000"},
        {2000, 1, 1, 0, 0, -1, "1999-12-31T23:59:59.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            formatIsoMilliseconds(LocalDateTime::fromComponents(c.y, c.mo, c.d, c.h, c.mi, c.s)),
            c.iso);
}

TEST(LocalDateTime, Texts) {
    // Milliseconds and microseconds come last; zero microseconds leave three decimals, others give
    // six.
    const auto t = LocalDateTime::fromComponents(2023, 3, 5, 14, 7, 9, 12, 0);
    EXPECT_EQ(formatDate(t), "2023-03-05");
    EXPECT_EQ(formatDateTimeText(t), "2023-03-05 14:07:09.012");
    EXPECT_EQ(formatDateTimeText(LocalDateTime::fromComponents(2024, 1, 9, 8, 0, 0, 5, 40)),
              "2024-01-09 08:00:00.005040");
}
