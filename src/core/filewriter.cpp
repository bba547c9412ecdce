#include "filewriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vexo {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
[[noreturn]] void fail() {
    const std::error_code code(static_cast<int>(GetLastError()), std::system_category());
    throw FileWriteError(code.message(), code);
}
#else
[[noreturn]] void fail(int error = errno) {
    const std::error_code code(error, std::system_category());
    throw FileWriteError(code.message(), code);
}
#endif

// A folder that takes no new entry because of who we are, not because it is full: the one case
// in which writing over the file where it stands is worth the risk.
bool refusedByPermission(const std::error_code& code) {
#ifdef _WIN32
    return code.value() == ERROR_ACCESS_DENIED;
#else
    return code.value() == EACCES || code.value() == EPERM;
#endif
}

// Whether this user may write the file, as the system decides it (owner, group, ACLs), not only
// its mode bits: a file of someone else's in a shared folder is not taken over.
bool mayWrite(const fs::path& file) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
#else
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
#endif
}

// Follows symbolic links, so that the file they name is replaced and the links stay.
fs::path followLinks(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
            return path;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            throw FileWriteError(ec.message());
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    throw FileWriteError("too many levels of symbolic links");
}

// ".vexo-" and six letters or digits: short enough for any file system's name limit beside a
// long target name, and recognisable as ours should a crash ever leave one.
fs::path temporaryName() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (counter++ * 0x9E3779B97F4A7C15ull);
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".vexo-";
    for (int i = 0; i < 6; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        name += digits[(seed >> 33) % 36];
    }
    return name + ".tmp";
}

// The temporary file beside the target; removed again unless it was renamed over the target.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& folder, const fs::path& target, FileAccess access) {
        // A fresh name each try: another save may be writing beside us.
        for (int attempt = 0;; ++attempt) {
            m_path = folder / temporaryName();
#ifdef _WIN32
            m_handle = CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            if (m_handle != INVALID_HANDLE_VALUE)
                break;
            if (GetLastError() != ERROR_FILE_EXISTS || attempt == 100)
                fail();
#else
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          access == FileAccess::OwnerOnly ? 0600 : 0666);
            if (m_fd >= 0)
                break;
            if (errno != EEXIST || attempt == 100)
                fail();
#endif
        }
#ifndef _WIN32
        // The replaced file keeps its permission bits; a new one gets the default ones.
        struct stat old {};
        if (::stat(target.c_str(), &old) == 0) {
            // Owner and group as far as this user may set them: another owner needs
            // privileges, a group of the user's own does not.
            if (::fchown(m_fd, old.st_uid, old.st_gid) != 0 &&
                ::fchown(m_fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
                // Neither is this user's to give: the new file is theirs, in their group.
            }
            // After the change of owner, which may clear the set-id bits.
            const mode_t kept = access == FileAccess::OwnerOnly ? old.st_mode & 0700 : old.st_mode;
            if (::fchmod(m_fd, kept & 07777) != 0)
                failRemoving();
        }
#else
        (void)target;
        (void)access;
#endif
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        closeQuietly();
        if (!m_renamed) {
            std::error_code ignored;
            fs::remove(m_path, ignored);
        }
    }

    void write(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
#ifdef _WIN32
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD written = 0;
            if (!WriteFile(m_handle, bytes.data(), chunk, &written, nullptr))
                fail();
#else
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                fail();
            }
#endif
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        }
    }

    // The data reaches the disk before the rename makes it the target's.
    void syncAndClose() {
#ifdef _WIN32
        if (!FlushFileBuffers(m_handle))
            fail();
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        if (!CloseHandle(handle))
            fail();
#else
        if (::fsync(m_fd) != 0)
            fail();
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail();
#endif
    }

    void renameOver(const fs::path& target) {
#ifdef _WIN32
        if (!MoveFileExW(m_path.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            fail();
#else
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            fail();
#endif
        m_renamed = true;
    }

private:
#ifndef _WIN32
    // For the constructor, whose failure the destructor does not clean up.
    [[noreturn]] void failRemoving() {
        const int error = errno;
        closeQuietly();
        std::error_code ignored;
        fs::remove(m_path, ignored);
        fail(error);
    }
#endif
    void closeQuietly() {
#ifdef _WIN32
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
#else
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
#endif
    }

    fs::path m_path;
#ifdef _WIN32
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
    bool m_renamed = false;
};

// Makes the rename itself durable. Windows does that with MOVEFILE_WRITE_THROUGH.
void syncFolder([[maybe_unused]] const fs::path& folder) {
#ifndef _WIN32
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail();
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the rename is then as durable as they make it.
    if (result != 0 && error != EINVAL && error != ENOTSUP)
        fail(error);
#endif
}

// For a folder that takes no new file (no write permission, a full quota on new entries) while
// the file itself may be written: the file is emptied and written where it stands, then synced.
// Unlike the replacement, a failure part-way can leave it incomplete, so it is the fallback only.
void writeInPlace(const fs::path& target, std::span<const std::uint8_t> bytes) {
#ifdef _WIN32
    const HANDLE handle = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        fail();
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(handle);
            SetLastError(error);
            fail();
        }
        bytes = bytes.subspan(written);
    }
    const bool synced = FlushFileBuffers(handle);
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!synced) {
        SetLastError(error);
        fail();
    }
#else
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        fail();
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            fail(error);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    const int synced = ::fsync(fd);
    const int error = errno;
    if (::close(fd) != 0 || synced != 0)
        fail(synced != 0 ? error : errno);
#endif
}

} // namespace

void writeFileReplacing(const fs::path& path, std::span<const std::uint8_t> bytes,
                        FileAccess access) {
    const fs::path target = followLinks(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw FileWriteError(ec.message());
    const fs::file_status existing = fs::status(target, ec);
    if (fs::is_directory(existing))
        throw FileWriteError("a folder of that name is in the way");
    constexpr auto anyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (fs::exists(existing) && (existing.permissions() & anyWrite) == fs::perms::none)
        throw FileWriteError("the file is read-only");
    if (fs::exists(existing) && !mayWrite(target))
        throw FileWriteError("you may not write this file");

    std::optional<TemporaryFile> temporary;
    try {
        temporary.emplace(folder, target, access);
    } catch (const FileWriteError& e) {
        if (fs::exists(existing) && refusedByPermission(e.code())) {
            writeInPlace(target, bytes);
            return;
        }
        if (!fs::exists(existing))
            throw;
        throw FileWriteError(std::string("no new file can be made beside it (") + e.what() +
                                 "); the old file is unchanged",
                             e.code());
    }
    try {
        temporary->write(bytes);
        temporary->syncAndClose();
        temporary->renameOver(target);
    } catch (const FileWriteError& e) {
        if (!fs::exists(existing))
            throw;
        throw FileWriteError(std::string(e.what()) + "; the old file is unchanged", e.code());
    }
    // The new content is in place: a folder that cannot be synced leaves the rename as durable
    // as the file system makes it, which is no reason to call the save failed.
    try {
        syncFolder(folder);
    } catch (const FileWriteError&) {
    }
}

void writeFileReplacing(const fs::path& path, std::string_view text, FileAccess access) {
    writeFileReplacing(path,
                       std::span<const std::uint8_t>(
                           reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                       access);
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace vexo
