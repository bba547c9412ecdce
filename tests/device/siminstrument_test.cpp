/*
 * Exercises the simulated instrument directly through its serial port calls, with no page state in
 * between. A SimLink opens one simulated port; the tests send command text over it and compare the
 * bytes that come back, which end in the marker VX2Over after the answer itself. Timing and faults
 * are set on the simulator while the link is open, so the order of setting, sending, flushing and
 * reading decides what a test sees. The tests of timed arrival sleep for real milliseconds.
 */
#include "rig.h"

#include <gtest/gtest.h>

#include <string_view>
#include <thread>

namespace vexo::test {
namespace {

// Drives the simulator directly through the seam, as the channel does.
struct SimLink {
    // Takes the instant options and replaces only their timing, so a test names just the timing
    // fields it cares about. The port is open when the constructor returns; EXPECT is used because
    // ASSERT cannot return from a constructor.
    explicit SimLink(SimTiming timing) {
        auto options = instantOptions();
        options.timing = timing;
        sim = std::make_unique<SimInstrument>(options);
        port = sim->getPortByName(options.portName);
        EXPECT_EQ(sim->open(port), 0);
    }
    // Adds no line end: callers write the "\n" themselves, which lets a test send half a command.
    void send(std::string_view line) {
        const std::vector<std::uint8_t> bytes(line.begin(), line.end());
        EXPECT_EQ(sim->blockingWrite(port, bytes, 1000), static_cast<int>(bytes.size()));
    }
    // Returns what arrived, which may be shorter than count: asking for 18 bytes yields "Vexo"
    // when a fault stops the read after 4.
    std::string read(int count) {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count));
        const int got = sim->blockingRead(port, buffer, 1000);
        return {buffer.begin(), buffer.begin() + got};
    }
    std::unique_ptr<SimInstrument> sim;
    SerialBackend::Port port = 0;
};

// The whole reply is 30 + 7 = 37 bytes, the marker included. With room for 12, it is taken as 12 +
// 12 + 12 + 1, and each read makes room for bytes that were held back, so a full buffer delays
// bytes but loses none.
TEST(SimInstrument, ReceiveBufferLimitsWhatWaits) {
    SimLink link({.chunkSize = 5, .receiveBuffer = 12});
    link.sim->setAnswer("ping", std::string(30, 'p'));
    link.send("ping\n");
    EXPECT_EQ(link.sim->inputWaiting(link.port), 12) << "two chunks and part of a third";
    EXPECT_EQ(link.read(12), std::string(12, 'p'));
    EXPECT_EQ(link.sim->inputWaiting(link.port), 12);
    EXPECT_EQ(link.read(12), std::string(12, 'p'));
    EXPECT_EQ(link.sim->inputWaiting(link.port), 12);
    // The last 6 of the 30 answer bytes and the first 6 of the marker: answer and marker form one
    // stream, and a read can end inside the marker.
    EXPECT_EQ(link.read(12), "ppppppVX2Ove");
    EXPECT_EQ(link.sim->inputWaiting(link.port), 1);
    EXPECT_EQ(link.read(1), "r");
    EXPECT_EQ(link.sim->inputWaiting(link.port), 0);
}

TEST(SimInstrument, BytesArriveAsTimePasses) {
    // The first 4 bytes are due at 150 ms and the next 4 at 300 ms; the checks come after at least
    // 160 and 320 ms.
    SimLink link({.latency = std::chrono::milliseconds(150),
                  .chunkSize = 4,
                  .chunkDelay = std::chrono::milliseconds(150)});
    link.send("getname\n");
    EXPECT_EQ(link.sim->inputWaiting(link.port), 0) << "nothing before the latency";
    std::this_thread::sleep_for(std::chrono::milliseconds(160));
    const int first = link.sim->inputWaiting(link.port);
    // A lower bound, not an equality, because a sleep may last longer than asked and let further
    // chunks in.
    EXPECT_GE(first, 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(160));
    EXPECT_GT(link.sim->inputWaiting(link.port), first);
}

TEST(SimInstrument, SilencedAnswerIsGivenUp) {
    SimLink link(SimTiming::instant());
    link.sim->faults().silenceAfter = 3;
    link.send("getname\n");
    EXPECT_EQ(link.read(3), "Vex");
    EXPECT_EQ(link.sim->inputWaiting(link.port), 0);
    // After the flush and with the fault lifted, the next answer has to start at its first byte,
    // with nothing of the abandoned "o-0042" in front of it.
    link.sim->flush(link.port);
    link.sim->faults().silenceAfter.reset();
    link.send("getname\n");
    EXPECT_EQ(link.read(18), "Vexo-0042\r\nVX2Over");
}

TEST(SimInstrument, SilencedAnswerCanResumeAfterAFlush) {
    SimLink link(SimTiming::instant());
    link.sim->faults().silenceAfter = 3;
    // After 3 bytes the answer pauses for 30 ms and then goes on, so the flush right after the
    // first read comes too early to catch the other 15 bytes.
    link.sim->faults().resumeAfter = std::chrono::milliseconds(30);
    link.send("getname\n");
    EXPECT_EQ(link.read(3), "Vex");
    link.sim->flush(link.port);
    EXPECT_EQ(link.sim->inputWaiting(link.port), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    link.sim->flush(link.port); // the rest has arrived by now: this flush discards it
    EXPECT_EQ(link.sim->inputWaiting(link.port), 0);
    // Both faults are cleared before the next command; otherwise its answer would be cut after 3
    // bytes as well.
    link.sim->faults() = {};
    link.sim->setTiming({.latency = std::chrono::milliseconds(20)});
    link.send("getname\n");
    link.sim->flush(link.port); // the answer has not left the instrument yet: the flush misses it
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(link.read(18), "Vexo-0042\r\nVX2Over");
}

TEST(SimInstrument, ReadFailsAfterSomeOfTheAnswer) {
    SimLink link(SimTiming::instant());
    // Of the 18 bytes, the first read gets the 4 before the error, the second raises, and the
    // third gets the remaining 14, so the error consumes no data.
    link.sim->faults().readErrorAfter = 4;
    link.send("getname\n");
    EXPECT_EQ(link.read(18), "Vexo");
    EXPECT_THROW(link.read(14), SerialError);
    EXPECT_EQ(link.read(14), "-0042\r\nVX2Over") << "only the one read fails";
}

TEST(SimInstrument, ClosingForgetsNothingTheInstrumentHeard) {
    SimLink link(SimTiming::instant());
    // The command is split across a close and a reopen. "getna" and "me" must join into one
    // "getname", so the half-received line belongs to the instrument and not to the open port.
    link.send("getna");
    EXPECT_EQ(link.sim->close(link.port), 0);
    EXPECT_EQ(link.sim->open(link.port), 0);
    link.send("me\n");
    EXPECT_EQ(link.read(18), "Vexo-0042\r\nVX2Over");
    EXPECT_EQ(link.sim->commandsReceived().back(), "getname");

    link.send("syncdatetime\n");
    link.sim->close(link.port);
    link.sim->open(link.port);
    // Year since 2000, month, day, hour and minute as raw bytes. The hour, 10, has the same value
    // as a line feed, so the instrument must take these five bytes by count and not as a command
    // line.
    const std::vector<std::uint8_t> clock{24, 5, 20, 10, 45};
    EXPECT_EQ(link.sim->nonblockingWrite(link.port, clock), 5);
    EXPECT_EQ(link.sim->clockSetTo(), LocalDateTime::fromComponents(2024, 5, 20, 10, 45));
}

TEST(SimInstrument, PortRefusesWhatARealPortRefuses) {
    SimLink link(SimTiming::instant());
    EXPECT_NE(link.sim->open(link.port), 0) << "a port already open does not open again";
    EXPECT_TRUE(link.sim->isOpen());
    link.sim->close(link.port);
    const std::vector<std::uint8_t> bytes{'x', '\n'};
    std::vector<std::uint8_t> buffer(4);
    const auto config = link.sim->newConfig();
    // Calls that report a closed port by raising SerialError. inputWaiting and close, checked
    // after the loop, report it with a negative result instead, and callers have to handle both
    // ways.
    const std::function<void()> raising[] = {
        [&] { link.sim->blockingWrite(link.port, bytes, 1000); },
        [&] { link.sim->nonblockingWrite(link.port, bytes); },
        [&] { link.sim->blockingRead(link.port, buffer, 10); },
        [&] { link.sim->getConfig(link.port, config); },
        [&] { link.sim->setConfig(link.port, config); },
    };
    for (const auto& call : raising) {
        try {
            call();
            // ADD_FAILURE records the failure and carries on, so one call that wrongly returns
            // does not hide the others.
            ADD_FAILURE() << "a raising call on a closed port returned";
        } catch (const SerialError& e) {
            EXPECT_NE(e.code, 0);
        }
    }
    EXPECT_LT(link.sim->inputWaiting(link.port), 0);
    EXPECT_LT(link.sim->close(link.port), 0);
}

TEST(SimInstrument, UnplugAndPlugBackIn) {
    SimLink link(SimTiming::instant());
    link.sim->setPluggedIn(false);
    EXPECT_LT(link.sim->inputWaiting(link.port), 0);
    EXPECT_THROW(link.read(1), SerialError);
    EXPECT_NE(link.sim->open(link.port), 0);
    EXPECT_TRUE(link.sim->listPorts().empty());
    EXPECT_THROW(link.sim->getPortByName("/dev/ttyACM0"), SerialError);
    link.sim->close(link.port);
    link.sim->setPluggedIn(true);
    EXPECT_EQ(link.sim->listPorts(), std::vector<std::string>{"/dev/ttyACM0"});
    // The handle obtained before the unplugging opens again because the device came back under the
    // same name; under another name it would be refused, as the next test shows.
    EXPECT_EQ(link.sim->open(link.port), 0);
    link.send("getname\n");
    EXPECT_EQ(link.read(18), "Vexo-0042\r\nVX2Over");
}

// Back under another name, as when the old device node is still held: the old handle is gone,
// the new name is listed and opens, and an answer under way when it was pulled is lost.
TEST(SimInstrument, PluggedInUnderAnotherName) {
    SimLink link(SimTiming::instant());
    link.send("getname\n");
    link.sim->plugIn("/dev/ttyACM1");
    EXPECT_NE(link.sim->open(link.port), 0);
    EXPECT_FALSE(link.sim->getPortUsbSerial(link.port).has_value());
    EXPECT_THROW(link.sim->getPortByName("/dev/ttyACM0"), SerialError);
    EXPECT_EQ(link.sim->listPorts(), std::vector<std::string>{"/dev/ttyACM1"});
    const SerialBackend::Port port = link.sim->getPortByName("/dev/ttyACM1");
    EXPECT_EQ(link.sim->getPortUsbProduct(port), SimInstrument::kProduct);
    ASSERT_EQ(link.sim->open(port), 0);
    EXPECT_EQ(link.sim->inputWaiting(port), 0);
    // The single listPorts call above is what counts here; the three lookups by name, one of them
    // in SimLink, do not.
    EXPECT_EQ(link.sim->listCount(), 1);
    EXPECT_EQ(link.sim->foreignOpenCount(), 0);
}

TEST(SimInstrument, SettingsBehaveLikeTheInstrument) {
    SimLink link(SimTiming::instant());
    // The steps share one simulator and build on each other, so their order matters: the reads
    // show what earlier writes left behind. Each read takes exactly the expected length, so
    // surplus bytes would surface in the following step.
    const struct {
        std::string line;
        std::string answer;
    } steps[] = {
        {"eepromwrite 34 -1\n", "OK\r\nVX2Over"}, // a cell keeps the low byte
        {"eepromread 34\n", "255\r\nVX2Over"},
        {"eepromread 99\n", "ERROR: bad address\r\nVX2Over"},
        {"setcolor ready 4282661449\n", "OK\r\nVX2Over"},
        {"getcolor ready\n", "4471369\r\nVX2Over"}, // 0x443A49 without its alpha
        {"defaultcolorscheme\n", "OK\r\nVX2Over"},
        {"getcolor ready\n", "65280\r\nVX2Over"},
        {"addwifinet Sump pass word\n", "OK\r\nVX2Over"},
        {"removewifinet CaveBase\n", "OK\r\nVX2Over"},
        {"listwifinet\n", "Dive Centre\r\nSump\r\nVX2Over"},
        {"frobnicate\n", "ERROR: unknown command frobnicate\r\nVX2Over"},
    };
    for (const auto& step : steps) {
        link.send(step.line);
        EXPECT_EQ(link.read(static_cast<int>(step.answer.size())), step.answer) << step.line;
    }
    // Only the first word after the command is the network name; the rest, spaces included, is the
    // password.
    EXPECT_EQ(link.sim->settings().wifi.back().second, "pass word");
}

} // namespace
} // namespace vexo::test
