/*
 * Checks the text form of a dump, in which each byte is a signed decimal number followed by a
 * semicolon, and the code that tells saved text from raw bytes. toDmpText and readDmpText are
 * tested as inverses; the reader returns either the bytes or a DmpError with an offset. The last
 * tests cover files of unknown kind: isDmpText picks the form, readSavedDump applies it, and
 * rawDumpProblem judges whether raw bytes start with a plausible header.
 */
#include "dmpfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;

namespace {
// Takes ints so that values such as 0xFF can be listed without casts; each one is narrowed to a
// byte as the vector is built.
std::vector<std::uint8_t> bytes(std::initializer_list<int> v) {
    return {v.begin(), v.end()};
}
} // namespace

TEST(DmpText, WritesSignedValues) {
    // Bytes from 0x80 up are written as their value minus 256, so 0xFF is -1 and 0x81 is -127. The
    // final entry has its semicolon too, and an empty dump gives empty text.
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
        // The variant's type is asserted first, because std::get throws when it holds the other
        // alternative.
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
    // Leading zeros and a minus before zero are accepted. The long row of zeros shows that the
    // value decides, not the number of digits.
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
    // For a value out of range or an entry cut short, the offset is where the entry starts: 4 for
    // the 128 in 1;2;128;. For an unexpected character it is that character, so the space in 1;2 ;
    // gives 3, as white space may not come between a number and its semicolon.
    const struct {
        std::string text;
        std::size_t offset;
        const char* mentions;
        bool cut = false; // the text ends inside its last entry
    } cases[] = {
        {"1;2;128;", 4, "128"},
        {"1;-129;", 2, "-129"},
        {"99999999999999999999999;", 0, "outside"},
        {"1;2", 2, "ends inside an entry", true},
        {"1;2 ;", 3, "Expected ';'"},
        {"1;x;", 2, "'x'"},
        {"1;+2;", 2, "'+'"},
        {"1;;", 2, "without a number"},
        {"- 1;", 1, "Unexpected"},
        {"1;-", 2, "ends inside an entry", true},
        {"1,2;", 1, "','"},
        {std::string("1;\0;", 4), 2, "0x00"},
        {"1;\xC2\xA0"
         "2;",
         2, "0xC2"}, // no-break space is not ASCII white space
        {"1;2;3", 4, "ends inside an entry", true},
    };
    for (const auto& c : cases) {
        const auto r = readDmpText(c.text);
        ASSERT_TRUE(std::holds_alternative<DmpError>(r)) << c.text;
        const DmpError& e = std::get<DmpError>(r);
        EXPECT_EQ(e.offset, c.offset) << c.text;
        EXPECT_EQ(e.cut, c.cut) << c.text;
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
    // The digit and semicolon further on must not make this count as text, since the decision
    // rests on the first byte after any white space.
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
    // The entries 2; and 24; take up offsets 0 to 4, which puts the x at 5.
    ASSERT_TRUE(std::holds_alternative<DmpError>(refused));
    EXPECT_EQ(std::get<DmpError>(refused).offset, 5u);
}

// A file of the dump's own bytes must begin as a dump does; anything else is refused with a
// reason a user can follow.
TEST(SavedDump, RawBytesMustBeginWithAHeader) {
    // A bare header with no records is enough to pass. Its bytes are version, year, month, day,
    // hour, minute, three name bytes and direction, and the cases below change one position at a
    // time.
    const std::vector<std::uint8_t> header = {3, 24, 5, 20, 10, 45, 'A', 'B', 'C', 1};
    const auto with = [&](std::size_t at, std::uint8_t value) {
        auto bytes = header;
        bytes[at] = value;
        return bytes;
    };
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* mentions; // nullptr: accepted
    } cases[] = {
        {header, nullptr},
        {with(0, 2), nullptr},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, "version byte"},
        {{'%', 'P', 'D', 'F', '-', '1', '.', '7', '\n', '%'}, "version byte"},
        {{3}, "1 bytes long"},
        {with(1, 15), "date"},
        {with(1, 25), "date"}, // a year after the current one
        {with(2, 13), "date"},
        {with(3, 0), "date"},
        {with(4, 24), "date"},
        {with(5, 60), "date"},
        {with(9, 2), "direction"},
    };
    for (const auto& c : cases) {
        // This check is stricter than the decoder, which skips bytes before the version and
        // carries dates over: here a month of 13 or an hour of 24 is refused. The second argument
        // is the latest year allowed.
        const auto problem = rawDumpProblem(c.bytes, 2024);
        if (!c.mentions) {
            EXPECT_FALSE(problem) << *problem;
            continue;
        }
        ASSERT_TRUE(problem) << c.mentions;
        EXPECT_NE(problem->find(c.mentions), std::string::npos) << *problem;
    }
}
