#pragma once

#include "localdatetime.h"
#include "serialbackend.h"
#include "surveymemory.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// How answers travel over the simulated USB link. Everything runs on one thread, so bytes
// "arrive" as the steady clock advances: a caller sees them appear between its polls.
struct SimTiming {
    std::chrono::microseconds latency{0};    // from the command's line feed to the first byte
    std::size_t chunkSize = 64;              // bytes per USB transfer
    std::chrono::microseconds chunkDelay{0}; // at least this long between two transfers
    double bytesPerSecond = 0;               // link speed; 0 is unlimited
    std::size_t receiveBuffer = 4096; // the computer's receive buffer: the link stalls when full
    std::chrono::microseconds splitPause{60000}; // gap inside a split terminator (fault)

    // Every byte at once (tests).
    static SimTiming instant() { return {}; }
    // Looks like the instrument on a real USB link (the demo).
    static SimTiming usb() {
        SimTiming t;
        t.latency = std::chrono::milliseconds(40);
        t.bytesPerSecond = 64000;
        return t;
    }
};

// Faults the simulated instrument can show; all off by default, switchable at any time.
struct SimFaults {
    bool noAnswer = false;                   // commands are taken but never answered
    std::optional<std::size_t> silenceAfter; // an answer stops after this many bytes ...
    // ... and goes on this long later, reaching whoever reads then; without it the instrument
    // drops the rest.
    std::optional<std::chrono::milliseconds> resumeAfter;
    std::optional<std::size_t> unplugAfter; // the cable is pulled after this many answer bytes
    bool shortWrite = false;            // the command line is taken one byte short (no line feed)
    std::size_t clockBytesAccepted = 5; // clock bytes the port takes in all after syncdatetime
    bool clockUnanswered = false;       // the clock is set without a reply
    bool oneBytePerWrite = false;     // a non-blocking write takes one byte (libserialport 0.1.1 on
                                      // Windows)
    bool nonUtf8Answers = false;      // text answers carry a byte that is not UTF-8
    bool splitTerminator = false;     // the terminator comes in two chunks, splitPause apart
    bool crlfAfterTerminator = false; // "\r\n" follows the terminator
    bool garbageBetweenSections = false;       // stray bytes between the sections of the dump
    bool writeError = false;                   // writes raise (EIO)
    std::optional<std::size_t> readErrorAfter; // a read raises (EIO) once the computer has read
                                               // this many bytes of the answer
    bool portBusy = false;                     // another program holds the port: open fails
    bool permissionDenied = false;             // the user may not open the port
    bool configError = false;                  // reading the port configuration raises (EIO)
    // Answers come one byte each this often, over and over, and never with the end mark (a
    // device that is not the instrument, or one gone wrong). Switched off, the trickle stops.
    std::optional<std::chrono::milliseconds> trickle;
    // The line pauses this long behind the first end mark inside an answer's body (a dump or a
    // file holding the mark's bytes by chance, the mark closing a USB transfer).
    std::optional<std::chrono::milliseconds> pauseAfterInnerMark;
    // When set, the write, answer and read faults strike only command lines that begin with it
    // (a fault in the third of five chained commands).
    std::optional<std::string> onlyFor;
};

// A serial port the simulated computer lists.
struct SimPortEntry {
    std::string name;
    std::optional<std::string> usbProduct;
    std::optional<std::string> usbSerial;
};

// Settings the instrument keeps.
struct SimSettings {
    std::array<std::uint8_t, 64> eeprom{}; // eepromread/eepromwrite, one byte each
    std::int64_t clickThreshold = 30;
    std::int64_t bmClickFactor = 100;
    std::int64_t stabilizationFactor = 10;
    std::map<std::string, std::uint32_t> colours;          // step word -> red-green-blue
    std::vector<std::pair<std::string, std::string>> wifi; // name, password
};

// The Vexo behind the serial seam: the whole command table with state that behaves like the
// instrument, a survey memory that produces real dumps, answers delivered in timed chunks,
// and switchable faults.
class SimInstrument : public SerialBackend {
public:
    static constexpr const char* kProduct = "Nano RP2040 Connect";

    struct Options {
        std::string portName = "/dev/ttyACM0";
        std::string usbSerial = "E6614C311B4A7D29";
        std::string name = "Vexo-0042";
        SurveyMemoryOptions memory{}; // its `now` also dates the surveys
        SimTiming timing = SimTiming::usb();
        std::vector<SimPortEntry> otherPorts; // listed before the instrument
        bool pluggedIn = true;
    };

    SimInstrument();
    explicit SimInstrument(Options options);
    ~SimInstrument() override;

    // --- controls ---
    SimFaults& faults() { return m_faults; }
    void setTiming(const SimTiming& timing) { m_timing = timing; }
    // Unplugging closes the port and removes it from the listing; open fails until plugged in.
    // Plugged in again, it comes back under the same name and the old handle works again.
    void setPluggedIn(bool pluggedIn);
    // Plugged in under another name, as when the old device node is still held: a handle taken
    // for the old name is no longer valid.
    void plugIn(std::string portName);
    bool pluggedIn() const { return m_pluggedIn; }
    // Another instrument takes the port's place under the same name, between two looks: a
    // handle taken for the old one still opens the port but tells the old serial number.
    void swapInstrument(std::string usbSerial, std::string name);
    void setOtherPorts(std::vector<SimPortEntry> ports);
    void setName(std::string name) { m_name = std::move(name); }
    SimSettings& settings() { return m_settings; }
    void restoreDefaultColours();
    std::vector<SimSection>& memory() { return m_memory; }
    // The getdata answer: the memory's dump unless replaced here.
    void setDump(std::optional<std::vector<std::uint8_t>> dump) {
        m_dumpOverride = std::move(dump);
    }
    std::vector<std::uint8_t> dump() const;
    // A file for readfile.
    void addFile(std::string name, std::vector<std::uint8_t> bytes);
    // Replaces the answer (without terminator) to every command with this keyword.
    void setAnswer(const std::string& keyword, std::vector<std::uint8_t> answer);
    void setAnswer(const std::string& keyword, const std::string& answer);

    // --- what the instrument saw ---
    bool isOpen() const { return m_open; }
    bool flowControlNone() const { return m_flowControlNone; }
    const std::vector<std::uint8_t>& bytesReceived() const { return m_received; }
    const std::vector<std::string>& commandsReceived() const { return m_commands; }
    // The five clock bytes of the last complete syncdatetime, and the time they set.
    std::optional<std::array<std::uint8_t, 5>> clockBytes() const { return m_clockBytes; }
    std::optional<LocalDateTime> clockSetTo() const;
    // Whether part of an answer has yet to leave the instrument.
    bool sending() const { return !m_outgoing.empty(); }
    int openCount() const { return m_openCount; }
    // Opens of ports that are not the instrument's, and how often the ports were listed.
    int foreignOpenCount() const { return m_foreignOpenCount; }
    int listCount() const { return m_listCount; }

    // --- SerialBackend ---
    std::vector<std::string> listPorts() override;
    Port getPortByName(const std::string& name) override;
    std::optional<std::string> getPortUsbProduct(Port port) override;
    std::optional<std::string> getPortUsbSerial(Port port) const override;
    int open(Port port) override;
    std::string lastErrorMessage() override { return m_lastError; }
    int flush(Port port) override;
    Config newConfig() override;
    int getConfig(Port port, Config config) override;
    int setConfigFlowcontrolNone(Config config) override;
    int setConfig(Port port, Config config) override;
    void freeConfig(Config config) override;
    int close(Port port) override;
    int blockingWrite(Port port, std::span<const std::uint8_t> bytes, unsigned timeoutMs) override;
    int nonblockingWrite(Port port, std::span<const std::uint8_t> bytes) override;
    int inputWaiting(Port port) override;
    int blockingRead(Port port, std::span<std::uint8_t> buffer, unsigned timeoutMs) override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    // An answer on its way: its bytes leave the instrument chunk by chunk.
    struct Outgoing {
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
        TimePoint nextChunkAt;
        std::optional<std::size_t> splitAt;
        std::optional<std::size_t> silenceAt;
        std::optional<std::size_t> unplugAt;
        std::optional<std::size_t> readErrorAt;
        std::optional<std::chrono::milliseconds> resumeAfter;
        std::optional<std::chrono::milliseconds> trickle;
    };
    struct SimConfig {
        bool flowControlNone = false;
    };

    bool isInstrument(Port port) const;
    Port instrumentHandle() const;
    // Whether the faults strike this command line.
    bool strikes(std::string_view line) const;
    const SimPortEntry* entry(Port port) const;
    void advance();
    void receive(std::span<const std::uint8_t> bytes);
    // The instrument takes the first `accepted` bytes of a write.
    int write(Port port, std::span<const std::uint8_t> bytes, std::size_t accepted);
    void runCommand(const std::string& line);
    std::vector<std::uint8_t> answerTo(const std::string& keyword,
                                       const std::vector<std::string>& words);
    void queueAnswer(std::vector<std::uint8_t> answer, bool text, bool struck);

    Options m_options;
    SimTiming m_timing;
    SimFaults m_faults;
    std::vector<SimPortEntry> m_ports; // the instrument last
    bool m_pluggedIn = true;
    bool m_open = false;
    bool m_flowControlNone = false;
    int m_openCount = 0;
    std::string m_lastError;
    int m_foreignOpenCount = 0;
    int m_listCount = 0;
    std::size_t m_renames = 0; // each new name makes a new handle
    // The serial numbers of the instruments swapped out, oldest first: each swap makes a new
    // handle too.
    std::vector<std::optional<std::string>> m_swappedSerials;
    std::string m_name;
    SimSettings m_settings;
    std::vector<SimSection> m_memory;
    std::optional<std::vector<std::uint8_t>> m_dumpOverride;
    std::map<std::string, std::vector<std::uint8_t>> m_files;
    std::map<std::string, std::vector<std::uint8_t>> m_answers;

    std::vector<std::uint8_t> m_line; // command line being received
    bool m_awaitingClock = false;
    std::vector<std::uint8_t> m_clockIn;
    std::optional<std::array<std::uint8_t, 5>> m_clockBytes;

    std::deque<Outgoing> m_outgoing;
    std::vector<std::uint8_t> m_rx; // arrived at the computer, not yet read
    std::size_t m_rxRead = 0;
    std::optional<std::size_t> m_readsBeforeError; // answer bytes the computer may still read

    std::vector<std::uint8_t> m_received;
    std::vector<std::string> m_commands;
    std::map<Config, SimConfig> m_configs;
    Config m_nextConfig = 1;
};

} // namespace vexo
