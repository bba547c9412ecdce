#pragma once

// The longest time the event loop went without running a 1 ms timer: the figure a user feels as
// a frozen window.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace vexo::bench {

class StallMeter {
public:
    StallMeter() {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { note(); });
        m_clock.start();
        m_ticker.start(1);
    }
    // The longest stall so far, in milliseconds, including the one still going on.
    double longestMs() {
        note();
        return static_cast<double>(m_longest) / 1e6;
    }

private:
    void note() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_lastTurn);
        m_lastTurn = now;
    }
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_lastTurn = 0;
    qint64 m_longest = 0;
};

} // namespace vexo::bench
