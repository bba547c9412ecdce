#include "libserialportbackend.h"

#include "logging.h"

#include <libserialport.h>

#include <cerrno>

namespace vexo {
namespace {

// A raising call: a negative result with a non-zero error code becomes a SerialError carrying
// the library's message; with code 0 the negative result is handed back unchanged.
int raising(int result, const char* call) {
    if (result >= 0)
        return result;
    // Read first, because a later call can overwrite the last error.
    const int code = sp_last_error_code();
    if (code == 0)
        return result;
    // The library allocates this text and the caller must give it back, so it is copied into a
    // string before being freed.
    char* message = sp_last_error_message();
    const std::string text = message ? message : "unknown error";
    sp_free_error_message(message);
    qCWarning(serialLog) << call << "failed:" << text.c_str() << "code" << code;
    throw SerialError(text, code);
}

sp_port* portOf(SerialBackend::Port port) {
    return reinterpret_cast<sp_port*>(port);
}

sp_port_config* configOf(SerialBackend::Config config) {
    return reinterpret_cast<sp_port_config*>(config);
}

std::optional<std::string> text(const char* s) {
    return s ? std::optional<std::string>(s) : std::nullopt;
}

} // namespace

void LibSerialPortBackend::PortDeleter::operator()(sp_port* port) const {
    sp_free_port(port);
}

LibSerialPortBackend::LibSerialPortBackend() = default;
LibSerialPortBackend::~LibSerialPortBackend() = default;

std::vector<std::string> LibSerialPortBackend::listPorts() {
    sp_port** list = nullptr;
    if (raising(sp_list_ports(&list), "sp_list_ports") != SP_OK || !list)
        return {};
    std::vector<std::string> names;
    // The array ends with a null pointer. The names belong to the listed ports, so they are copied
    // before the list is freed.
    for (sp_port** p = list; *p; ++p) {
        if (const char* name = sp_get_port_name(*p))
            names.emplace_back(name);
    }
    sp_free_port_list(list);
    return names;
}

SerialBackend::Port LibSerialPortBackend::getPortByName(const std::string& name) {
    sp_port* port = nullptr;
    // A failure without an error code hands back no handle; that port is then skipped.
    if (raising(sp_get_port_by_name(name.c_str(), &port), "sp_get_port_by_name") != SP_OK || !port)
        return 0;
    // Owned from here on: when a kept port is returned below, or push_back throws, the new handle
    // is freed on the way out.
    std::unique_ptr<sp_port, PortDeleter> fresh(port);
    // The watch for the instrument looks every port up again every second or so: a handle kept
    // for the same device is handed out again rather than one more kept for each look.
    for (const KeptPort& kept : m_ports) {
        // The name alone is not enough, since another device can come up under it later. A new
        // entry is then added and the old one stays, so handles given out earlier remain valid.
        if (kept.name == name && sameDevice(kept.port.get(), port))
            return reinterpret_cast<Port>(kept.port.get());
    }
    m_ports.push_back({name, std::move(fresh)});
    return reinterpret_cast<Port>(port);
}

// A missing string equals only another missing one, so two devices without any USB strings count
// as the same under one name.
bool LibSerialPortBackend::sameDevice(const sp_port* a, const sp_port* b) {
    return text(sp_get_port_usb_product(a)) == text(sp_get_port_usb_product(b)) &&
           text(sp_get_port_usb_serial(a)) == text(sp_get_port_usb_serial(b));
}

std::optional<std::string> LibSerialPortBackend::getPortUsbProduct(Port port) {
    return port ? text(sp_get_port_usb_product(portOf(port))) : std::nullopt;
}

std::optional<std::string> LibSerialPortBackend::getPortUsbSerial(Port port) const {
    return port ? text(sp_get_port_usb_serial(portOf(port))) : std::nullopt;
}

// Gives 0 on success. A port that cannot be opened raises no exception here, because callers
// compare the result with 0 and go on.
int LibSerialPortBackend::open(Port port) {
    return sp_open(portOf(port), SP_MODE_READ_WRITE);
}

std::string LibSerialPortBackend::lastErrorMessage() {
    char* message = sp_last_error_message();
    const std::string text = message ? message : "";
    sp_free_error_message(message);
    return text;
}

int LibSerialPortBackend::flush(Port port) {
    return sp_flush(portOf(port), SP_BUF_BOTH);
}

SerialBackend::Config LibSerialPortBackend::newConfig() {
    sp_port_config* config = nullptr;
    if (raising(sp_new_config(&config), "sp_new_config") != SP_OK)
        return 0;
    return reinterpret_cast<Config>(config);
}

int LibSerialPortBackend::getConfig(Port port, Config config) {
    return raising(sp_get_config(portOf(port), configOf(config)), "sp_get_config");
}

int LibSerialPortBackend::setConfigFlowcontrolNone(Config config) {
    return raising(sp_set_config_flowcontrol(configOf(config), SP_FLOWCONTROL_NONE),
                   "sp_set_config_flowcontrol");
}

int LibSerialPortBackend::setConfig(Port port, Config config) {
    return raising(sp_set_config(portOf(port), configOf(config)), "sp_set_config");
}

void LibSerialPortBackend::freeConfig(Config config) {
    sp_free_config(configOf(config));
}

int LibSerialPortBackend::close(Port port) {
    return sp_close(portOf(port));
}

int LibSerialPortBackend::blockingWrite(Port port, std::span<const std::uint8_t> bytes,
                                        unsigned timeoutMs) {
    return raising(sp_blocking_write(portOf(port), bytes.data(), bytes.size(), timeoutMs),
                   "sp_blocking_write");
}

int LibSerialPortBackend::nonblockingWrite(Port port, std::span<const std::uint8_t> bytes) {
    const int result = sp_nonblocking_write(portOf(port), bytes.data(), bytes.size());
    // "Try again" is no failure: the port took nothing this time.
    if (result < 0 && (sp_last_error_code() == EAGAIN || sp_last_error_code() == EWOULDBLOCK))
        return 0;
    return raising(result, "sp_nonblocking_write");
}

int LibSerialPortBackend::inputWaiting(Port port) {
    return sp_input_waiting(portOf(port));
}

// Returns how many bytes were read, which is fewer than the buffer holds when the timeout runs out
// first.
int LibSerialPortBackend::blockingRead(Port port, std::span<std::uint8_t> buffer,
                                       unsigned timeoutMs) {
    return raising(sp_blocking_read(portOf(port), buffer.data(), buffer.size(), timeoutMs),
                   "sp_blocking_read");
}

} // namespace vexo
