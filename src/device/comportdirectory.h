#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// What SetupAPI tells of one present COM port: its name from the device's registry key
// ("COM5"), its device instance ID ("USB\VID_2341&PID_005E\5&2D6A1B4&0&2") and the product
// string the USB device reported (DEVPKEY_Device_BusReportedDeviceDesc), if any.
struct ComPortRecord {
    std::string name;
    std::string instanceId;
    std::optional<std::string> busReportedDescription;
};

// Where the records come from: SetupAPI on Windows, recorded answers in tests.
class ComPortSource {
public:
    virtual ~ComPortSource() = default;
    virtual std::vector<ComPortRecord> ports() = 0;
};

// The USB serial number in a device instance ID: its last part for a USB device, unless Windows
// made that part up itself because the device has no serial number (it then holds '&').
std::optional<std::string> usbSerialFromInstanceId(std::string_view instanceId);

// The serial ports as the Win32 backend offers them. A port named by VEXO_PORT is offered
// alone and taken for the instrument's, for adapters (and Wine) that report no USB product.
class ComPortDirectory {
public:
    ComPortDirectory(std::unique_ptr<ComPortSource> source, std::optional<std::string> namedPort);

    // Looks again: the port names in the source's order.
    std::vector<std::string> list();
    // From the last look, or a fresh one for a name it did not have; nothing for a port that is
    // not there or did not say.
    std::optional<std::string> usbProduct(const std::string& name);
    std::optional<std::string> usbSerial(const std::string& name);
    bool present(const std::string& name);

private:
    const ComPortRecord* find(const std::string& name);

    std::unique_ptr<ComPortSource> m_source;
    std::optional<std::string> m_namedPort;
    std::vector<ComPortRecord> m_records;
};

} // namespace vexo
