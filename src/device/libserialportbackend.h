#pragma once

#include "serialbackend.h"

#include <memory>
#include <string>
#include <vector>

struct sp_port;

namespace vexo {

// The serial seam over libserialport 0.1.1. Port handles stay valid for the backend's lifetime;
// looking up a name again gives the same handle while the same device is behind it.
class LibSerialPortBackend final : public SerialBackend {
public:
    LibSerialPortBackend();
    ~LibSerialPortBackend() override;

    std::vector<std::string> listPorts() override;
    Port getPortByName(const std::string& name) override;
    std::optional<std::string> getPortUsbProduct(Port port) override;
    std::optional<std::string> getPortUsbSerial(Port port) const override;
    int open(Port port) override;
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
    struct PortDeleter {
        void operator()(sp_port* port) const;
    };
    struct KeptPort {
        std::string name;
        std::unique_ptr<sp_port, PortDeleter> port;
    };
    // The same USB product and serial number.
    static bool sameDevice(const sp_port* a, const sp_port* b);

    std::vector<KeptPort> m_ports;
};

} // namespace vexo
