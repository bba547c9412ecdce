#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexo {

// The .dmp text of a dump: each byte as a signed decimal value followed by ";" (0xFF is "-1;"),
// nothing else.
std::string toDmpText(std::span<const std::uint8_t> bytes);

// Where and why .dmp text was refused.
struct DmpError {
    std::size_t offset; // byte offset in the text
    std::string message;
};

// Strict reader of .dmp text: values -128..127 each followed by ";", optional ASCII white space
// (tab, line feed, vertical tab, form feed, carriage return, space) around entries. Anything
// else is refused with the offset of the first offending byte.
std::variant<std::vector<std::uint8_t>, DmpError> readDmpText(std::string_view text);

} // namespace vexo
