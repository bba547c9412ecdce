// The udev rule that gives the logged-in user the instrument's serial port, read the way udev
// reads it, since no instrument is attached here: it must match the tty whose USB product
// string is the one the application looks for, and tag it for the seat's user early enough.

#include "process.h"
#include "serialbackend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using vexo::test::readText;
using namespace std::string_literals;

namespace {

struct Assignment {
    std::string key; // with its {attribute}, if any
    std::string op;
    std::string value;
};

using Rule = std::vector<Assignment>;

// One rule line: KEY[{attr}] OP "value", separated by commas. Nothing when anything else is
// on the line, as udev would refuse it.
std::optional<Rule> parseRule(const std::string& line) {
    static const std::regex assignment(
        R"re(\s*([A-Z_]+(?:\{[^}]*\})?)\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*(,|$))re");
    Rule rule;
    auto begin = line.cbegin();
    std::smatch m;
    while (begin != line.cend()) {
        if (!std::regex_search(begin, line.cend(), m, assignment,
                               std::regex_constants::match_continuous))
            return std::nullopt;
        rule.push_back({m[1], m[2], m[3]});
        begin = m[0].second;
    }
    return rule;
}

std::vector<std::string> ruleLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \t") != std::string::npos && line[0] != '#')
            lines.push_back(line);
    return lines;
}

std::optional<std::string> valueOf(const Rule& rule, const std::string& key,
                                   const std::string& op) {
    for (const Assignment& a : rule)
        if (a.key == key && a.op == op)
            return a.value;
    return std::nullopt;
}

TEST(UdevRule, TagsTheInstrumentsTtyForTheLoggedInUser) {
    const auto lines = ruleLines(readText(VEXO_UDEV_RULE));
    ASSERT_EQ(lines.size(), 1u);
    const auto rule = parseRule(lines[0]);
    ASSERT_TRUE(rule) << "not a udev rule: " << lines[0];

    EXPECT_EQ(valueOf(*rule, "SUBSYSTEM", "=="), "tty"s);
    // The USB device is a parent of the tty, so its attribute is matched with ATTRS.
    EXPECT_EQ(valueOf(*rule, "ATTRS{product}", "=="), std::string(vexo::kVexoUsbProduct));
    EXPECT_EQ(valueOf(*rule, "TAG", "+="), "uaccess"s);
    // Giving the port to everybody or to a group is what the uaccess tag replaces.
    EXPECT_FALSE(valueOf(*rule, "MODE", "="));
    EXPECT_FALSE(valueOf(*rule, "GROUP", "="));
}

TEST(UdevRule, ComesBeforeTheSeatRulesThatApplyTheTag) {
    // 73-seat-late.rules turns the uaccess tag into the user's access; a rule sorted after it
    // would tag the port too late.
    const std::string name = std::filesystem::path(VEXO_UDEV_RULE).filename().string();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(name, m, std::regex(R"(([0-9]{2})-[a-z0-9-]+\.rules)")));
    EXPECT_LT(std::stoi(m[1]), 73);
}

} // namespace
