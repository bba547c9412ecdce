#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
    // The text ends inside the entry at `offset` (a file cut short): the entries before it are
    // whole.
    bool cut = false;
};

// Strict reader of .dmp text: values -128..127 each followed by ";", optional ASCII white space
// (tab, line feed, vertical tab, form feed, carriage return, space) around entries. Anything
// else is refused with the offset of the first offending byte.
std::variant<std::vector<std::uint8_t>, DmpError> readDmpText(std::string_view text);

// A saved dump is .dmp text when its first byte that is not ASCII white space is a digit or
// '-', as every .dmp entry begins; otherwise it is the dump's bytes themselves, which begin
// with the version byte 2 or 3 or with bytes the decoder skips. Text is read strictly, so a
// .dmp with a fault is refused at the fault's offset rather than decoded as bytes.
bool isDmpText(std::span<const std::uint8_t> content);

// Why the dump's bytes of a saved file do not begin as the instrument's dumps do (the version
// byte 2 or 3, then a header whose date and direction are in range), or nothing when they do.
// `currentYear` bounds the header's year.
std::optional<std::string> rawDumpProblem(std::span<const std::uint8_t> bytes, int currentYear);

// The dump in a saved file of either kind, or where and why .dmp text was refused.
std::variant<std::vector<std::uint8_t>, DmpError> readSavedDump(std::vector<std::uint8_t> content);

} // namespace vexo
