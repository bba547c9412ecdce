#include "comportdirectory.h"

#include "serialbackend.h"

#include <algorithm>
#include <cctype>

namespace vexo {

std::optional<std::string> usbSerialFromInstanceId(std::string_view instanceId) {
    const std::size_t first = instanceId.find('\\');
    const std::size_t last = instanceId.rfind('\\');
    if (first == std::string_view::npos || first == last)
        return std::nullopt;
    std::string bus(instanceId.substr(0, first));
    std::transform(bus.begin(), bus.end(), bus.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string_view serial = instanceId.substr(last + 1);
    if (bus != "USB" || serial.empty() || serial.find('&') != std::string_view::npos)
        return std::nullopt;
    return std::string(serial);
}

ComPortDirectory::ComPortDirectory(std::unique_ptr<ComPortSource> source,
                                   std::optional<std::string> namedPort)
    : m_source(std::move(source))
    , m_namedPort(std::move(namedPort)) {}

std::vector<std::string> ComPortDirectory::list() {
    std::vector<std::string> names;
    if (m_namedPort) {
        names.push_back(*m_namedPort);
        return names;
    }
    m_records = m_source->ports();
    for (const ComPortRecord& record : m_records)
        names.push_back(record.name);
    return names;
}

const ComPortRecord* ComPortDirectory::find(const std::string& name) {
    const auto at = [&] {
        return std::find_if(m_records.begin(), m_records.end(),
                            [&](const ComPortRecord& r) { return r.name == name; });
    };
    if (at() == m_records.end())
        m_records = m_source->ports();
    const auto found = at();
    return found == m_records.end() ? nullptr : &*found;
}

std::optional<std::string> ComPortDirectory::usbProduct(const std::string& name) {
    if (m_namedPort)
        return name == *m_namedPort ? std::optional<std::string>(kVexoUsbProduct) : std::nullopt;
    const ComPortRecord* record = find(name);
    return record ? record->busReportedDescription : std::nullopt;
}

std::optional<std::string> ComPortDirectory::usbSerial(const std::string& name) {
    if (m_namedPort)
        return std::nullopt;
    const ComPortRecord* record = find(name);
    return record ? usbSerialFromInstanceId(record->instanceId) : std::nullopt;
}

bool ComPortDirectory::present(const std::string& name) {
    return m_namedPort ? name == *m_namedPort : find(name) != nullptr;
}

} // namespace vexo
