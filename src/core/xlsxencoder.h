#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

class Workbook;

// The bytes of an .xlsx package holding the workbook's sheets and cells (shared strings for
// text, no styles), or nothing when the zip container could not be made.
std::optional<std::vector<std::uint8_t>> encodeXlsx(const Workbook& workbook);

// Decodes the UTF-8 sequence at `pos` and moves `pos` past it. A malformed sequence yields
// nothing and moves `pos` past its longest valid-looking prefix (at least one byte).
std::optional<char32_t> nextCodePoint(std::string_view utf8, std::size_t& pos);

// Whether XML 1.0 can hold the character at all.
constexpr bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends text as element content of a spreadsheet string: markup characters as entities,
// carriage returns and characters XML cannot hold as _xHHHH_, an underscore that would read as
// such an escape as _x005F_, malformed UTF-8 as U+FFFD.
void appendXmlStringText(std::string& out, std::string_view utf8);

// Appends text as an XML attribute value (fit for element content too): markup characters as
// entities, white space as character references, what XML cannot hold and malformed UTF-8 as
// U+FFFD.
void appendXmlAttribute(std::string& out, std::string_view utf8);

} // namespace vexo
