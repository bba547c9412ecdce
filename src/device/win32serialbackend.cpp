#include "win32serialbackend.h"

#include "logging.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// clang-format off: the property keys are defined where initguid.h comes first
#include <cfgmgr32.h>
#include <devpkey.h>
#include <initguid.h>
#include <setupapi.h>
// clang-format on

#include <algorithm>
#include <cstdlib>

namespace vexo {

namespace {

// The device interface class of COM ports (ntddser.h, which needs the driver kit's headers).
constexpr GUID kComPortInterface = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// The product string a USB device reported (devpkey.h's DEVPKEY_Device_BusReportedDeviceDesc).
constexpr DEVPROPKEY kBusReportedDeviceDesc = {
    {0x540b947e, 0x8b40, 0x45bc, {0xa8, 0xa2, 0x6a, 0x0b, 0x89, 0x4c, 0xbd, 0xa2}}, 4};

// libserialport's codes, which the link's callers know.
constexpr int kOk = 0;
constexpr int kFail = -2;

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(size, 1) - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    return out;
}

// The system's words for the error `code`, for the log and the link's message.
std::string systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = buffer ? utf8(buffer) : "unknown error";
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

[[noreturn]] void fail(const char* call) {
    const DWORD code = GetLastError();
    const std::string text = systemMessage(code);
    qCWarning(serialLog) << call << "failed:" << text.c_str() << "code" << code;
    throw SerialError(text, static_cast<int>(code));
}

// The COM ports SetupAPI knows to be present.
class SetupApiComPorts final : public ComPortSource {
public:
    std::vector<ComPortRecord> ports() override {
        std::vector<ComPortRecord> records;
        HDEVINFO set = SetupDiGetClassDevsW(&kComPortInterface, nullptr, nullptr,
                                            DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (set == INVALID_HANDLE_VALUE)
            return records;
        for (DWORD i = 0;; ++i) {
            SP_DEVINFO_DATA info{};
            info.cbSize = sizeof info;
            if (!SetupDiEnumDeviceInfo(set, i, &info))
                break;
            ComPortRecord record;
            if (HKEY key =
                    SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
                key != INVALID_HANDLE_VALUE) {
                wchar_t name[256] = {};
                DWORD size = sizeof name - sizeof(wchar_t);
                DWORD type = 0;
                if (RegQueryValueExW(key, L"PortName", nullptr, &type,
                                     reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS &&
                    type == REG_SZ)
                    record.name = utf8(name);
                RegCloseKey(key);
            }
            if (record.name.empty())
                continue;
            record.instanceId = usbDeviceId(info.DevInst);
            wchar_t description[512] = {};
            DEVPROPTYPE type = 0;
            if (SetupDiGetDevicePropertyW(set, &info, &kBusReportedDeviceDesc, &type,
                                          reinterpret_cast<BYTE*>(description),
                                          sizeof description - sizeof(wchar_t), nullptr, 0) &&
                type == DEVPROP_TYPE_STRING)
                record.busReportedDescription = utf8(description);
            records.push_back(std::move(record));
        }
        SetupDiDestroyDeviceInfoList(set);
        return records;
    }

private:
    // The instance ID of the USB device: the port's own, or its parent's when the port is one
    // interface of a composite device ("USB\VID_…&PID_…&MI_00\…"), whose parent has the serial.
    static std::string usbDeviceId(DEVINST device) {
        const auto idOf = [](DEVINST d) {
            wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
            return CM_Get_Device_IDW(d, id, MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS ? utf8(id)
                                                                                : std::string();
        };
        const std::string own = idOf(device);
        DEVINST parent = 0;
        if (own.find("&MI_") != std::string::npos &&
            CM_Get_Parent(&parent, device, 0) == CR_SUCCESS)
            return idOf(parent);
        return own;
    }
};

std::optional<std::string> namedPort() {
    const char* name = std::getenv("VEXO_PORT");
    return name && *name ? std::optional<std::string>(name) : std::nullopt;
}

} // namespace

struct Win32SerialBackend::KeptPort {
    std::string name;
    std::optional<std::string> product;
    std::optional<std::string> serial;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

struct Win32SerialBackend::PortConfig {
    DCB dcb{};
};

Win32SerialBackend::Win32SerialBackend()
    : Win32SerialBackend(std::make_unique<SetupApiComPorts>(), namedPort()) {}

Win32SerialBackend::Win32SerialBackend(std::unique_ptr<ComPortSource> source,
                                       std::optional<std::string> namedPort)
    : m_directory(std::move(source), std::move(namedPort)) {}

Win32SerialBackend::~Win32SerialBackend() {
    for (const auto& port : m_ports)
        if (port->handle != INVALID_HANDLE_VALUE)
            CloseHandle(port->handle);
}

Win32SerialBackend::KeptPort* Win32SerialBackend::portOf(Port port) const {
    return reinterpret_cast<KeptPort*>(port);
}

std::vector<std::string> Win32SerialBackend::listPorts() {
    return m_directory.list();
}

SerialBackend::Port Win32SerialBackend::getPortByName(const std::string& name) {
    if (!m_directory.present(name))
        return 0;
    const auto product = m_directory.usbProduct(name);
    const auto serial = m_directory.usbSerial(name);
    for (const auto& kept : m_ports)
        if (kept->name == name && kept->product == product && kept->serial == serial)
            return reinterpret_cast<Port>(kept.get());
    m_ports.push_back(std::make_unique<KeptPort>(KeptPort{name, product, serial}));
    return reinterpret_cast<Port>(m_ports.back().get());
}

std::optional<std::string> Win32SerialBackend::getPortUsbProduct(Port port) {
    return port ? portOf(port)->product : std::nullopt;
}

std::optional<std::string> Win32SerialBackend::getPortUsbSerial(Port port) const {
    return port ? portOf(port)->serial : std::nullopt;
}

int Win32SerialBackend::open(Port port) {
    KeptPort* kept = portOf(port);
    if (kept->handle != INVALID_HANDLE_VALUE)
        return kFail;
    // The device namespace reaches COM10 and above too.
    const std::wstring path = L"\\\\.\\" + wide(kept->name);
    kept->handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (kept->handle == INVALID_HANDLE_VALUE) {
        m_openError = GetLastError();
        qCWarning(serialLog) << "CreateFile" << kept->name.c_str() << "failed, code" << m_openError;
        return kFail;
    }
    return kOk;
}

std::string Win32SerialBackend::lastErrorMessage() {
    return m_openError == 0 ? std::string() : systemMessage(m_openError);
}

int Win32SerialBackend::flush(Port port) {
    return PurgeComm(portOf(port)->handle,
                     PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR)
               ? kOk
               : kFail;
}

SerialBackend::Config Win32SerialBackend::newConfig() {
    return reinterpret_cast<Config>(new PortConfig);
}

int Win32SerialBackend::getConfig(Port port, Config config) {
    PortConfig* c = reinterpret_cast<PortConfig*>(config);
    c->dcb.DCBlength = sizeof c->dcb;
    if (!GetCommState(portOf(port)->handle, &c->dcb))
        fail("GetCommState");
    return kOk;
}

int Win32SerialBackend::setConfigFlowcontrolNone(Config config) {
    DCB& dcb = reinterpret_cast<PortConfig*>(config)->dcb;
    // No handshake of either kind; DTR and RTS stay raised, as a USB serial device expects of
    // an open port.
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fBinary = TRUE;
    dcb.fAbortOnError = FALSE;
    return kOk;
}

int Win32SerialBackend::setConfig(Port port, Config config) {
    if (!SetCommState(portOf(port)->handle, &reinterpret_cast<PortConfig*>(config)->dcb))
        fail("SetCommState");
    return kOk;
}

void Win32SerialBackend::freeConfig(Config config) {
    delete reinterpret_cast<PortConfig*>(config);
}

int Win32SerialBackend::close(Port port) {
    KeptPort* kept = portOf(port);
    if (kept->handle == INVALID_HANDLE_VALUE)
        return kFail;
    const BOOL closed = CloseHandle(kept->handle);
    kept->handle = INVALID_HANDLE_VALUE;
    return closed ? kOk : kFail;
}

namespace {

// Reads wait for the whole buffer or `readMs`, writes for the whole text or `writeMs`; 0 is
// no limit, as for libserialport's blocking calls.
void setTimeouts(HANDLE handle, DWORD readMs, DWORD writeMs) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadTotalTimeoutConstant = readMs;
    timeouts.WriteTotalTimeoutConstant = writeMs;
    if (!SetCommTimeouts(handle, &timeouts))
        fail("SetCommTimeouts");
}

int write(HANDLE handle, std::span<const std::uint8_t> bytes, DWORD timeoutMs) {
    setTimeouts(handle, 0, timeoutMs);
    std::size_t done = 0;
    // One call normally takes it all; a timeout ends the loop with what went.
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr))
            fail("WriteFile");
        if (written == 0)
            break;
        done += written;
    }
    return static_cast<int>(done);
}

} // namespace

int Win32SerialBackend::blockingWrite(Port port, std::span<const std::uint8_t> bytes,
                                      unsigned timeoutMs) {
    return write(portOf(port)->handle, bytes, timeoutMs);
}

int Win32SerialBackend::nonblockingWrite(Port port, std::span<const std::uint8_t> bytes) {
    // The driver takes a command at once; a short limit keeps a stuck port from holding the
    // event loop.
    constexpr DWORD kPromptMs = 100;
    return write(portOf(port)->handle, bytes, kPromptMs);
}

int Win32SerialBackend::inputWaiting(Port port) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(portOf(port)->handle, &errors, &status))
        return kFail;
    return static_cast<int>(status.cbInQue);
}

int Win32SerialBackend::blockingRead(Port port, std::span<std::uint8_t> buffer,
                                     unsigned timeoutMs) {
    HANDLE handle = portOf(port)->handle;
    setTimeouts(handle, timeoutMs, 0);
    DWORD read = 0;
    if (!ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
        fail("ReadFile");
    return static_cast<int>(read);
}

} // namespace vexo
