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

// The file's bytes, or why it could not be read ("cannot read PATH: reason"); a file of more
// than `limit` bytes is refused without reading it whole.
std::variant<std::vector<std::uint8_t>, std::string>
readWholeFile(const std::filesystem::path& path,
              std::uintmax_t limit = std::numeric_limits<std::uintmax_t>::max());

// Why the text could not be written to standard output, or nothing.
std::optional<std::string> writeToStandardOutput(std::string_view text);

} // namespace vexo
