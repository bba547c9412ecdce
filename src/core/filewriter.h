#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>

namespace vexo {

// A file that could not be written; what() is the reason.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the file at `path` so that no failure or power cut can leave it half-written or lost:
// the bytes go to a short-named temporary file beside it (".vexo-XXXXXX.tmp"), which is synced
// and renamed over the target, and the folder is synced after the rename. A symbolic link at
// `path` is written through to the file it names; the replaced file keeps its permission bits; a
// read-only file is refused. The temporary file never stays behind after an error. Missing
// parent folders are created.
void writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void writeFileReplacing(const std::filesystem::path& path, std::string_view text);

// A path named by UTF-8 text, such as a command-line argument: read as UTF-8 on every system (on
// Windows a narrow path would be read in another code page).
std::filesystem::path pathFromUtf8(std::string_view utf8);

} // namespace vexo
