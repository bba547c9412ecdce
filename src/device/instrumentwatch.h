#pragma once

#include "portlock.h"
#include "serialbackend.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vexo {

// What a look for the instrument came to.
struct Connection {
    QString portAddress; // "" when no instrument was found
    std::optional<SerialBackend::Port> port;
    QString serialNumber;
    bool connected = false;
    // Found but not connected: why, and what the user can do about it.
    QString problem;
    QString remedy;
    // The library failed after the port opened (the connection stands; the failure is told).
    std::exception_ptr failure;
};

// Finds the instrument among the serial ports and looks again now and then, so that it is
// connected when it appears and missed when its port goes away. Only the listing and the USB
// strings are read: no port is opened that is not the instrument's.
class InstrumentWatch : public QObject {
    Q_OBJECT
public:
    explicit InstrumentWatch(SerialBackend& serial, QObject* parent = nullptr);

    // The first listed port whose USB product is the instrument's; "" when there is none.
    QString find();
    // Finds the instrument, takes its port's lock and opens and prepares the port. The lock is
    // held until release() or the next connect() to another port.
    Connection connect();
    void release() { m_lock.reset(); }
    // Why a port found cannot be opened, for the reason the system gave, and the remedy.
    static std::pair<QString, QString> openProblem(const QString& portAddress, QString reason);
    // Whether the port now carries a device with a serial number other than `serialNumber`.
    bool swapped(const QString& portAddress, const QString& serialNumber);
    // Empties the buffers of the port just opened, turns flow control off and closes it again;
    // a failure of the library raises, the port closed.
    void prepare(SerialBackend::Port port);
    // The USB serial number of the device on the port of that name now ("" when it has none).
    QString serialOf(const QString& name);
    // Whether the port of that name is still listed.
    bool listed(const QString& name);

    // Calls `look` at every interval from now on; once started, it goes on.
    void start(std::function<void()> look);

private:
    SerialBackend& m_serial;
    QTimer m_timer;
    // Held while connected, so that no other copy of the application uses the port meanwhile.
    std::unique_ptr<PortLock> m_lock;
};

} // namespace vexo
