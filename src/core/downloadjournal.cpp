#include "downloadjournal.h"

#include "dmpfile.h"
#include "downloadarchive.h"
#include "filewriter.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vexo {
namespace {

[[noreturn]] void fail(const std::string& what, int error) {
    throw FileWriteError(what + ": " + std::strerror(error),
                         std::error_code(error, std::generic_category()));
}

} // namespace

std::string journalFileName(const LocalDateTime& utc, std::string_view serial) {
    std::string name = archiveFileName(utc, serial);
    return name.substr(0, name.size() - std::string_view(".dmp").size()) + ".journal";
}

DownloadJournal::DownloadJournal(const std::filesystem::path& folder, const LocalDateTime& utc,
                                 std::string_view serial) {
    makePrivateFolder(folder);
    const std::string name = journalFileName(utc, serial);
    m_path = folder / name;
    // A second download within the same second gets a journal of its own.
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(m_path, ec); ++n)
        m_path = folder / (name.substr(0, name.size() - 8) + "-" + std::to_string(n) + ".journal");
#ifdef _WIN32
    const int fd =
        _wopen(m_path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    m_file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (fd >= 0 && !m_file)
        _close(fd);
#else
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    m_file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (fd >= 0 && !m_file)
        ::close(fd);
#endif
    if (!m_file)
        fail("cannot start the download journal", errno);
}

DownloadJournal::~DownloadJournal() {
    if (m_file)
        std::fclose(m_file);
}

void DownloadJournal::append(std::span<const std::uint8_t> bytes) {
    if (!m_file || bytes.empty())
        return;
    const std::string text = toDmpText(bytes);
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size())
        fail("cannot write the download journal", errno);
    m_bytes += bytes.size();
}

void DownloadJournal::sync() {
    if (!m_file)
        return;
    if (std::fflush(m_file) != 0)
        fail("cannot write the download journal", errno);
#ifdef _WIN32
    if (_commit(_fileno(m_file)) != 0)
#else
    if (::fsync(::fileno(m_file)) != 0)
#endif
        fail("cannot write the download journal", errno);
}

void DownloadJournal::discard() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

} // namespace vexo
