#include "portlock.h"

#include "logging.h"

#include <QStandardPaths>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vexo {
namespace {

constexpr std::intptr_t kNoFile = -1;

// "/dev/ttyACM0" becomes "vexo-link-dev-ttyACM0.lock": one name per port, no folders.
std::filesystem::path lockName(const std::string& portName) {
    std::string name = "vexo-link";
    for (const char c : portName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!plain && name.back() == '-')
            continue;
        name += plain ? c : '-';
    }
    return name + ".lock";
}

} // namespace

PortLock::PortLock(std::string portName, std::intptr_t handle)
    : m_portName(std::move(portName))
    , m_handle(handle) {}

std::filesystem::path PortLock::defaultFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? std::filesystem::path()
                            : std::filesystem::path(folder.toStdU16String());
}

std::unique_ptr<PortLock> PortLock::take(const std::filesystem::path& folder,
                                         const std::string& portName) {
    const auto unlocked = [&portName] {
        return std::unique_ptr<PortLock>(new PortLock(portName, kNoFile));
    };
    if (folder.empty())
        return unlocked();
    const std::filesystem::path path = folder / lockName(portName);
#ifdef _WIN32
    // Opened for this process alone: a second open fails with a sharing violation.
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION)
            return nullptr;
        qCWarning(serialLog) << "no lock file for" << portName.c_str();
        return unlocked();
    }
    return std::unique_ptr<PortLock>(new PortLock(portName, reinterpret_cast<std::intptr_t>(file)));
#else
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(serialLog) << "no lock file for" << portName.c_str() << ":" << strerror(errno);
        return unlocked();
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return nullptr;
        qCWarning(serialLog) << "cannot lock" << portName.c_str() << ":" << strerror(error);
        return unlocked();
    }
    return std::unique_ptr<PortLock>(new PortLock(portName, fd));
#endif
}

PortLock::~PortLock() {
    if (m_handle == kNoFile)
        return;
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
#else
    // Closing the file releases the lock; the file stays for the next run.
    ::close(static_cast<int>(m_handle));
#endif
}

} // namespace vexo
