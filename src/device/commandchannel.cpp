#include "commandchannel.h"

#include "logging.h"
#include "pause.h"

#include "decoder.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <string_view>

namespace vexo {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kTerminator = CommandChannel::kTerminator;
constexpr auto kPollPause = 20ms;
constexpr int kPollsBeforeGivingUp = 100;
constexpr unsigned kLineTimeoutMs = 1000;
constexpr unsigned kReadTimeoutMs = 5000;
constexpr auto kWriteRetryPause = 1ms;
// Quiet polls after which a binary answer that ends with the mark is taken to be complete.
constexpr int kQuietPollsAfterMark = 5;
// The end of a binary answer: the mark, possibly followed by a line end.
constexpr std::size_t kTail = kTerminator.size() + 2;
constexpr int kPollsBeforeLost = static_cast<int>(CommandChannel::kLostAnswerQuiet / kPollPause);
// Quiet after which an answer that may not come at all is no longer waited for.
constexpr int kOptionalPolls = 15;

bool isBinary(CommandChannel::Kind kind) {
    return kind == CommandChannel::Kind::Binary || kind == CommandChannel::Kind::Dump;
}

// Quiet after an answer's mark that proves the line in step after an answer was given up.
constexpr int kInStepPolls = 25;
constexpr int kPollsAfterInnerMark = static_cast<int>(CommandChannel::kInnerMarkQuiet / kPollPause);

std::string_view textOf(const std::vector<std::uint8_t>& bytes, std::size_t from = 0) {
    return {reinterpret_cast<const char*>(bytes.data()) + from, bytes.size() - from};
}

// Where the mark at the end of `bytes` starts, a line end allowed after it; npos if none.
std::size_t markAtEnd(const std::vector<std::uint8_t>& bytes) {
    const std::size_t from = bytes.size() > kTail ? bytes.size() - kTail : 0;
    const std::size_t at = textOf(bytes, from).find(kTerminator);
    return at == std::string_view::npos ? at : from + at;
}

bool endsWithMark(const std::vector<std::uint8_t>& bytes) {
    return markAtEnd(bytes) != std::string_view::npos;
}

constexpr std::size_t kNotChecked = static_cast<std::size_t>(-1);

// The longest an answer may go on in all: a text answer 30 s, a dump or a file 30 s and one more
// for every 2 KiB that has come, which leaves a real download many times the time it takes.
std::chrono::milliseconds answerBound(CommandChannel::Kind kind, std::size_t arrived) {
    constexpr std::chrono::milliseconds base = 30s;
    if (kind == CommandChannel::Kind::Text)
        return base;
    return base + std::chrono::milliseconds(arrived / 2);
}

QElapsedTimer startedNow() {
    QElapsedTimer timer;
    timer.start();
    return timer;
}

// Quiet polls after which a mark that ends what has arrived of a binary answer is taken for its
// end, however the bytes before it decode: for a file the answer wait's 2 s, for a dump
// kInnerMarkQuiet (its mark ends it earlier when the sections before it decode whole).
int quietPollsToEndAtMark(CommandChannel::Kind kind) {
    return kind == CommandChannel::Kind::Dump ? kPollsAfterInnerMark : kPollsBeforeGivingUp;
}

// Clears a flag when the coroutine that set it ends, also by an exception.
class Running {
public:
    explicit Running(bool& flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~Running() { m_flag = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    bool& m_flag;
};

} // namespace

CommandChannel::CommandChannel(SerialBackend& serial, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_serial(serial)
    , m_clock(clock) {}

std::size_t CommandChannel::readWaiting(Port port, std::vector<std::uint8_t>& buffer, int waiting) {
    const std::size_t before = buffer.size();
    buffer.resize(before + static_cast<std::size_t>(waiting));
    int read = 0;
    try {
        read = m_serial.blockingRead(port, std::span<std::uint8_t>(buffer).subspan(before),
                                     kReadTimeoutMs);
    } catch (...) {
        buffer.resize(before);
        throw;
    }
    const auto count = static_cast<std::size_t>(std::max(read, 0));
    buffer.resize(before + count);
    return count;
}

bool CommandChannel::closes(Kind kind, const std::vector<std::uint8_t>& bytes, std::size_t from,
                            std::size_t& checked) const {
    // A file has no decode to lean on: only the quiet after its mark ends it.
    if (kind != Kind::Dump)
        return false;
    if (bytes.size() == checked)
        return false;
    const std::span<const std::uint8_t> dump =
        std::span<const std::uint8_t>(bytes).subspan(from, markAtEnd(bytes) - from);
    if (!scanDump(dump, m_clock).stop)
        return true;
    qCDebug(serialLog) << "the dump before an end mark after" << dump.size()
                       << "bytes does not decode whole";
    checked = bytes.size();
    return false;
}

QCoro::Task<bool> CommandChannel::quietFor(Port port, int polls) {
    for (int poll = 0; poll < polls; ++poll) {
        if (m_serial.inputWaiting(port) != 0)
            co_return false;
        co_await Pause(this, kPollPause);
    }
    co_return m_serial.inputWaiting(port) == 0;
}

QCoro::Task<bool> CommandChannel::settle(Port port) {
    const Running running(m_settling);
    m_cancel = false;
    std::size_t discarded = 0;
    // What has come of the answer at the front of the book: of a text or a file, the tail, for
    // a mark split across reads; of a dump, everything since its last whole section.
    std::vector<std::uint8_t> pending;
    std::size_t checked = kNotChecked;
    bool fresh = true;
    int quiet = 0;
    const QElapsedTimer began = startedNow();
    try {
        while (!m_owed.empty()) {
            Owed& owed = m_owed.front();
            if (fresh) {
                pending.insert(pending.begin(), owed.received.begin(), owed.received.end());
                owed.received.clear();
                checked = kNotChecked;
                fresh = false;
            }
            if (m_cancel) {
                owed.received = std::move(pending);
                qCInfo(serialLog) << "stopped waiting for" << m_owed.size()
                                  << "owed answers after discarding" << discarded << "bytes";
                co_return false;
            }
            // A device that never stops sending is given up as silence would be.
            if (std::chrono::milliseconds(began.elapsed()) > answerBound(owed.kind, discarded)) {
                qCWarning(serialLog)
                    << "gave up" << m_owed.size() << "owed answers that went on too long";
                m_owed.clear();
                m_inDoubt = true;
                break;
            }
            const int waiting = m_serial.inputWaiting(port);
            if (waiting <= 0) {
                // An answer that may not come at all is not waited for long.
                if (owed.kind == Kind::Optional && quiet >= kOptionalPolls) {
                    pending.clear();
                    m_owed.pop_front();
                    fresh = true;
                    continue;
                }
                // As in collect: a dump that does not decode whole ends at its mark after the
                // answer wait's silence.
                const bool marked = isBinary(owed.kind) && endsWithMark(pending);
                if (marked &&
                    ((quiet >= kQuietPollsAfterMark && closes(owed.kind, pending, 0, checked)) ||
                     quiet >= quietPollsToEndAtMark(owed.kind))) {
                    pending.clear();
                    m_owed.pop_front();
                    fresh = true;
                    continue;
                }
                // Behind a mark inside a dump the line may pause for longer.
                if (quiet >=
                    (marked && owed.kind == Kind::Dump ? kPollsAfterInnerMark : kPollsBeforeLost)) {
                    qCWarning(serialLog) << "gave up" << m_owed.size() << "owed answers after"
                                         << kLostAnswerQuiet.count() << "ms of silence";
                    m_owed.clear();
                    m_inDoubt = true;
                    break;
                }
                co_await Pause(this, kPollPause);
                ++quiet;
                continue;
            }
            quiet = 0;
            discarded += readWaiting(port, pending, waiting);
            // A text answer ends at its first mark; what follows belongs to the next owed answer.
            while (!m_owed.empty() && !isBinary(m_owed.front().kind)) {
                const std::size_t at = textOf(pending).find(kTerminator);
                if (at == std::string_view::npos)
                    break;
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(
                                                                     at + kTerminator.size()));
                m_owed.pop_front();
                fresh = true;
            }
            const bool dump = !m_owed.empty() && m_owed.front().kind == Kind::Dump;
            if (!dump && pending.size() > kTail)
                pending.erase(pending.begin(), pending.end() - static_cast<std::ptrdiff_t>(kTail));
        }
    } catch (...) {
        // The link failed: the next exchange goes on from what has come of the owed answer.
        if (!m_owed.empty())
            m_owed.front().received = std::move(pending);
        throw;
    }
    // Whatever followed the last owed mark (a line end after it, say) is nobody's answer.
    m_serial.flush(port);
    if (discarded > 0)
        qCInfo(serialLog) << "discarded" << discarded << "bytes of earlier answers";
    co_return true;
}

int CommandChannel::writeLine(Port port, const std::string& line, Kind answer) {
    const int written = m_serial.blockingWrite(
        port, {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}, kLineTimeoutMs);
    // Even a line cut short may have reached the instrument as far as its command.
    m_owed.push_back({answer, {}});
    return written;
}

QCoro::Task<std::size_t> CommandChannel::writeWithin(Port port, std::span<const std::uint8_t> bytes,
                                                     std::chrono::milliseconds timeout) {
    // A non-blocking write takes what the port accepts at once, which can be a single byte
    // (libserialport 0.1.1 on Windows): offer the rest again until all are out.
    const QDeadlineTimer deadline{timeout};
    std::size_t sent = 0;
    for (;;) {
        const int written = m_serial.nonblockingWrite(port, bytes.subspan(sent));
        sent += static_cast<std::size_t>(std::max(written, 0));
        if (sent == bytes.size() || deadline.hasExpired())
            break;
        if (written <= 0)
            co_await Pause(this, kWriteRetryPause);
    }
    co_return sent;
}

bool CommandChannel::owesBinary() const {
    return std::any_of(m_owed.begin(), m_owed.end(),
                       [](const Owed& owed) { return isBinary(owed.kind); });
}

void CommandChannel::cancel() {
    if (m_collecting || m_settling)
        m_cancel = true;
}

QCoro::Task<CommandChannel::End>
CommandChannel::collect(Port port, std::vector<std::uint8_t>& buffer, Kind kind,
                        std::function<void(std::span<const std::uint8_t>)> arrived) {
    const Running running(m_collecting);
    m_cancel = false;
    const std::size_t start = buffer.size();
    const auto answered = [&] {
        buffer.resize(buffer.size() - kTerminator.size());
        if (!m_owed.empty())
            m_owed.pop_front();
        qCDebug(serialLog) << "answer of" << buffer.size() << "bytes";
        return End::Terminator;
    };
    // After an answer was given up, a file's answer that holds a mark may begin with that
    // answer's rest: it came whole, but is not the file's alone.
    const auto answeredBinary =
        [&] {
            const End end = answered();
            if (m_inDoubt && kind == Kind::Binary &&
                textOf(buffer).substr(start).find(kTerminator) != std::string_view::npos) {
                qCWarning(serialLog)
                    << "a file's answer held an end mark after a lost answer: not used";
                return End::OutOfStep;
            }
            return end;
        };
    // The answer stays owed. Of a dump, what came since its last whole section is kept, for its
    // rest to be read on from there.
    const auto unanswered = [&](End end) {
        if (kind == Kind::Dump && !m_owed.empty()) {
            const auto part = std::span<const std::uint8_t>(buffer).subspan(start);
            const std::size_t resume = scanDump(part, m_clock).resumeAt;
            m_owed.back().received.assign(part.begin() + static_cast<std::ptrdiff_t>(resume),
                                          part.end());
        }
        return end;
    };
    std::size_t searchFrom = start;
    std::size_t checked = kNotChecked;
    const QElapsedTimer began = startedNow();
    const auto overdue = [&] {
        return std::chrono::milliseconds(began.elapsed()) >
               answerBound(kind, buffer.size() - start);
    };
    for (;;) {
        int polls = 0;
        int waiting = 0;
        while ((waiting = m_serial.inputWaiting(port)) <= 0) {
            if (m_cancel)
                co_return unanswered(End::Cancelled);
            if (overdue())
                co_return unanswered(End::TooLong);
            if (isBinary(kind) && polls >= kQuietPollsAfterMark && endsWithMark(buffer) &&
                closes(kind, buffer, start, checked))
                co_return answeredBinary();
            co_await Pause(this, kPollPause);
            ++polls;
            const bool marked = isBinary(kind) && endsWithMark(buffer);
            if (marked && polls >= quietPollsToEndAtMark(kind))
                co_return answeredBinary();
            if (polls >= kPollsBeforeGivingUp && (!marked || waiting < 0)) {
                qCDebug(serialLog) << "answer wait gave up after" << buffer.size() << "bytes";
                co_return unanswered(waiting < 0 ? End::PortError : End::Silence);
            }
        }
        const int count = m_serial.inputWaiting(port);
        if (count > 0) {
            try {
                const std::size_t read = readWaiting(port, buffer, count);
                if (arrived)
                    arrived(std::span<const std::uint8_t>(buffer).last(read));
            } catch (...) {
                unanswered(End::PortError);
                throw;
            }
        }
        if (m_cancel)
            co_return unanswered(End::Cancelled);
        if (overdue()) {
            qCWarning(serialLog) << "gave up an answer still without its end mark after"
                                 << buffer.size() - start << "bytes";
            co_return unanswered(End::TooLong);
        }
        if (isBinary(kind))
            continue;
        // The terminator is ASCII, and an ASCII byte never belongs to a malformed sequence, so
        // it is in the lenient decoding of the buffer exactly when its bytes are in the buffer.
        // Only the new bytes, and the six before them, can hold a first occurrence.
        const std::string_view received = textOf(buffer);
        if (const std::size_t at = received.find(kTerminator, searchFrom);
            at != std::string_view::npos) {
            if (!m_inDoubt)
                co_return answered();
            // The rest of an answer given up may come at any time: this one counts only when
            // it ends with its own mark and nothing follows it for a while. Otherwise it stays
            // owed, and what follows is passed before the next command.
            const bool alone = received.find(kTerminator) == at && markAtEnd(buffer) == at;
            if (alone && co_await quietFor(port, kInStepPolls))
                co_return answered();
            qCWarning(serialLog) << "an answer came with the rest of an earlier one: not used";
            co_return End::OutOfStep;
        }
        searchFrom = received.size() >= kTerminator.size() - 1
                         ? received.size() - (kTerminator.size() - 1)
                         : 0;
    }
}

} // namespace vexo
