#include "instrumentlink.h"

#include "logging.h"

#include "text.h"

#include <QScopeGuard>

#include <array>
#include <chrono>
#include <string>

namespace vexo {
namespace {

using namespace std::chrono_literals;

constexpr auto kLineTimeout = 1000ms;
constexpr std::size_t kClockBytes = 5;

bool isAscii(const std::string& s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    }
    return true;
}

Answer::End endOf(CommandChannel::End end) {
    switch (end) {
    case CommandChannel::End::Terminator:
        return Answer::End::Complete;
    case CommandChannel::End::Cancelled:
        return Answer::End::Cancelled;
    case CommandChannel::End::PortError:
        return Answer::End::PortError;
    case CommandChannel::End::OutOfStep:
        return Answer::End::OutOfStep;
    case CommandChannel::End::TooLong:
        return Answer::End::TooLong;
    case CommandChannel::End::Silence:
        break;
    }
    return Answer::End::Silence;
}

CommandChannel::Kind kindOf(FollowUp followUp) {
    switch (followUp) {
    case FollowUp::Dump:
        return CommandChannel::Kind::Dump;
    case FollowUp::File:
        return CommandChannel::Kind::Binary;
    case FollowUp::Clock:
        return CommandChannel::Kind::Optional;
    case FollowUp::Text:
        break;
    }
    return CommandChannel::Kind::Text;
}

} // namespace

QString describeFailure(const std::exception& error) {
    if (const auto* serial = dynamic_cast<const SerialError*>(&error))
        return QStringLiteral("%1 (error %2)")
            .arg(QString::fromUtf8(serial->what()), QString::number(serial->code));
    return QString::fromUtf8(error.what());
}

std::optional<std::size_t> findEndMark(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t at = text.find(CommandChannel::kTerminator);
    if (at == std::string_view::npos)
        return std::nullopt;
    return at;
}

bool InstrumentLink::answerGoesOn() {
    if (!m_open || m_serial.inputWaiting(*m_open) <= 0)
        return false;
    qCWarning(serialLog) << "more of a file's answer came after the mark it ended at";
    m_channel->oweAgain(CommandChannel::Kind::Binary);
    return true;
}

FollowUp followUpOf(std::string_view keyword) {
    static constexpr std::array<std::pair<std::string_view, FollowUp>, 3> table{{
        {"getdata", FollowUp::Dump},
        {"readfile", FollowUp::File},
        {"syncdatetime", FollowUp::Clock},
    }};
    for (const auto& [word, followUp] : table) {
        if (word == keyword)
            return followUp;
    }
    return FollowUp::Text;
}

InstrumentLink::InstrumentLink(SerialBackend& serial, const Clock& clock, bool& busy,
                               std::function<void(const QString&, Where)> tell, QObject* parent)
    : QObject(parent)
    , m_serial(serial)
    , m_clock(clock)
    , m_busy(busy)
    , m_tell(std::move(tell))
    , m_channel(std::make_unique<CommandChannel>(serial, clock)) {}

InstrumentLink::~InstrumentLink() = default;

QString InstrumentLink::shownCommand(const QString& command) {
    const QString trimmed = command.trimmed();
    if (trimmed.section(QLatin1Char(' '), 0, 0) == QLatin1String("addwifinet"))
        return trimmed.split(QLatin1Char(' ')).mid(0, 2).join(QLatin1Char(' '));
    return trimmed;
}

bool InstrumentLink::refused(const std::string& line, const QString& shown) {
    if (!isAscii(line)) {
        // One byte per character cannot carry these; mangled bytes must not reach the
        // instrument.
        qCWarning(serialLog) << "refused a command with characters outside ASCII:" << shown;
        m_tell(QStringLiteral("Not sent, commands are ASCII only: ") + shown,
               Where::Console | Where::ScrollToEnd);
        return true;
    }
    if (line.find_first_of("\r\n") != std::string::npos) {
        // The instrument reads one command per line: a line break inside, say a pasted
        // network name, would slip a second command through.
        qCWarning(serialLog) << "refused a command holding a line break";
        m_tell(QStringLiteral("Not sent, a command is one line: ") +
                   shown.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0),
               Where::Console | Where::ScrollToEnd);
        return true;
    }
    return false;
}

QCoro::Task<Answer> InstrumentLink::exchange(std::optional<Port> port, QString command,
                                             ExchangeHooks hooks) {
    const std::string trimmed(trim(command.toStdString()));
    const std::size_t space = trimmed.find(' ');
    const std::string keyword =
        space == std::string::npos ? trimmed : std::string(trim(trimmed.substr(0, space)));
    const QString shown = shownCommand(QString::fromStdString(trimmed));

    Answer answer;
    if (m_busy) {
        // Two exchanges at once would share the port and the transfer buffer, and the first
        // would close the port under the second.
        qCWarning(serialLog) << "refused" << shown << "while another command runs";
        m_tell(QStringLiteral("Not sent, another command is running: ") + shown,
               Where::Console | Where::ScrollToEnd);
        co_return answer;
    }
    m_busy = true;
    m_tell(QString(), Where{});

    if (!port || m_serial.open(*port) != 0) {
        qCWarning(serialLog) << "cannot open the instrument's port";
        answer.end = Answer::End::NotOpened;
        if (port)
            answer.fault = QString::fromStdString(m_serial.lastErrorMessage());
        m_busy = false;
        m_tell(QStringLiteral("Error Opening Port"), Where::Console);
        co_return answer;
    }

    bool wentOut = false;
    m_open = port;
    const auto closing = qScopeGuard([this] { m_open.reset(); });
    try {
        // The rest of an answer that an earlier exchange did not collect in full (cut short, a
        // cancelled download) arrives after it and would be taken for this command's answer:
        // it is discarded up to its end mark first. The rest of a dump can take a while: say
        // why the command is not sent at once.
        m_waitingForDownload = m_channel->owesBinary();
        const auto waited = qScopeGuard([this] { m_waitingForDownload = false; });
        if (m_waitingForDownload)
            m_tell(QStringLiteral("Waiting for the rest of an earlier download to pass before ") +
                       shown,
                   Where::Console | Where::Notice | Where::ScrollToEnd);
        const bool inStep = co_await m_channel->settle(*port);
        if (m_waitingForDownload) {
            m_waitingForDownload = false;
            m_tell(QString(), Where{});
        }
        if (!inStep) {
            m_tell(
                QStringLiteral("Not sent, stopped waiting for the rest of an earlier download: ") +
                    shown,
                Where::Console | Where::Notice | Where::ScrollToEnd);
        } else if (!refused(trimmed, shown)) {
            const std::string line = trimmed + "\n";
            const FollowUp followUp = followUpOf(keyword);
            const int written = m_channel->writeLine(*port, line, kindOf(followUp));
            const bool complete = written == static_cast<int>(line.size());
            qCInfo(serialLog) << "sent" << shown << (complete ? "" : "incompletely");
            m_tell(complete ? shown : QStringLiteral("Error ") + shown,
                   complete ? Where::Console : Where::Console | Where::Notice);
            wentOut = true;
            if (followUp == FollowUp::Clock) {
                answer = co_await sendClock(*port);
            } else {
                if (hooks.sent)
                    hooks.sent();
                m_downloading = followUp == FollowUp::Dump;
                const auto downloaded = qScopeGuard([this] { m_downloading = false; });
                answer.end = endOf(co_await m_channel->collect(*port, answer.bytes,
                                                               kindOf(followUp), hooks.arrived));
            }
        }
    } catch (const std::exception& e) {
        answer.end = Answer::End::Failed;
        answer.fault = describeFailure(e);
    } catch (...) {
        answer.end = Answer::End::Failed;
        answer.fault = QStringLiteral("unknown failure");
    }
    if (hooks.then && wentOut) {
        try {
            co_await hooks.then(answer);
        } catch (const std::exception& e) {
            answer.end = Answer::End::Failed;
            answer.fault = describeFailure(e);
        } catch (...) {
            answer.end = Answer::End::Failed;
            answer.fault = QStringLiteral("unknown failure");
        }
    }
    if (!answer.fault.isEmpty()) {
        qCWarning(serialLog) << "exchange" << shown << "failed:" << answer.fault;
        m_tell(QStringLiteral("Error in %1: %2").arg(shown, answer.fault),
               Where::Console | Where::Notice | Where::ScrollToEnd);
    }
    m_serial.close(*port);
    m_busy = false;
    m_tell(QString(), Where{});
    co_return answer;
}

QCoro::Task<Answer> InstrumentLink::collect(Port port, CommandChannel::Kind kind,
                                            ExchangeHooks hooks) {
    Answer answer;
    answer.end = endOf(co_await m_channel->collect(port, answer.bytes, kind, hooks.arrived));
    co_return answer;
}

QCoro::Task<Answer> InstrumentLink::sendClock(Port port) {
    const LocalDateTime now = m_clock.now();
    const std::array<std::uint8_t, kClockBytes> clock{
        static_cast<std::uint8_t>(now.year % 100), static_cast<std::uint8_t>(now.month),
        static_cast<std::uint8_t>(now.day), static_cast<std::uint8_t>(now.hour),
        static_cast<std::uint8_t>(now.minute)};
    const std::size_t sent = co_await m_channel->writeWithin(port, clock, kLineTimeout);
    const bool complete = sent == kClockBytes;
    if (complete)
        m_tell(QStringLiteral("DateTime") + QString::fromStdString(formatDateTimeText(now)) +
                   QLatin1Char('\n'),
               Where::Console | Where::ScrollToEnd);
    else
        m_tell(QStringLiteral("Error in DateTime\n"), Where::Console | Where::ScrollToEnd);
    if (!complete)
        m_tell(QStringLiteral("Error in DateTime"), Where::Notice);
    Answer answer;
    answer.end = complete ? Answer::End::Complete : Answer::End::Failed;
    co_return answer;
}

} // namespace vexo
