#pragma once

#include "serialbackend.h"

#include "clock.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// The bytes that go to the instrument and come back: the command line written, the answer
// collected up to its end mark, and the book of answers still owed. An answer is owed from the
// moment its command line goes out until its end mark has been read; a collect that ends
// otherwise (silence, a lost port, a cancel) leaves it owed, and before the next line is
// written whatever arrives is discarded up to each owed end mark. So every answer belongs to
// its own command, however long the instrument pauses in the middle of one.
class CommandChannel : public QObject {
    Q_OBJECT
public:
    using Port = SerialBackend::Port;
    static constexpr std::string_view kTerminator = "VX2Over";

    // Text answers end at their first end mark. A binary answer (a file, the survey dump) may
    // hold the mark's bytes by chance: it ends at a mark that closes what has arrived when the
    // line falls quiet, a mark with more bytes hard behind it being part of the data. The dump
    // ends there once the line has been quiet for 100 ms, and only when the sections before the
    // mark decode whole: a mark that happens to close a USB transfer, with the line pausing
    // after it, lies inside a section. A dump that does not decode whole (its last section
    // broken off in the instrument's memory) ends at its mark once nothing more has come for
    // kInnerMarkQuiet. A file has no decode to lean on: it ends at a mark after the answer
    // wait's 2 s of quiet.
    // Optional: a text answer that may not come at all (the instrument's reply to the clock
    // bytes), passed when it comes and not waited for long.
    enum class Kind { Text, Binary, Dump, Optional };
    // How a collect ended.
    // OutOfStep: after an owed answer was given up, this one came with bytes it cannot own.
    // TooLong: still no end mark when the answer's overall bound had passed.
    enum class End { Terminator, Silence, PortError, Cancelled, OutOfStep, TooLong };

    // Quiet after which an owed answer can no longer come: the instrument is taken to answer
    // within the answer wait's 2 s, and its longest pauses inside an answer (USB hiccups, a
    // busy instrument) have been seen to exceed that by a fraction; 5 s, the longest a single
    // read of the link may block, leaves room above both.
    static constexpr std::chrono::milliseconds kLostAnswerQuiet{5000};
    // Quiet after a mark inside a dump (the sections before it do not decode whole) before
    // the mark is taken for the dump's end: the line has been seen to pause for seconds there.
    static constexpr std::chrono::milliseconds kInnerMarkQuiet{10000};

    // The clock gives the decoder's current year for telling where a dump decodes to.
    CommandChannel(SerialBackend& serial, const Clock& clock, QObject* parent = nullptr);

    // Gets the line in step after the port has opened: discards what arrives up to the end mark
    // of every owed answer, then empties the port's buffers. An owed answer that does not come
    // within kLostAnswerQuiet of silence is given up. False when cancelled first: what is still
    // owed stays owed.
    QCoro::Task<bool> settle(Port port);
    // Writes a command line; its answer, of the given kind, is owed from now on.
    int writeLine(Port port, const std::string& line, Kind answer);
    // Offers bytes to a non-blocking write until all are out or `timeout` has passed, without
    // blocking the event loop. Returns how many went out.
    QCoro::Task<std::size_t> writeWithin(Port port, std::span<const std::uint8_t> bytes,
                                         std::chrono::milliseconds timeout);
    // Appends the answer to `into` (where the window watches it grow) up to the end mark, which
    // is removed. Gives up after about 2 s without a byte.
    // `arrived` sees each read's bytes as they come.
    QCoro::Task<End> collect(Port port, std::vector<std::uint8_t>& into, Kind kind,
                             std::function<void(std::span<const std::uint8_t>)> arrived = {});
    // Ends the collect or the settle under way at its next poll, within a few tens of
    // milliseconds; the rest of its answer stays owed.
    void cancel();
    bool collecting() const { return m_collecting; }
    bool settling() const { return m_settling; }
    // An answer taken as ended goes on after all: its rest is owed.
    void oweAgain(Kind kind) { m_owed.push_back({kind, {}}); }
    // A new connection: nothing owed on the old one can come any more.
    void forget() {
        m_owed.clear();
        m_inDoubt = false;
    }
    // Whether a dump or a file is among the owed answers: its rest may take long to pass.
    bool owesBinary() const;

private:
    struct Owed {
        Kind kind;
        // Of a dump: what came of it from the start of the section it broke off in, so that
        // its rest can be told from a mark inside it.
        std::vector<std::uint8_t> received;
    };

    // Reads what is waiting onto the end of `buffer`; returns the count read.
    std::size_t readWaiting(Port port, std::vector<std::uint8_t>& buffer, int waiting);
    // Whether nothing arrives for that many polls.
    QCoro::Task<bool> quietFor(Port port, int polls);
    // Whether `bytes`, which end with the mark as the line falls quiet, end an answer of `kind`.
    // `checked` remembers the size last found not to, so a long pause rescans nothing.
    bool closes(Kind kind, const std::vector<std::uint8_t>& bytes, std::size_t from,
                std::size_t& checked) const;

    SerialBackend& m_serial;
    const Clock& m_clock;
    std::deque<Owed> m_owed;
    bool m_collecting = false;
    bool m_settling = false;
    bool m_cancel = false;
    // An owed answer was given up: its rest may still come, so the line is not known to be in
    // step, and a text answer must prove it.
    bool m_inDoubt = false;
};

} // namespace vexo
