#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>

namespace vexo {

// Resumes the awaiting coroutine from the event loop after `delay`, and never once `context`
// is gone, so an object destroyed while one of its operations waits is not touched again.
class Pause {
public:
    Pause(QObject* context, std::chrono::milliseconds delay)
        : m_context(context)
        , m_delay(delay) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        QTimer::singleShot(m_delay, Qt::PreciseTimer, m_context, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}

private:
    QObject* m_context;
    std::chrono::milliseconds m_delay;
};

} // namespace vexo
