#include "text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vexo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence at bytes[i], or 0 with `bad` set to the length of the
// maximal malformed subpart (at least 1).
std::size_t sequenceAt(std::span<const std::uint8_t> b, std::size_t i, char32_t& cp,
                       std::size_t& bad) {
    // The caller must have checked that i is inside b, as the lead byte is read without a test.
    const std::uint8_t c = b[i];
    bad = 1;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t need;
    // Range allowed for the next byte. Lead bytes E0, ED, F0 and F4 narrow it for the second byte,
    // which rules out overlong forms, surrogates and values above U+10FFFF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        cp = c & 0x0F;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        cp = c & 0x07;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        // 80 to C1 and F5 to FF cannot start a sequence, so one byte is skipped.
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= b.size())
            return 0;
        const std::uint8_t t = b[i + k];
        if (t < lo || t > hi)
            return 0;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (t & 0x3F);
        // Counts the bytes that fitted so far: E2 82 41 fails at 41 with bad at 2, so lenient
        // decoding resumes at 41.
        bad = k + 1;
    }
    return need + 1;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Walks forward over whole sequences, noting where the first non-white one starts and the last one
// ends; text that is all white gives an empty view. Malformed bytes count as text and are kept.
// The result points into the argument, so it lives no longer than that text.
std::string_view trim(std::string_view utf8) {
    const auto b = bytesOf(utf8);
    std::size_t begin = b.size(), end = 0, i = 0;
    while (i < b.size()) {
        char32_t cp = kReplacement;
        std::size_t bad = 0;
        std::size_t len = sequenceAt(b, i, cp, bad);
        if (len == 0) {
            len = bad;
            cp = kReplacement;
        }
        if (!isWhiteSpace(cp)) {
            if (begin == b.size())
                begin = i;
            end = i + len;
        }
        i += len;
    }
    return begin == b.size() ? std::string_view{} : utf8.substr(begin, end - begin);
}

std::optional<Utf8Error> findUtf8Error(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        std::size_t bad;
        const std::size_t len = sequenceAt(bytes, i, cp, bad);
        // The offset is where the sequence starts, not the byte that broke it.
        if (len == 0)
            return Utf8Error{i};
        i += len;
    }
    return std::nullopt;
}

std::optional<std::string> decodeUtf8Strict(std::span<const std::uint8_t> bytes) {
    if (findUtf8Error(bytes))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string decodeUtf8OrThrow(std::span<const std::uint8_t> bytes) {
    if (auto err = findUtf8Error(bytes))
        throw FormatError("Invalid UTF-8 at byte offset " + std::to_string(err->offset));
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string decodeUtf8Lenient(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp;
        std::size_t bad;
        const std::size_t len = sequenceAt(bytes, i, cp, bad);
        if (len == 0) {
            appendUtf8(out, kReplacement);
            i += bad;
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
            i += len;
        }
    }
    return out;
}

std::int64_t parseInteger(std::string_view text) {
    const std::string_view t = trim(text);
    std::string_view digits = t;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    // A bare 0x stays decimal and is refused below, as parsing stops at the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    const auto bad = [&] { return FormatError("Invalid number: \"" + std::string(text) + "\""); };
    if (digits.empty() || digits.front() == '+' || digits.front() == '-')
        throw bad();
    std::uint64_t magnitude = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // Catches values beyond 64 bits as well as trailing characters, such as the a in 12a.
    if (ec != std::errc() || end != digits.data() + digits.size())
        throw bad();
    if (base == 16) // hex spells the 64-bit pattern, so 0xFFFFFFFFFFFFFFFF is -1
        return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
    // The negative range reaches one further: 9223372036854775808 passes with a minus sign and is
    // refused without one.
    if (magnitude > maxPositive + (negative ? 1 : 0))
        throw bad();
    // Negating while unsigned avoids overflow for the smallest value, whose magnitude does not fit
    // a positive int64.
    return negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

std::string formatNumber(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    // In fixed notation the largest double takes 309 digits and the smallest ones about 330
    // characters, so 400 suffice.
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, ec == std::errc() ? end : buf);
    // Whole values come out without a point: 211 becomes 211.0.
    if (s.find('.') == std::string::npos)
        s += ".0";
    return s;
}

std::string formatNumber(std::int64_t value) {
    return std::to_string(value);
}

std::string singleLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return out;
}

} // namespace vexo
