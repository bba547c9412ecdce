/*
 * Exercises the text helpers: number formatting, integer parsing, trimming and UTF-8 decoding. The
 * tests are tables of inputs and exact results, chosen at the edges of the 64-bit range, of the
 * white space set and of valid UTF-8. Malformed input must throw, be reported or be replaced,
 * depending on the function called.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace vexo;

namespace {
// Taking int lets callers mix characters and values such as 0xC3 without casts; the iterator
// constructor narrows them to bytes.
std::vector<std::uint8_t> bytes(std::initializer_list<int> v) {
    return {v.begin(), v.end()};
}
} // namespace

TEST(FormatNumber, ShortestRoundTripWithAPoint) {
    // A whole number keeps its ".0", so it still reads as floating point, while 50.999999999999986
    // needs all 17 digits to come back as the same double.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {211.0, "211.0"},
        {12.34, "12.34"},
        {50.999999999999986, "50.999999999999986"},
        {-0.01, "-0.01"},
        {327.67, "327.67"},
        {0.0, "0.0"},
        {-327.68, "-327.68"},
        {5.0, "5.0"},
        {-12.5, "-12.5"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value), c.text) << c.text;
    EXPECT_EQ(formatNumber(std::int64_t{-17}), "-17");
    EXPECT_EQ(formatNumber(std::int64_t{0}), "0");
}

TEST(ParseInteger, AcceptsSignHexAndWhiteSpace) {
    // Hex covers the full 64 bits and is taken as two's complement, so sixteen F digits give -1.
    // Decimal text stops at the signed range.
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"42", 42},
        {"+42", 42},
        {"-7", -7},
        {"30\r\n", 30},
        {" \t12 ", 12},
        {"0x1F", 31},
        {"0XfF", 255},
        {"-0x10", -16},
        {"\u00A012\u3000", 12},
        {"\uFEFF5", 5},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"0xFFFFFFFFFFFFFFFF", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInteger(c.text), c.value) << c.text;
}

TEST(ParseInteger, RejectsEverythingElse) {
    for (const char* text : {"", "  ", "+", "-", "0x", "1 2", "12a", "1.0", "--1", "+-1", "0x-1",
                             "9223372036854775808", "ERR", "0x1FFFFFFFFFFFFFFFF"})
        EXPECT_THROW(parseInteger(text), FormatError) << '"' << text << '"';
}

TEST(Trim, RemovesTheWholeWhiteSpaceSetOnly) {
    EXPECT_EQ(trim(" \t\n\v\f\rabc \r\n"), "abc");
    EXPECT_EQ(trim("\u0085\u1680\u2000\u200Aa b\u2028\u2029\u202F\u205F\u3000\uFEFF"), "a b");
    EXPECT_EQ(trim("\u200Bx"), "\u200Bx"); // zero-width space is not white space
    EXPECT_EQ(trim("   "), "");
    // The explicit length carries the NUL bytes into the view; they are not white space and must
    // stay.
    EXPECT_EQ(trim(std::string_view("\0a\0", 3)), std::string_view("\0a\0", 3));
}

TEST(Utf8, StrictRejectsWhatLenientReplaces) {
    // A sequence that breaks off after a valid start gets one replacement character: E2 82 before
    // V gives one. In ED A0 80 the second byte can never follow the first, so the three bytes are
    // replaced singly.
    const struct {
        std::vector<std::uint8_t> in;
        bool valid;
        const char* lenient;
    } cases[] = {
        {bytes({'V', 'X'}), true, "VX"},
        {bytes({0xC3, 0xA9}), true, "\u00E9"},
        {bytes({0xC3}), false, "\uFFFD"},
        {bytes({0xE2, 'V'}), false, "\uFFFDV"},
        {bytes({0xE2, 0x82, 'V'}), false, "\uFFFDV"},
        {bytes({0xC0, 0xAF}), false, "\uFFFD\uFFFD"},             // overlong
        {bytes({0xED, 0xA0, 0x80}), false, "\uFFFD\uFFFD\uFFFD"}, // surrogate
        {bytes({0xF4, 0x90, 0x80, 0x80}), false, "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {bytes({0xF0, 0x9F, 0x98, 0x80}), true, "\U0001F600"},
        {bytes({0xFF, 'a'}), false, "\uFFFDa"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeUtf8Strict(c.in).has_value(), c.valid) << c.lenient;
        EXPECT_EQ(decodeUtf8Lenient(c.in), c.lenient);
    }
    // The offset counts from zero, so the bad byte after "ab" is at 2.
    EXPECT_EQ(findUtf8Error(bytes({'a', 'b', 0x80}))->offset, 2u);
    EXPECT_THROW(decodeUtf8OrThrow(bytes({0x80})), FormatError);
}
