#pragma once

// Reading inputs and writing standard output the same way in every command-line tool.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexo {

// A saved dump named on the command line, read by the one reader of dumps (a pipe too): the
// dump's bytes from .dmp text, or with `raw` the bytes themselves; or why not ("cannot read
// PATH: reason", "PATH: reason"). Text cut short is refused: a tool's output is the whole file's.
std::variant<std::vector<std::uint8_t>, std::string>
readSavedDump(const std::filesystem::path& path, bool raw);

// Why the text could not be written to standard output, or nothing.
std::optional<std::string> writeToStandardOutput(std::string_view text);

} // namespace vexo
