#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexo {

// Raised when text is not what a parse expects (an instrument answer that is not a number,
// bytes that are not UTF-8).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The product's white-space set, used wherever text is trimmed or a number is parsed.
bool isWhiteSpace(char32_t c);

// Trims white space (multi-byte characters included) at both ends of UTF-8 text.
std::string_view trim(std::string_view utf8);

// Where strict UTF-8 decoding failed.
struct Utf8Error {
    std::size_t offset;
};

// Strict: any malformed sequence is an error. Returns the text as UTF-8.
std::optional<std::string> decodeUtf8Strict(std::span<const std::uint8_t> bytes);
std::optional<Utf8Error> findUtf8Error(std::span<const std::uint8_t> bytes);
// As decodeUtf8Strict, raising FormatError naming the offset.
std::string decodeUtf8OrThrow(std::span<const std::uint8_t> bytes);
// Lenient: each maximal malformed subpart becomes U+FFFD.
std::string decodeUtf8Lenient(std::span<const std::uint8_t> bytes);

// White space around, an optional sign, then decimal digits or hex digits after 0x/0X.
// Anything else (the empty text included) raises FormatError.
std::int64_t parseInteger(std::string_view text);

// Text from outside kept on one line (a comment in a survey file): control characters become
// spaces.
std::string singleLine(std::string_view text);

// Shortest text that reads back as the same double, always with a digit after the point
// (211.0, 12.34, 50.999999999999986); NaN as "NaN", infinities as "Infinity"/"-Infinity".
std::string formatNumber(double value);
std::string formatNumber(std::int64_t value);

} // namespace vexo
