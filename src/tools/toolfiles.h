#pragma once

// Reading inputs and writing standard output the same way in every command-line tool.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexo {

// The file's bytes, or why it could not be read ("cannot read PATH: reason").
std::variant<std::vector<std::uint8_t>, std::string>
readWholeFile(const std::filesystem::path& path);

// Why the text could not be written to standard output, or nothing.
std::optional<std::string> writeToStandardOutput(std::string_view text);

} // namespace vexo
