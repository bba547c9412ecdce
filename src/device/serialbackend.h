#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// The USB product string of the instrument's serial port: the application looks for it, and the
// udev rule gives the logged-in user the port that carries it.
inline constexpr std::string_view kVexoUsbProduct = "Nano RP2040 Connect";

// A libserialport call that failed with a non-zero error code ("raising" call).
class SerialError : public std::runtime_error {
public:
    SerialError(const std::string& message, int code)
        : std::runtime_error(message)
        , code(code) {}
    int code;
};

// The seam over exactly the libserialport calls the application makes. Raising calls throw
// SerialError when the library reports a negative result with a non-zero error code and
// otherwise return the result unchanged; plain calls return the library's result as it is
// (0 is SP_OK). One real implementation (libserialport), one simulated instrument.
class SerialBackend {
public:
    // Opaque handle of a port, valid for the backend's lifetime (sp_port*).
    using Port = std::uintptr_t;
    // Opaque handle of a port configuration (sp_port_config*).
    using Config = std::uintptr_t;

    virtual ~SerialBackend() = default;

    // sp_list_ports (raising; any other non-OK result gives an empty list), sp_get_port_name
    // of each entry in library order (entries without a name skipped), sp_free_port_list.
    virtual std::vector<std::string> listPorts() = 0;
    // raising; 0 (no handle) when the library fails without an error code
    virtual Port getPortByName(const std::string& name) = 0;
    virtual std::optional<std::string> getPortUsbProduct(Port port) = 0;      // plain
    virtual std::optional<std::string> getPortUsbSerial(Port port) const = 0; // plain
    virtual int open(Port port) = 0;                                          // plain, read-write
    // sp_last_error_message: why the last call failed, as the OS says it ("" when unknown).
    virtual std::string lastErrorMessage() = 0;
    virtual int flush(Port port) = 0; // plain, both buffers
    virtual Config newConfig() = 0;   // raising; 0 when the library fails without an error code
    virtual int getConfig(Port port, Config config) = 0;     // raising
    virtual int setConfigFlowcontrolNone(Config config) = 0; // raising
    virtual int setConfig(Port port, Config config) = 0;     // raising
    virtual void freeConfig(Config config) = 0;
    virtual int close(Port port) = 0; // plain
    virtual int blockingWrite(Port port, std::span<const std::uint8_t> bytes,
                              unsigned timeoutMs) = 0; // raising
    // raising, but "try again" (EAGAIN) is 0 bytes written
    virtual int nonblockingWrite(Port port, std::span<const std::uint8_t> bytes) = 0;
    virtual int inputWaiting(Port port) = 0; // plain
    // Reads up to buffer.size() bytes; returns the count read.
    virtual int blockingRead(Port port, std::span<std::uint8_t> buffer,
                             unsigned timeoutMs) = 0; // raising
};

} // namespace vexo
