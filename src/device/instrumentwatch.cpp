#include "instrumentwatch.h"

#include "logging.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <tuple>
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

Connection InstrumentWatch::connect() {
    Connection found;
    found.portAddress = find();
    if (found.portAddress.isEmpty()) {
        qCInfo(serialLog) << "no instrument among the serial ports";
        release();
        return found;
    }
    const std::string name = found.portAddress.toStdString();
    found.port = m_serial.getPortByName(name);
    const auto serial = m_serial.getPortUsbSerial(*found.port);
    found.serialNumber = serial ? QString::fromStdString(*serial) : QString();
    if (!m_lock || m_lock->portName() != name)
        m_lock = PortLock::take(PortLock::defaultFolder(), name);
    if (!m_lock) {
        found.problem = QStringLiteral("The Vexo is in use by another program");
        found.remedy = QStringLiteral("Close it, and the Vexo is connected here at the next look");
        return found;
    }
    if (m_serial.open(*found.port) != 0) {
        std::tie(found.problem, found.remedy) =
            openProblem(found.portAddress, QString::fromStdString(m_serial.lastErrorMessage()));
        release();
        return found;
    }
    found.connected = true;
    try {
        prepare(*found.port);
    } catch (...) {
        found.failure = std::current_exception();
    }
    qCInfo(serialLog) << "instrument on" << found.portAddress << "opened";
    return found;
}

std::pair<QString, QString> InstrumentWatch::openProblem(const QString& portAddress,
                                                         QString reason) {
    if (reason.isEmpty())
        reason = QStringLiteral("the system refused it");
    reason[0] = reason[0].toLower();
    const bool denied = reason.contains(QLatin1String("permission"));
    return {QStringLiteral("Vexo found on %1 but it cannot be opened: %2").arg(portAddress, reason),
            denied ? QStringLiteral("Add your user to the dialout group (sudo usermod -aG dialout "
                                    "\"$USER\") and log in again; the Vexo is connected at the "
                                    "next look once it can be opened")
                   : QStringLiteral("Another program may hold it: close that program, and the "
                                    "Vexo is connected at the next look")};
}

bool InstrumentWatch::swapped(const QString& portAddress, const QString& serialNumber) {
    try {
        return serialOf(portAddress) != serialNumber;
    } catch (const std::exception& e) {
        qCDebug(serialLog) << "reading the serial number failed:" << e.what();
        return false;
    }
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
