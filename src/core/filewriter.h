#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vexo {

// A file that could not be written; what() is the reason, code() the system's error when one
// caused it.
class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const std::string& what, std::error_code code = {})
        : std::runtime_error(what)
        , m_code(code) {}
    std::error_code code() const { return m_code; }

private:
    std::error_code m_code;
};

// Replaces the file at `path` so that no failure or power cut can leave it half-written or lost:
// the bytes go to a short-named temporary file beside it (".vexo-XXXXXX.tmp"), which is synced
// and renamed over the target, and the folder is synced after the rename. A symbolic link at
// `path` is written through to the file it names; the replaced file keeps its permission bits; a
// file that is read-only or that this user may not write is refused. The temporary file never
// stays behind after an error. Only where the folder refuses new files by permission while the
// file itself may be written is the file written in place; on every other failure (a full disk,
// no inodes left, a quota) the old file stays as it was. Missing parent folders are created.
// Who may read a file written anew: as the user's defaults say, or the user alone (files of the
// download archive, which hold every survey).
enum class FileAccess { Default, OwnerOnly };

void writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        FileAccess access = FileAccess::Default);
void writeFileReplacing(const std::filesystem::path& path, std::string_view text,
                        FileAccess access = FileAccess::Default);

// A path named by UTF-8 text, such as a command-line argument: read as UTF-8 on every system (on
// Windows a narrow path would be read in another code page).
std::filesystem::path pathFromUtf8(std::string_view utf8);

} // namespace vexo
