#pragma once

#include "comportdirectory.h"
#include "serialbackend.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexo {

// The serial seam over Win32: ports listed through SetupAPI, opened as "\\.\COMn" for
// synchronous reads and writes with COMMTIMEOUTS for their limits, no flow control. Every write
// goes out whole. VEXO_PORT=COM5 names the port to use directly. Port handles stay valid for
// the backend's lifetime; a name looked up again gives the same handle while the same device is
// behind it.
class Win32SerialBackend final : public SerialBackend {
public:
    Win32SerialBackend();
    // For tests: the ports from `source`, as if VEXO_PORT said `namedPort`.
    Win32SerialBackend(std::unique_ptr<ComPortSource> source, std::optional<std::string> namedPort);
    ~Win32SerialBackend() override;

    std::vector<std::string> listPorts() override;
    Port getPortByName(const std::string& name) override;
    std::optional<std::string> getPortUsbProduct(Port port) override;
    std::optional<std::string> getPortUsbSerial(Port port) const override;
    int open(Port port) override;
    // Why the last open failed, in the system's words.
    std::string lastErrorMessage() override;
    int flush(Port port) override;
    Config newConfig() override;
    int getConfig(Port port, Config config) override;
    int setConfigFlowcontrolNone(Config config) override;
    int setConfig(Port port, Config config) override;
    void freeConfig(Config config) override;
    int close(Port port) override;
    int blockingWrite(Port port, std::span<const std::uint8_t> bytes, unsigned timeoutMs) override;
    int nonblockingWrite(Port port, std::span<const std::uint8_t> bytes) override;
    int inputWaiting(Port port) override;
    int blockingRead(Port port, std::span<std::uint8_t> buffer, unsigned timeoutMs) override;

private:
    struct KeptPort;
    struct PortConfig;

    KeptPort* portOf(Port port) const;

    ComPortDirectory m_directory;
    std::vector<std::unique_ptr<KeptPort>> m_ports;
    unsigned long m_openError = 0; // GetLastError() of the last failed open
};

} // namespace vexo
