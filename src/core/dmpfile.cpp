/*
 * Converts a dump between its bytes and .dmp text, and judges which of the two a saved file holds.
 * readSavedDump asks isDmpText, then either parses the text with readDmpText or hands the content
 * back untouched. Content handed back that way has not been checked; rawDumpProblem is a separate
 * test of its first header. toDmpText writes what readDmpText reads back to the same bytes.
 */
#include "dmpfile.h"

#include <charconv>
#include <cstdio>

namespace vexo {
namespace {

bool isAsciiWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string describe(char c) {
    // The cast keeps a byte from 0x80 up from turning negative, so it prints as two hex digits. A
    // space is shown in hex as well.
    const auto u = static_cast<unsigned char>(c);
    char buf[16];
    if (u >= 0x21 && u <= 0x7E)
        std::snprintf(buf, sizeof buf, "'%c'", c);
    else
        std::snprintf(buf, sizeof buf, "byte 0x%02X", u);
    return buf;
}

DmpError errorAt(std::size_t offset, const std::string& what) {
    return {offset, what + " at byte offset " + std::to_string(offset)};
}

DmpError cutAt(std::size_t offset) {
    DmpError error = errorAt(offset, "The text ends inside an entry");
    error.cut = true;
    return error;
}

} // namespace

std::string toDmpText(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 4);
    char buf[8];
    for (const std::uint8_t b : bytes) {
        // Bytes from 128 up become negative, so 200 is written as -56. The longest value, -128,
        // takes four characters, so the buffer has room for every byte.
        const int value = b < 128 ? b : b - 256;
        const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
        text.append(buf, end);
        text += ';';
    }
    return text;
}

std::variant<std::vector<std::uint8_t>, DmpError> readDmpText(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // The shortest entry is two characters ("0;").
    bytes.reserve(text.size() / 2);
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (i < n && isAsciiWhiteSpace(text[i]))
            ++i;
        if (i == n)
            return bytes;
        const std::size_t start = i;
        const bool negative = text[i] == '-';
        if (negative)
            ++i;
        // A lone '-' at the end could be the start of a whole entry, so it counts as cut and not
        // as an entry without a number.
        if (i == n)
            return cutAt(start);
        if (text[i] == ';')
            return errorAt(start, "Entry without a number");
        if (!isDigit(text[i]))
            return errorAt(i, "Unexpected " + describe(text[i]));
        int value = 0;
        while (i < n && isDigit(text[i])) {
            // Saturate: anything beyond 128 is out of range however many digits follow.
            if (value <= 128)
                value = value * 10 + (text[i] - '0');
            ++i;
        }
        if (negative)
            value = -value;
        // Tested after the sign is applied, so -128 passes and 128 does not. It also comes before
        // the test for the end of the text: a final "300" is reported as out of range, not as cut.
        if (value < -128 || value > 127) {
            const std::string_view digits = text.substr(start, i - start);
            const std::string shown = digits.size() <= 12
                                          ? std::string(digits)
                                          : std::string(digits.substr(0, 12)) + "...";
            return errorAt(start, "Value " + shown + " is outside -128..127");
        }
        if (i == n)
            return cutAt(start);
        if (text[i] != ';')
            return errorAt(i, "Expected ';' but found " + describe(text[i]));
        ++i;
        // The cast works modulo 256 and so undoes toDmpText: -56 becomes 200 again.
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
}

bool isDmpText(std::span<const std::uint8_t> content) {
    for (const std::uint8_t b : content) {
        if (b == ' ' || (b >= '\t' && b <= '\r'))
            continue;
        return b == '-' || (b >= '0' && b <= '9');
    }
    // Empty or all-blank content is not text, so readSavedDump returns it as bytes.
    return false;
}

std::optional<std::string> rawDumpProblem(std::span<const std::uint8_t> bytes, int currentYear) {
    // Version, year, month, day, hour, minute, three name bytes, direction.
    constexpr std::size_t kHeader = 10;
    // Has to come first, as the tests below index up to byte 9.
    if (bytes.size() < kHeader)
        return "it is " + std::to_string(bytes.size()) + " bytes long, shorter than one header";
    if (bytes[0] != 2 && bytes[0] != 3)
        return "it does not begin with the version byte 2 or 3";
    // With currentYear 2026 the year byte may be 16 to 26, the same range the decoder accepts.
    const int year = 2000 + bytes[1];
    if (bytes[1] < 16 || year > currentYear || bytes[2] < 1 || bytes[2] > 12 || bytes[3] < 1 ||
        bytes[3] > 31 || bytes[4] > 23 || bytes[5] > 59)
        return std::string("its first header holds no valid date");
    if (bytes[9] > 1)
        return std::string("its first header holds no survey direction");
    return std::nullopt;
}

std::variant<std::vector<std::uint8_t>, DmpError> readSavedDump(std::vector<std::uint8_t> content) {
    if (!isDmpText(content))
        return content;
    return readDmpText(
        std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

} // namespace vexo
