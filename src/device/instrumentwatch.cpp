#include "instrumentwatch.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vexo {
namespace {

using namespace std::chrono_literals;

// How often the ports are listed.
constexpr auto kWatchInterval = 1500ms;

} // namespace

InstrumentWatch::InstrumentWatch(SerialBackend& serial, QObject* parent)
    : QObject(parent)
    , m_serial(serial) {}

QString InstrumentWatch::find() {
    const QString product = QString::fromUtf8(kVexoUsbProduct);
    for (const std::string& name : m_serial.listPorts()) {
        const SerialBackend::Port port = m_serial.getPortByName(name);
        const auto found = m_serial.getPortUsbProduct(port);
        if (found && QString::fromStdString(*found) == product)
            return QString::fromStdString(name);
    }
    return {};
}

void InstrumentWatch::prepare(SerialBackend::Port port) {
    m_serial.flush(port);
    std::optional<SerialBackend::Config> config;
    try {
        config = m_serial.newConfig();
        m_serial.getConfig(port, *config);
        m_serial.setConfigFlowcontrolNone(*config);
        m_serial.setConfig(port, *config);
    } catch (...) {
        // Every exchange opens the port anew, so it must not stay open after a failure.
        if (config)
            m_serial.freeConfig(*config);
        m_serial.close(port);
        throw;
    }
    m_serial.freeConfig(*config);
    m_serial.close(port);
}

QString InstrumentWatch::serialOf(const QString& name) {
    const auto serial = m_serial.getPortUsbSerial(m_serial.getPortByName(name.toStdString()));
    return serial ? QString::fromStdString(*serial) : QString();
}

bool InstrumentWatch::listed(const QString& name) {
    const std::vector<std::string> names = m_serial.listPorts();
    return std::find(names.begin(), names.end(), name.toStdString()) != names.end();
}

void InstrumentWatch::start(std::function<void()> look) {
    if (m_timer.isActive())
        return;
    m_timer.setInterval(kWatchInterval);
    m_timer.callOnTimeout(this, std::move(look));
    m_timer.start();
}

} // namespace vexo
