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

} // namespace

std::string toDmpText(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 4);
    char buf[8];
    for (const std::uint8_t b : bytes) {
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
        if (i == n)
            return errorAt(start, "Last entry has no number and no ';'");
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
        if (value < -128 || value > 127) {
            const std::string_view digits = text.substr(start, i - start);
            const std::string shown = digits.size() <= 12
                                          ? std::string(digits)
                                          : std::string(digits.substr(0, 12)) + "...";
            return errorAt(start, "Value " + shown + " is outside -128..127");
        }
        if (i == n)
            return errorAt(start, "Last entry has no ';'");
        if (text[i] != ';')
            return errorAt(i, "Expected ';' but found " + describe(text[i]));
        ++i;
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
}

bool isDmpText(std::span<const std::uint8_t> content) {
    for (const std::uint8_t b : content) {
        if (b == ' ' || (b >= '\t' && b <= '\r'))
            continue;
        return b == '-' || (b >= '0' && b <= '9');
    }
    return false;
}

std::variant<std::vector<std::uint8_t>, DmpError> readSavedDump(std::vector<std::uint8_t> content) {
    if (!isDmpText(content))
        return content;
    return readDmpText(
        std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

} // namespace vexo
