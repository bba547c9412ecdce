#pragma once

#include "commandchannel.h"
#include "serialbackend.h"
#include "tell.h"

#include "clock.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vexo {

// What follows a command line, chosen by its first word.
enum class FollowUp {
    Text,  // a text answer up to its end mark, shown in the console
    File,  // `readfile`: the file's bytes, saved
    Dump,  // `getdata`: the survey dump, decoded
    Clock, // `syncdatetime`: five clock bytes go out; no answer is awaited
};
FollowUp followUpOf(std::string_view keyword);

// Where the end mark's bytes first occur in `bytes`, if they do.
std::optional<std::size_t> findEndMark(std::span<const std::uint8_t> bytes);

// How an exchange ended, with what came of its answer.
struct Answer {
    enum class End {
        Complete,  // the answer came with its end mark (the clock bytes all went out)
        Cancelled, // the line went out; the user stopped the wait
        Silence,   // the line went out; the answer broke off or never came
        PortError, // the line went out; the port failed while waiting
        OutOfStep, // the line went out; the answer came with the rest of an earlier one
        TooLong,   // the line went out; the answer went on past its overall bound
        Unsent,    // refused, not sent, or stopped before it was sent
        NotOpened, // the port did not open
        Failed,    // the link failed, the clock bytes did not all go out, or the follow-up
                   // failed: `fault` says how
    };
    End end = End::Unsent;
    // The answer without its end mark: all of it when complete, what arrived otherwise.
    std::vector<std::uint8_t> bytes;
    // How the link failed; for NotOpened, why the system refused the port.
    QString fault;

    bool complete() const { return end == End::Complete; }
    // Not even sent: the instrument cannot have acted on it.
    bool unsent() const { return end == End::Unsent || end == End::NotOpened; }
    // Unsent, or the link failed: a chain of commands stops here.
    bool failed() const { return unsent() || end == End::Failed; }
};

// What the caller of an exchange adds to it; each is optional.
struct ExchangeHooks {
    // The line went out; the answer's bytes follow.
    std::function<void()> sent;
    // Each read's bytes, as they arrive: the answer's, then its end mark's (which the
    // answer's `bytes` leave out).
    std::function<void(std::span<const std::uint8_t>)> arrived;
    // Runs once the answer has ended, or the link failed after the line went out, while the
    // port is still open and the link busy. What it throws is told as the link's faults are.
    std::function<QCoro::Task<>(Answer&)> then;
};

// The instrument's end of the cable: one exchange at a time over the port (`busy`), the
// settling of earlier answers still owed, the checks on a command line, the line and the clock
// bytes written, and the answer collected and handed back whole.
// A failure of the link as the user reads it, with the OS's error code where it has one.
QString describeFailure(const std::exception& error);

class InstrumentLink : public QObject {
    Q_OBJECT
public:
    using Port = SerialBackend::Port;
    // `busy` is the flag the window shows; `tell` says things to the user.
    InstrumentLink(SerialBackend& serial, const Clock& clock, bool& busy,
                   std::function<void(const QString&, Where)> tell, QObject* parent = nullptr);
    ~InstrumentLink() override;

    // Sends one command line on `port` and collects its answer. Refused while busy; a line
    // that is not ASCII or holds a line break is not sent. The port is closed and `busy`
    // cleared when it returns.
    QCoro::Task<Answer> exchange(std::optional<Port> port, QString command,
                                 ExchangeHooks hooks = {});
    // Collects an answer on an open port without sending anything.
    QCoro::Task<Answer> collect(Port port, CommandChannel::Kind kind, ExchangeHooks hooks = {});
    // What the console and the log may show of a command: never the password of addwifinet.
    static QString shownCommand(const QString& command);

    bool downloading() const { return m_downloading; }
    bool waitingForDownload() const { return m_waitingForDownload; }
    // Whether a collect or a wait for earlier answers is under way, which cancel() stops.
    bool cancellable() const { return m_channel->collecting() || m_channel->settling(); }
    // Stops the collect or the wait under way; its answer stays owed.
    void cancel() { m_channel->cancel(); }
    // A new connection: nothing owed on the old one can come any more.
    void forget() { m_channel->forget(); }
    // In the follow-up of a file's answer: whether more bytes have come since its end mark. Its
    // rest is then owed again, to be passed before the next command.
    bool answerGoesOn();

private:
    QCoro::Task<Answer> sendClock(Port port);
    // Refuses a line that must not go out, after saying why; true when refused.
    bool refused(const std::string& line, const QString& shown);

    SerialBackend& m_serial;
    const Clock& m_clock;
    bool& m_busy;
    std::function<void(const QString&, Where)> m_tell;
    std::unique_ptr<CommandChannel> m_channel;
    std::optional<Port> m_open; // the port of the exchange under way
    bool m_downloading = false;
    bool m_waitingForDownload = false;
};

} // namespace vexo
