/*
 * Checks the wording of downloadNotice through a table of section counts, optional new counts and
 * optional decode stops, each with the exact text expected.
 */
#include "downloadnotice.h"

#include <gtest/gtest.h>

using namespace vexo;

TEST(DownloadNotice, SaysHowManySectionsCameAndHowManyAreNew) {
    // Just the reason reaches the text; the number 130 appears in none of the expected notices.
    const DecodeStop cut{130, "data runs out in section 3"};
    const struct {
        std::size_t sections;
        // No value leaves the bracket out, while 0 gives (none new); with no sections at all the
        // two read the same.
        std::optional<std::size_t> newSections;
        std::optional<DecodeStop> stop;
        const char* text;
    } cases[] = {
        // The first download of an instrument has nothing to compare with.
        {12, std::nullopt, std::nullopt, "Downloaded 12 sections"},
        {12, 3, std::nullopt, "Downloaded 12 sections (3 new)"},
        {12, 0, std::nullopt, "Downloaded 12 sections (none new)"},
        {1, 1, std::nullopt, "Downloaded 1 section (1 new)"},
        {1, std::nullopt, std::nullopt, "Downloaded 1 section"},
        {0, std::nullopt, std::nullopt, "The Vexo's memory holds no section"},
        {0, 0, std::nullopt, "The Vexo's memory holds no section"},
        {2, std::nullopt, cut,
         "Downloaded 2 sections; the dump stopped early: data runs out in "
         "section 3"},
        {0, std::nullopt, cut,
         "No section could be read from the download: data runs out in section 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(downloadNotice(c.sections, c.newSections, c.stop), c.text)
            << c.sections << " sections";
}
