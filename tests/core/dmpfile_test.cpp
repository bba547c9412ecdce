#include "dmpfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;

namespace {
std::vector<std::uint8_t> bytes(std::initializer_list<int> v) {
    return {v.begin(), v.end()};
}
} // namespace

TEST(DmpText, WritesSignedValues) {
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string text;
    } cases[] = {
        {bytes({0x02, 0x18, 0x05, 0xFF, 0x80, 0x7F}), "2;24;5;-1;-128;127;"},
        {bytes({0x00}), "0;"},
        {{}, ""},
        {bytes({0x00, 0x7F, 0x80, 0xFF}), "0;127;-128;-1;"},
        {bytes({10, 100, 0x81, 0xF6}), "10;100;-127;-10;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toDmpText(c.bytes), c.text);
        const auto back = readDmpText(c.text);
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(back)) << c.text;
        EXPECT_EQ(std::get<std::vector<std::uint8_t>>(back), c.bytes) << c.text;
    }
}

TEST(DmpText, EveryByteRoundTrips) {
    std::vector<std::uint8_t> all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<std::uint8_t>(b));
    const auto back = readDmpText(toDmpText(all));
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(back));
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(back), all);
}

TEST(DmpText, ReaderIgnoresAsciiWhiteSpaceAroundEntries) {
    const struct {
        std::string text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"  2;\n24;\r\n-1;\t", bytes({2, 24, 0xFF})},
        {"\v\f1;2;", bytes({1, 2})},
        {" \n\t", {}},
        {"007;-0;", bytes({7, 0})},
        {"0000000000000000000000127;", bytes({127})},
    };
    for (const auto& c : cases) {
        const auto r = readDmpText(c.text);
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(r)) << c.text;
        EXPECT_EQ(std::get<std::vector<std::uint8_t>>(r), c.bytes) << c.text;
    }
}

TEST(DmpText, ReaderRefusesWithTheOffset) {
    const struct {
        std::string text;
        std::size_t offset;
        const char* mentions;
    } cases[] = {
        {"1;2;128;", 4, "128"},
        {"1;-129;", 2, "-129"},
        {"99999999999999999999999;", 0, "outside"},
        {"1;2", 2, "no ';'"},
        {"1;2 ;", 3, "Expected ';'"},
        {"1;x;", 2, "'x'"},
        {"1;+2;", 2, "'+'"},
        {"1;;", 2, "without a number"},
        {"- 1;", 1, "Unexpected"},
        {"1;-", 2, "no ';'"},
        {"1,2;", 1, "','"},
        {std::string("1;\0;", 4), 2, "0x00"},
        {"1;\xC2\xA0"
         "2;",
         2, "0xC2"}, // no-break space is not ASCII white space
        {"1;2;3", 4, "no ';'"},
    };
    for (const auto& c : cases) {
        const auto r = readDmpText(c.text);
        ASSERT_TRUE(std::holds_alternative<DmpError>(r)) << c.text;
        const DmpError& e = std::get<DmpError>(r);
        EXPECT_EQ(e.offset, c.offset) << c.text;
        EXPECT_NE(e.message.find(c.mentions), std::string::npos) << e.message;
        EXPECT_NE(e.message.find("offset " + std::to_string(c.offset)), std::string::npos)
            << e.message;
    }
}

// A saved dump of either kind: .dmp text begins with a digit or '-' after white space; the
// dump's own bytes begin with the version byte or bytes the decoder skips.
TEST(SavedDump, TextAndRawBytesAreToldApartByTheirFirstByte) {
    const auto bytes = [](std::string_view s) {
        return std::vector<std::uint8_t>(s.begin(), s.end());
    };
    const std::vector<std::uint8_t> raw = {3, 24, 5, 0xFF, '1', ';'};
    const struct {
        std::vector<std::uint8_t> content;
        bool text;
    } cases[] = {{bytes("2;24;5;-1;"), true},  {bytes(" \r\n-1;"), true}, {raw, false},
                 {bytes("\t\x02\x18"), false}, {bytes(""), false},        {bytes("x;1;"), false}};
    for (const auto& c : cases)
        EXPECT_EQ(isDmpText(c.content), c.text) << c.content.size();

    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(readSavedDump(bytes("2;24;5;-1;"))),
              (std::vector<std::uint8_t>{2, 24, 5, 0xFF}));
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(readSavedDump(raw)), raw);
    // A .dmp with a fault is refused where it is, not taken for bytes.
    const auto refused = readSavedDump(bytes("2;24;x;"));
    ASSERT_TRUE(std::holds_alternative<DmpError>(refused));
    EXPECT_EQ(std::get<DmpError>(refused).offset, 5u);
}
