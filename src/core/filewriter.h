#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>

namespace vexo {

// A file that could not be written; what() is the OS reason.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the bytes to a temporary file beside `path` and renames it over `path` once it is
// complete, so a failure never leaves a half-written file. Missing parent folders are created.
void writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void writeFileReplacing(const std::filesystem::path& path, std::string_view text);

} // namespace vexo
