#include "siminstrument.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <thread>

namespace vexo {
namespace {

constexpr int kOk = 0;
constexpr int kErrArg = -1;  // SP_ERR_ARG: a bad handle, or a plain call on a closed port
constexpr int kErrFail = -2; // SP_ERR_FAIL
// queueAnswer() puts this behind each answer, dumps and files included.
constexpr std::string_view kTerminator = "VX2Over";

SerialError ioError() {
    return SerialError("Input/output error", EIO);
}

// libserialport refuses raising calls on a port that is not open, and its error code is then
// the OS's, which is not 0.
SerialError closedError() {
    return SerialError("Bad file descriptor", EBADF);
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Runs of spaces give no empty words: "a  b" becomes "a" and "b". A failed find() returns npos,
// which min() cuts to the line's length; start then passes the end and the loop stops.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start)
            words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The whole text must be one decimal number. Empty text, "12x", "+5" and values beyond 64 bits all
// give nullopt.
std::optional<std::int64_t> parseNumber(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

constexpr std::string_view kCommandList = "getname\r\n"
                                          "getdata\r\n"
                                          "readfile <name>\r\n"
                                          "syncdatetime\r\n"
                                          "eepromread <address>\r\n"
                                          "eepromwrite <address> <value>\r\n"
                                          "getclickthreshold\r\n"
                                          "setclickthreshold <value>\r\n"
                                          "getBMclickfactor\r\n"
                                          "setBMclickfactor <value>\r\n"
                                          "getstabilizationfactor\r\n"
                                          "setstabilizationfactor <value>\r\n"
                                          "getcolor <step>\r\n"
                                          "setcolor <step> <argb>\r\n"
                                          "defaultcolorscheme\r\n"
                                          "listwifinet\r\n"
                                          "addwifinet <name> <password>\r\n"
                                          "removewifinet <name>\r\n"
                                          "listcommands\r\n";

} // namespace

SimInstrument::SimInstrument()
    : SimInstrument(Options{}) {}

// The other members read m_options because `options` has been moved from by then. Members are
// initialised in the order of their declaration, so m_options must be declared before them.
SimInstrument::SimInstrument(Options options)
    : m_options(std::move(options))
    , m_timing(m_options.timing)
    , m_pluggedIn(m_options.pluggedIn)
    , m_name(m_options.name)
    , m_memory(generateSurveyMemory(m_options.memory)) {
    // Must run before any port call: it appends the instrument's own entry, which the rest of the
    // class reaches as m_ports.back().
    setOtherPorts(m_options.otherPorts);
    m_settings.eeprom[32] = 1;
    m_settings.eeprom[33] = 1;
    m_settings.eeprom[34] = 1;
    m_settings.eeprom[35] = 0;
    m_settings.eeprom[36] = 0;
    m_settings.eeprom[37] = 1;
    m_settings.eeprom[56] = 0;
    m_settings.eeprom[57] = 1;
    m_settings.wifi = {{"CaveBase", "stalagmite"}, {"Dive Centre", "sump2sump"}};
    restoreDefaultColours();
}

SimInstrument::~SimInstrument() = default;

// Pulling the plug loses all that is in flight: queued answers, unread bytes, a half-received
// line, owed clock bytes and a pending read error. m_open stays as it is, so a port that was open
// is still open when the plug goes back in under the same name.
void SimInstrument::setPluggedIn(bool pluggedIn) {
    m_pluggedIn = pluggedIn;
    if (!pluggedIn) {
        m_outgoing.clear();
        m_rx.clear();
        m_rxRead = 0;
        m_line.clear();
        m_awaitingClock = false;
        m_readsBeforeError.reset();
    }
}

// Starts with an unplug so that nothing from before survives. A new name also closes the port and,
// through m_renames, changes its handle, which makes the old handle invalid. The name is kept in
// m_options too, since setOtherPorts() builds the instrument's entry from there.
void SimInstrument::plugIn(std::string portName) {
    setPluggedIn(false);
    if (portName != m_ports.back().name) {
        m_open = false;
        m_ports.back().name = portName;
        m_options.portName = std::move(portName);
        ++m_renames;
    }
    setPluggedIn(true);
}

void SimInstrument::swapInstrument(std::string usbSerial, std::string name) {
    setPluggedIn(false);
    m_open = false;
    m_swappedSerials.push_back(m_ports.back().usbSerial);
    m_ports.back().usbSerial = std::move(usbSerial);
    m_name = std::move(name);
    setPluggedIn(true);
}

// The instrument's entry has to stay last: entry(), listPorts() and getPortByName() treat the
// final position as the instrument.
void SimInstrument::setOtherPorts(std::vector<SimPortEntry> ports) {
    m_ports = std::move(ports);
    m_ports.push_back({m_options.portName, std::string(kProduct), m_options.usbSerial});
}

// Shared by the constructor and the defaultcolorscheme command. The steps named here are the ones
// setcolor accepts, as it changes existing entries and adds none.
void SimInstrument::restoreDefaultColours() {
    m_settings.colours = {{"readinga", 0xFF0000},
                          {"readingb", 0xFF8000},
                          {"standby", 0x0000FF},
                          {"ready", 0x00FF00},
                          {"stabilize", 0xFFFF00}};
}

// An override is sent as it stands; the garbage between sections is added just to the dump encoded
// from m_memory.
std::vector<std::uint8_t> SimInstrument::dump() const {
    return m_dumpOverride ? *m_dumpOverride : encodeDump(m_memory, m_faults.garbageBetweenSections);
}

void SimInstrument::addFile(std::string name, std::vector<std::uint8_t> bytes) {
    m_files[std::move(name)] = std::move(bytes);
}

// The keyword is the first word of a command line. A scripted answer goes before the built-in one,
// so scripting "syncdatetime" also stops the instrument from waiting for clock bytes. The
// terminator is still appended.
void SimInstrument::setAnswer(const std::string& keyword, std::vector<std::uint8_t> answer) {
    m_answers[keyword] = std::move(answer);
}

void SimInstrument::setAnswer(const std::string& keyword, const std::string& answer) {
    setAnswer(keyword, bytesOf(answer));
}

// Empty until all five clock bytes have arrived. They hold the year since 2000, month, day, hour
// and minute: 24, 3, 9, 14, 30 means 9 March 2024, 14:30.
std::optional<LocalDateTime> SimInstrument::clockSetTo() const {
    if (!m_clockBytes)
        return std::nullopt;
    const auto& b = *m_clockBytes;
    return LocalDateTime::fromComponents(2000 + b[0], b[1], b[2], b[3], b[4]);
}

// --- ports ---

const SimPortEntry* SimInstrument::entry(Port port) const {
    // The instrument is tested first because its handle may lie far outside m_ports after a
    // rename. Other handles are the index plus one, which leaves 0 as an invalid handle.
    if (isInstrument(port))
        return &m_ports.back();
    if (port == 0 || port >= m_ports.size())
        return nullptr;
    return &m_ports[port - 1];
}

namespace {
constexpr SerialBackend::Port kSwapStep = 100000;
}

SerialBackend::Port SimInstrument::instrumentHandle() const {
    return m_ports.size() + 1000 * m_renames + kSwapStep * m_swappedSerials.size();
}

bool SimInstrument::isInstrument(Port port) const {
    // The handles of instruments swapped out still open the port by its name.
    const Port base = m_ports.size() + 1000 * m_renames;
    return port >= base && (port - base) % kSwapStep == 0 &&
           (port - base) / kSwapStep <= m_swappedSerials.size();
}

// Limits a fault to commands that begin with onlyFor; without it the fault hits everything.
// Callers pass either a command line or the raw bytes of a write.
bool SimInstrument::strikes(std::string_view line) const {
    return !m_faults.onlyFor || line.starts_with(*m_faults.onlyFor);
}

std::vector<std::string> SimInstrument::listPorts() {
    ++m_listCount;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        if (i + 1 == m_ports.size() && !m_pluggedIn)
            continue;
        names.push_back(m_ports[i].name);
    }
    return names;
}

// Other ports are searched first and win if a name is shared. An unplugged instrument fails just
// like an unknown name.
SerialBackend::Port SimInstrument::getPortByName(const std::string& name) {
    for (std::size_t i = 0; i + 1 < m_ports.size(); ++i) {
        if (m_ports[i].name == name)
            return i + 1;
    }
    if (m_ports.back().name == name && m_pluggedIn)
        return instrumentHandle();
    throw SerialError("No such file or directory", ENOENT);
}

std::optional<std::string> SimInstrument::getPortUsbProduct(Port port) {
    const SimPortEntry* e = entry(port);
    return e ? e->usbProduct : std::nullopt;
}

std::optional<std::string> SimInstrument::getPortUsbSerial(Port port) const {
    if (isInstrument(port) && port != instrumentHandle())
        return m_swappedSerials[(port - m_ports.size() - 1000 * m_renames) / kSwapStep];
    const SimPortEntry* e = entry(port);
    return e ? e->usbSerial : std::nullopt;
}

int SimInstrument::open(Port port) {
    if (!entry(port))
        return kErrArg;
    if (!isInstrument(port)) {
        ++m_foreignOpenCount;
        return kOk;
    }
    // Windows refuses to open a port twice, even to the same program.
    if (!m_pluggedIn || m_faults.permissionDenied || m_faults.portBusy || m_open) {
        m_lastError = !m_pluggedIn                ? "No such file or directory"
                      : m_faults.permissionDenied ? "Permission denied"
                                                  : "Device or resource busy";
        return kErrFail;
    }
    m_open = true;
    ++m_openCount;
    return kOk;
}

int SimInstrument::flush(Port port) {
    if (!entry(port) || (isInstrument(port) && !m_open))
        return kErrArg;
    if (isInstrument(port)) {
        // Only the computer's buffers: the instrument goes on sending an answer it has started.
        advance();
        // advance() has to come first: bytes already due count as received and are dropped here.
        // Otherwise they would turn up in the next read as stale input.
        m_rx.clear();
        m_rxRead = 0;
    }
    return kOk;
}

int SimInstrument::close(Port port) {
    if (!entry(port))
        return kErrArg;
    if (isInstrument(port)) {
        if (!m_open)
            return kErrArg;
        // The instrument is not told: a half-received command line and owed clock bytes stay.
        m_open = false;
    }
    return kOk;
}

SerialBackend::Config SimInstrument::newConfig() {
    const Config id = m_nextConfig++;
    m_configs[id] = {};
    return id;
}

// A bad handle or unknown configuration gives an error code, and the port's state is looked at
// after that. Unplugged is tested before closed, so an open port whose cable was pulled reports
// EIO rather than EBADF.
int SimInstrument::getConfig(Port port, Config config) {
    const auto it = m_configs.find(config);
    if (!entry(port) || it == m_configs.end())
        return kErrArg;
    if (isInstrument(port)) {
        if (!m_pluggedIn || m_faults.configError)
            throw ioError();
        if (!m_open)
            throw closedError();
        it->second.flowControlNone = m_flowControlNone;
    }
    return kOk;
}

int SimInstrument::setConfigFlowcontrolNone(Config config) {
    const auto it = m_configs.find(config);
    if (it == m_configs.end())
        return kErrArg;
    it->second.flowControlNone = true;
    return kOk;
}

int SimInstrument::setConfig(Port port, Config config) {
    const auto it = m_configs.find(config);
    if (!entry(port) || it == m_configs.end())
        return kErrArg;
    if (isInstrument(port)) {
        if (!m_pluggedIn)
            throw ioError();
        if (!m_open)
            throw closedError();
        // The setting reaches the port here; setConfigFlowcontrolNone() changes nothing but the
        // configuration object.
        m_flowControlNone = it->second.flowControlNone;
    }
    return kOk;
}

void SimInstrument::freeConfig(Config config) {
    m_configs.erase(config);
}

// --- data ---

int SimInstrument::blockingWrite(Port port, std::span<const std::uint8_t> bytes, unsigned) {
    // A short write loses the last byte. Of the 8 bytes of "getname\n" 7 are accepted, so the
    // newline is missing and the command does not run yet. An empty write stays at 0, since size()
    // - 1 would wrap around.
    const bool shortWrite =
        m_faults.shortWrite && strikes({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    const std::size_t accepted = shortWrite && !bytes.empty() ? bytes.size() - 1 : bytes.size();
    return write(port, bytes, accepted);
}

int SimInstrument::nonblockingWrite(Port port, std::span<const std::uint8_t> bytes) {
    std::size_t accepted = bytes.size();
    if (m_awaitingClock) {
        // While clock bytes are owed, at most clockBytesAccepted of them are taken in total. With
        // a limit of 3 and 2 already in, one more fits, and after that each write returns 0. The
        // inner min() keeps the unsigned subtraction from wrapping.
        const std::size_t room =
            m_faults.clockBytesAccepted - std::min(m_faults.clockBytesAccepted, m_clockIn.size());
        accepted = std::min(accepted, room);
    }
    if (m_faults.oneBytePerWrite)
        accepted = std::min<std::size_t>(accepted, 1);
    return write(port, bytes, accepted);
}

// Both kinds of write end here. Errors are thrown before receive(), so a failed write leaves no
// byte with the instrument. A completed command runs inside this call, and its answer's latency
// starts then. Other ports claim to take everything.
int SimInstrument::write(Port port, std::span<const std::uint8_t> bytes, std::size_t accepted) {
    if (!entry(port))
        return kErrArg;
    if (!isInstrument(port))
        return static_cast<int>(bytes.size());
    if (!m_pluggedIn || (m_faults.writeError &&
                         strikes({reinterpret_cast<const char*>(bytes.data()), bytes.size()})))
        throw ioError();
    if (!m_open)
        throw closedError();
    receive(bytes.first(accepted));
    return static_cast<int>(accepted);
}

int SimInstrument::inputWaiting(Port port) {
    if (!entry(port))
        return kErrArg;
    if (!isInstrument(port))
        return 0;
    if (!m_pluggedIn)
        return kErrFail;
    if (!m_open)
        return kErrArg;
    advance();
    // Tested again because advance() may have just reached an unplug mark.
    if (!m_pluggedIn)
        return kErrFail;
    // The cap keeps the count within the range of int.
    return static_cast<int>(std::min<std::size_t>(m_rx.size() - m_rxRead, 1u << 30));
}

int SimInstrument::blockingRead(Port port, std::span<std::uint8_t> buffer, unsigned timeoutMs) {
    if (!entry(port))
        return kErrArg;
    if (!isInstrument(port))
        return 0;
    if (!m_pluggedIn)
        throw ioError();
    if (!m_open)
        throw closedError();
    // A time-out of 0 still makes one full pass, so bytes that are due are returned without
    // waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t got = 0;
    for (;;) {
        advance();
        if (!m_pluggedIn)
            throw ioError();
        std::size_t n = std::min(buffer.size() - got, m_rx.size() - m_rxRead);
        // Counts the bytes that may still be read before a failure. With 10 left, 20 waiting and
        // room for 64, this call returns 10 and the next one throws, so no byte already copied is
        // lost. The error strikes once and is then cleared.
        if (m_readsBeforeError) {
            if (*m_readsBeforeError == 0 && got == 0) {
                m_readsBeforeError.reset();
                throw ioError();
            }
            n = std::min(n, *m_readsBeforeError);
            *m_readsBeforeError -= n;
        }
        std::copy_n(m_rx.begin() + static_cast<std::ptrdiff_t>(m_rxRead), n, buffer.begin() + got);
        m_rxRead += n;
        got += n;
        // Read bytes stay at the front of m_rx until all are consumed, so the unread amount is
        // m_rx.size() - m_rxRead, not the size alone.
        if (m_rxRead == m_rx.size()) {
            m_rx.clear();
            m_rxRead = 0;
        }
        // A blocking read waits for the rest until its time-out, as the port would; one that
        // is about to fail returns what it has.
        if (got == buffer.size() || std::chrono::steady_clock::now() >= deadline ||
            (m_readsBeforeError && *m_readsBeforeError == 0))
            return static_cast<int>(got);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

void SimInstrument::advance() {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const std::size_t chunk = std::max<std::size_t>(m_timing.chunkSize, 1);
    auto interval = duration_cast<steady_clock::duration>(m_timing.chunkDelay);
    if (m_timing.bytesPerSecond > 0) {
        const auto wire = duration_cast<steady_clock::duration>(
            duration<double>(static_cast<double>(chunk) / m_timing.bytesPerSecond));
        interval = std::max(interval, wire);
    }
    while (!m_outgoing.empty()) {
        Outgoing& out = m_outgoing.front();
        if (out.sent == out.bytes.size()) {
            m_outgoing.pop_front();
            continue;
        }
        if (now < out.nextChunkAt)
            return;
        if (out.trickle) {
            if (!m_faults.trickle) {
                m_outgoing.pop_front();
                continue;
            }
            m_rx.push_back(out.bytes[out.sent]);
            out.sent = (out.sent + 1) % out.bytes.size();
            out.nextChunkAt = now + *out.trickle;
            return;
        }
        const std::size_t waiting = m_rx.size() - m_rxRead;
        if (waiting >= m_timing.receiveBuffer) {
            out.nextChunkAt = now; // stalled until the computer reads
            return;
        }
        std::size_t n =
            std::min({chunk, out.bytes.size() - out.sent, m_timing.receiveBuffer - waiting});
        for (const auto& mark : {out.splitAt, out.silenceAt, out.unplugAt}) {
            if (mark && *mark > out.sent)
                n = std::min(n, *mark - out.sent);
        }
        if (out.sent == 0 && out.readErrorAt)
            m_readsBeforeError = waiting + *out.readErrorAt;
        const auto from = out.bytes.begin() + static_cast<std::ptrdiff_t>(out.sent);
        m_rx.insert(m_rx.end(), from, from + static_cast<std::ptrdiff_t>(n));
        out.sent += n;
        if (out.unplugAt && out.sent == *out.unplugAt) {
            setPluggedIn(false);
            return;
        }
        if (out.silenceAt && out.sent == *out.silenceAt) {
            out.silenceAt.reset();
            if (!out.resumeAfter) {
                m_outgoing.pop_front(); // the instrument gives the rest up
                continue;
            }
            out.nextChunkAt = now + *out.resumeAfter;
            return;
        }
        out.nextChunkAt += interval;
        if (out.splitAt && out.sent == *out.splitAt)
            out.nextChunkAt = std::max(out.nextChunkAt, now) + m_timing.splitPause;
    }
}

void SimInstrument::receive(std::span<const std::uint8_t> bytes) {
    m_received.insert(m_received.end(), bytes.begin(), bytes.end());
    for (const std::uint8_t b : bytes) {
        if (m_awaitingClock) {
            m_clockIn.push_back(b);
            if (m_clockIn.size() == 5) {
                m_awaitingClock = false;
                std::array<std::uint8_t, 5> clock{};
                std::copy(m_clockIn.begin(), m_clockIn.end(), clock.begin());
                m_clockBytes = clock;
                if (!m_faults.clockUnanswered)
                    queueAnswer(bytesOf("OK\r\n"), true, strikes("syncdatetime"));
            }
        } else if (b == '\n') {
            runCommand(std::string(m_line.begin(), m_line.end()));
            m_line.clear();
        } else {
            m_line.push_back(b);
        }
    }
}

// The line is recorded before faults are looked at, so an ignored command still shows up in
// m_commands. With noAnswer it has no effect at all: settings stay unchanged and syncdatetime does
// not start waiting for the clock.
void SimInstrument::runCommand(const std::string& line) {
    m_commands.push_back(line);
    const bool struck = strikes(line);
    if (m_faults.noAnswer && struck)
        return;
    const std::vector<std::string> words = splitWords(line);
    const std::string keyword = words.empty() ? std::string() : words.front();
    if (const auto it = m_answers.find(keyword); it != m_answers.end()) {
        queueAnswer(it->second, false, struck);
        return;
    }
    // No answer yet: receive() queues the OK once the fifth clock byte is in.
    if (keyword == "syncdatetime") {
        m_awaitingClock = true;
        m_clockIn.clear();
        return;
    }
    if (keyword == "getdata") {
        queueAnswer(dump(), false, struck);
        return;
    }
    if (keyword == "readfile") {
        // A missing name is looked up as an empty string. Files and dumps are queued as binary, so
        // the non-UTF-8 fault changes just the error text.
        const std::string name = words.size() > 1 ? words[1] : std::string();
        const auto it = m_files.find(name);
        if (it != m_files.end())
            queueAnswer(it->second, false, struck);
        else
            queueAnswer(bytesOf("ERROR: no file " + name + "\r\n"), true, struck);
        return;
    }
    queueAnswer(answerTo(keyword, words), true, struck);
}

// Builds the answer without its terminator, which queueAnswer() adds. Arguments are checked before
// a setting is changed, so a refused command leaves the settings as they were.
std::vector<std::uint8_t> SimInstrument::answerTo(const std::string& keyword,
                                                  const std::vector<std::string>& words) {
    const auto line = [](const std::string& text) { return bytesOf(text + "\r\n"); };
    // A missing argument and a malformed one both give nullopt and get the same error.
    const auto number = [&](std::size_t i) {
        return i < words.size() ? parseNumber(words[i]) : std::nullopt;
    };
    const std::string ok = "OK";
    const std::string bad = "ERROR: bad argument";
    const auto setValue = [&](std::int64_t& field) {
        const auto v = number(1);
        if (!v)
            return line(bad);
        field = *v;
        return line(ok);
    };

    if (keyword == "getname")
        return line(m_name);
    if (keyword == "listcommands")
        return bytesOf(kCommandList);
    if (keyword == "eepromread" || keyword == "eepromwrite") {
        const auto address = number(1);
        // The range is checked on the signed number; a negative address would become a huge index
        // in the cast below.
        if (!address || *address < 0 ||
            *address >= static_cast<std::int64_t>(m_settings.eeprom.size()))
            return line("ERROR: bad address");
        auto& cell = m_settings.eeprom[static_cast<std::size_t>(*address)];
        if (keyword == "eepromread")
            return line(std::to_string(cell));
        const auto value = number(2);
        if (!value)
            return line(bad);
        // No range check comes before this: 300 is stored as 44 and -1 as 255.
        cell = static_cast<std::uint8_t>(*value); // an EEPROM cell keeps the low byte
        return line(ok);
    }
    if (keyword == "getclickthreshold")
        return line(std::to_string(m_settings.clickThreshold));
    if (keyword == "setclickthreshold")
        return setValue(m_settings.clickThreshold);
    if (keyword == "getBMclickfactor")
        return line(std::to_string(m_settings.bmClickFactor));
    if (keyword == "setBMclickfactor")
        return setValue(m_settings.bmClickFactor);
    if (keyword == "getstabilizationfactor")
        return line(std::to_string(m_settings.stabilizationFactor));
    if (keyword == "setstabilizationfactor")
        return setValue(m_settings.stabilizationFactor);
    if (keyword == "getcolor" || keyword == "setcolor") {
        // A missing step name counts as an unknown one.
        const auto it =
            words.size() > 1 ? m_settings.colours.find(words[1]) : m_settings.colours.end();
        if (it == m_settings.colours.end())
            return line("ERROR: unknown step");
        if (keyword == "getcolor")
            return line(std::to_string(it->second));
        const auto argb = number(2);
        if (!argb || *argb < 0 || *argb > 0xFFFFFFFF)
            return line(bad);
        // 4294901760, which is 0xFFFF0000, is stored as 0xFF0000, and getcolor then answers
        // 16711680.
        it->second = static_cast<std::uint32_t>(*argb) & 0xFFFFFF; // the LEDs have no alpha
        return line(ok);
    }
    if (keyword == "defaultcolorscheme") {
        restoreDefaultColours();
        return line(ok);
    }
    // Sends the names without the passwords. With no networks the body is empty and the terminator
    // alone goes out.
    if (keyword == "listwifinet") {
        std::string text;
        for (const auto& net : m_settings.wifi)
            text += net.first + "\r\n";
        return bytesOf(text);
    }
    if (keyword == "addwifinet") {
        if (words.size() < 3)
            return line(bad);
        // The line was split at spaces, so the words from the third on are joined again:
        // "addwifinet Camp two words" stores the password "two words". A network name cannot
        // contain a space.
        std::string password = words[2];
        for (std::size_t i = 3; i < words.size(); ++i)
            password += " " + words[i];
        m_settings.wifi.emplace_back(words[1], password);
        return line(ok);
    }
    if (keyword == "removewifinet") {
        const std::string name = words.size() > 1 ? words[1] : std::string();
        // addwifinet does not look for duplicates, so one removal takes away the first entry of
        // that name.
        const auto it = std::find_if(m_settings.wifi.begin(), m_settings.wifi.end(),
                                     [&](const auto& net) { return net.first == name; });
        if (it == m_settings.wifi.end())
            return line("ERROR: unknown network");
        m_settings.wifi.erase(it);
        return line(ok);
    }
    return line("ERROR: unknown command " + keyword);
}

void SimInstrument::queueAnswer(std::vector<std::uint8_t> answer, bool text, bool struck) {
    if (text && m_faults.nonUtf8Answers)
        answer.insert(answer.begin(), 0xFF);
    Outgoing out;
    const std::size_t body = answer.size();
    out.bytes = std::move(answer);
    out.bytes.insert(out.bytes.end(), kTerminator.begin(), kTerminator.end());
    if (m_faults.crlfAfterTerminator) {
        out.bytes.push_back('\r');
        out.bytes.push_back('\n');
    }
    if (m_faults.splitTerminator)
        out.splitAt = body + 3;
    if (struck && m_faults.pauseAfterInnerMark) {
        const std::string_view text(reinterpret_cast<const char*>(out.bytes.data()), body);
        if (const std::size_t at = text.find(kTerminator); at != std::string_view::npos) {
            out.silenceAt = at + kTerminator.size();
            out.resumeAfter = m_faults.pauseAfterInnerMark;
        }
    }
    if (struck) {
        if (m_faults.silenceAfter && *m_faults.silenceAfter < out.bytes.size()) {
            out.silenceAt = *m_faults.silenceAfter;
            out.resumeAfter = m_faults.resumeAfter;
        }
        if (m_faults.unplugAfter && *m_faults.unplugAfter < out.bytes.size())
            out.unplugAt = *m_faults.unplugAfter;
        out.readErrorAt = m_faults.readErrorAfter;
    }
    if (struck && m_faults.trickle && body > 0) {
        out.bytes.resize(body);
        out.trickle = m_faults.trickle;
    }
    out.nextChunkAt = std::chrono::steady_clock::now() + m_timing.latency;
    m_outgoing.push_back(std::move(out));
}

} // namespace vexo
