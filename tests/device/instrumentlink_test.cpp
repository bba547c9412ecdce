#include "instrumentlink.h"

#include <gtest/gtest.h>

#include <string>

namespace vexo::test {
namespace {

// The command's first word selects what follows its line; everything else is a text answer.
TEST(InstrumentLink, FollowUpOfTheFirstWord) {
    const struct {
        const char* keyword;
        FollowUp followUp;
    } cases[] = {
        {"getdata", FollowUp::Dump},
        {"readfile", FollowUp::File},
        {"syncdatetime", FollowUp::Clock},
        {"getname", FollowUp::Text},
        {"GETDATA", FollowUp::Text},
        {"getdatax", FollowUp::Text},
        {"", FollowUp::Text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(followUpOf(c.keyword), c.followUp) << c.keyword;
}

// What the console and the log may show of a command: never a WIFI password.
TEST(InstrumentLink, ShownCommandHidesThePassword) {
    const struct {
        const char* command;
        const char* shown;
    } cases[] = {
        {"addwifinet Base secret", "addwifinet Base"},
        {"  addwifinet Base secret  ", "addwifinet Base"},
        {"addwifinet Base", "addwifinet Base"},
        {"removewifinet Base", "removewifinet Base"},
        {"  getname ", "getname"},
        {"addwifinetx Base secret", "addwifinetx Base secret"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstrumentLink::shownCommand(c.command), c.shown) << c.command;
}

TEST(InstrumentLink, FindEndMark) {
    const auto bytes = [](const std::string& text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    EXPECT_EQ(findEndMark(bytes("abcVX2Overdef")), 3u);
    EXPECT_EQ(findEndMark(bytes("VX2Over")), 0u);
    EXPECT_EQ(findEndMark(bytes("VX2Ove")), std::nullopt);
    EXPECT_EQ(findEndMark(bytes("")), std::nullopt);
    std::vector<std::uint8_t> binary{0, 0xFF, 0};
    const auto mark = bytes("VX2Over");
    binary.insert(binary.end(), mark.begin(), mark.end());
    EXPECT_EQ(findEndMark(binary), 3u);
}

} // namespace
} // namespace vexo::test
