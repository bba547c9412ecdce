#pragma once

#include "serialbackend.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace vexo {

// Finds the instrument among the serial ports and looks again now and then, so that it is
// connected when it appears and missed when its port goes away. Only the listing and the USB
// strings are read: no port is opened that is not the instrument's.
class InstrumentWatch : public QObject {
    Q_OBJECT
public:
    explicit InstrumentWatch(SerialBackend& serial, QObject* parent = nullptr);

    // The first listed port whose USB product is the instrument's; "" when there is none.
    QString find();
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
};

} // namespace vexo
