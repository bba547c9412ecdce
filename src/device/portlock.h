#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vexo {

// Keeps a second copy of the application off the instrument's port while this one is
// connected: the port is opened anew for every exchange, so its own open cannot. One lock file
// per port in the user's runtime folder, held with flock (on Windows, opened for this process
// alone) as long as this object lives.
class PortLock {
public:
    // The port's lock, or none when another program holds it. Where no lock file can be made
    // (no runtime folder, say) the lock is taken without one, so the instrument can be used.
    static std::unique_ptr<PortLock> take(const std::filesystem::path& folder,
                                          const std::string& portName);
    // The user's runtime folder, where the locks are kept; empty when there is none.
    static std::filesystem::path defaultFolder();
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    const std::string& portName() const { return m_portName; }

private:
    PortLock(std::string portName, std::intptr_t handle);

    std::string m_portName;
    std::intptr_t m_handle; // the open lock file, -1 without one
};

} // namespace vexo
