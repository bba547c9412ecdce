/*
 * Drives exchanges between the window state and a simulated instrument: a command line goes out,
 * the answer is read up to its end mark, and the console, the transfer buffer and the port are
 * checked afterwards. An exchange sets `busy` and holds the port open; both must be released on
 * success and on failure, or the next command would be refused. The last part leaves the simulator
 * out and feeds chosen chunks straight to the answer wait, comparing it with a plain reference
 * version. Faults and delays are set after the start where the start itself must succeed.
 */
#include "rig.h"

#include "quietport.h"

#include "text.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>

namespace vexo::test {
namespace {

// The simulator collects bytes over its whole life, so callers note the size before a command and
// look at what follows it.
std::string receivedText(const SimInstrument& sim) {
    const auto& b = sim.bytesReceived();
    return {b.begin(), b.end()};
}

std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

struct ChannelTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(rig.start()); }
    // Runs one exchange; returns the console entries it added.
    QStringList exchange(const QString& command) {
        // The console already has entries from the start, so the count taken here marks where
        // those of this exchange begin.
        const auto before = rig.state->consoleLines.size();
        const auto error = rig.run(rig.state->executeCLIAsync(command));
        EXPECT_FALSE(error);
        EXPECT_FALSE(rig.state->busy);
        EXPECT_FALSE(rig.sim->isOpen());
        return rig.state->consoleLines.mid(before);
    }
    Rig rig;
};

TEST_F(ChannelTest, KeywordSelectsTheFollowUp) {
    // The keyword is matched exactly after trimming: capitals or a tab in place of the space still
    // go to the instrument, but as an ordinary command without a download. A blank command is sent
    // too, as a bare line feed.
    const struct {
        QString command;
        std::string line; // what reaches the instrument
        bool download;    // the section list is rebuilt from the answer
        QString echo;
    } cases[] = {
        {"   ", "\n", false, ""},
        {"  listcommands  ", "listcommands\n", false, "listcommands"},
        {"GETDATA", "GETDATA\n", false, "GETDATA"},
        {"getdata all", "getdata all\n", true, "getdata all"},
        {"getdata\tall", "getdata\tall\n", false, "getdata\tall"},
        {"getdata", "getdata\n", true, "getdata"},
    };
    for (const auto& c : cases) {
        // One placeholder section makes the two outcomes distinguishable: a download replaces it
        // with as many sections as the instrument's memory holds, while other commands leave it
        // alone.
        rig.state->sectionList.sections.assign(1, Section{});
        const auto sentBefore = rig.sim->bytesReceived().size();
        const QStringList added = exchange(c.command);
        EXPECT_EQ(receivedText(*rig.sim).substr(sentBefore), c.line) << c.command.toStdString();
        ASSERT_FALSE(added.isEmpty());
        EXPECT_EQ(added.front(), c.echo);
        if (c.download) {
            EXPECT_EQ(rig.state->sectionList.sections.size(), rig.sim->memory().size());
            EXPECT_EQ(added.size(), 1) << "a download shows no answer text";
        } else {
            EXPECT_EQ(rig.state->sectionList.sections.size(), 1u);
            EXPECT_EQ(added.size(), 2) << c.command.toStdString();
        }
        EXPECT_TRUE(rig.state->scrollToEnd);
        // Cleared by hand so that the next round proves the flag was set again.
        rig.state->scrollToEnd = false;
    }
}

TEST_F(ChannelTest, AnswerFraming) {
    // The end mark is searched for in what has arrived, but the cut is made at the end of the
    // buffer and is seven bytes long. With CR LF behind it, "pongVX2Over" and two more bytes make
    // 13, and 6 remain: "pongVX". For the same reason an end mark inside the answer stays in the
    // text when the real one arrives with it.
    const struct {
        const char* name;
        std::function<void(SimInstrument&)> setup;
        std::vector<std::uint8_t> buffer; // transferBuffer after the exchange
        QStringList console;              // entries after the echo
    } cases[] = {
        {"terminator alone", [](SimInstrument& s) { s.setAnswer("ping", ""); }, {}, {}},
        {"split terminator",
         [](SimInstrument& s) {
             s.setAnswer("ping", "pong");
             s.faults().splitTerminator = true;
         },
         bytes("pong"),
         {"pong"}},
        {"CR LF after the terminator",
         [](SimInstrument& s) {
             s.setAnswer("ping", "pong");
             s.faults().crlfAfterTerminator = true;
         },
         bytes("pongVX"),
         {"pongVX"}},
        {"terminator inside the answer",
         [](SimInstrument& s) { s.setAnswer("ping", "abcVX2Overdefgh"); },
         bytes("abcVX2Overdefgh"),
         {"abcVX2Overdefgh"}},
        {"small chunks",
         [](SimInstrument& s) {
             // The answer is far larger than the receive buffer of 10 bytes, so it can only be
             // complete if reading goes on while the instrument sends.
             s.setAnswer("ping", std::string(1000, 'z'));
             s.setTiming({.chunkSize = 3, .receiveBuffer = 10});
         },
         std::vector<std::uint8_t>(1000, 'z'),
         {QString(1000, 'z')}},
    };
    for (const auto& c : cases) {
        // A new rig for each case keeps answers, faults and timing from leaking into the next one.
        Rig fresh;
        ASSERT_TRUE(fresh.start());
        c.setup(*fresh.sim);
        const auto before = fresh.state->consoleLines.size();
        ASSERT_FALSE(fresh.run(fresh.state->executeCLIAsync("ping")));
        EXPECT_EQ(fresh.state->transferBuffer, c.buffer) << c.name;
        // An empty answer adds no entry of its own, so the echo stands alone in the first case.
        EXPECT_EQ(fresh.state->consoleLines.mid(before), QStringList{"ping"} + c.console) << c.name;
        EXPECT_FALSE(fresh.state->busy);
        EXPECT_FALSE(fresh.sim->isOpen());
    }
}

TEST_F(ChannelTest, ConsoleCommandStartsWithoutWaiting) {
    // The delay keeps the exchange unfinished when the call below returns, so the busy flag and
    // the echo can be seen before the answer.
    rig.sim->setTiming({.latency = std::chrono::milliseconds(20)});
    rig.state->onExecuteCLICommand("listcommands");
    EXPECT_TRUE(rig.state->busy);
    EXPECT_EQ(rig.lastLine(), "listcommands");
    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(rig.lastLine().contains("addwifinet <name> <password>\r\n"));
    EXPECT_FALSE(rig.sim->isOpen());
}

TEST_F(ChannelTest, SyncDateTimeSendsFiveClockBytes) {
    // The five bytes are the year less 2000, month, day, hour and minute. The 58 seconds and 4
    // milliseconds are not sent: the instrument is set to 07:09, while the console shows the full
    // time.
    rig.clock->set(LocalDateTime::fromComponents(2024, 11, 3, 7, 9, 58, 4));
    const QStringList added = exchange("syncdatetime");
    EXPECT_EQ(added, (QStringList{"syncdatetime", "DateTime2024-11-03 07:09:58.004\n"}));
    const std::array<std::uint8_t, 5> expected{24, 11, 3, 7, 9};
    EXPECT_EQ(rig.sim->clockBytes(), expected);
    EXPECT_EQ(rig.sim->clockSetTo(), LocalDateTime::fromComponents(2024, 11, 3, 7, 9));
    EXPECT_TRUE(rig.state->scrollToEnd);
    // The instrument's reply to the clock bytes is discarded by the next exchange's flush.
    exchange("getname");
    EXPECT_EQ(rig.lastLine(), "Vexo-0042\r\n");
}

TEST_F(ChannelTest, SyncDateTimeWithMicroseconds) {
    // Five milliseconds and seven microseconds print as .005007; when the microseconds are zero,
    // three digits are enough, as in the test above.
    rig.clock->set(LocalDateTime::fromComponents(2031, 1, 2, 23, 59, 0, 5, 7));
    EXPECT_EQ(exchange("syncdatetime").back(), "DateTime2031-01-02 23:59:00.005007\n");
    const std::array<std::uint8_t, 5> expected{31, 1, 2, 23, 59};
    EXPECT_EQ(rig.sim->clockBytes(), expected);
}

TEST_F(ChannelTest, NonAsciiCommandIsRefused) {
    const auto sentBefore = rig.sim->bytesReceived().size();
    const QStringList added = exchange(QStringLiteral("readfile caf\u00e9.bin"));
    // The check comes before the first write, so no part of the line reaches the instrument. The
    // refusal is also the sole console entry, without an echo.
    EXPECT_EQ(rig.sim->bytesReceived().size(), sentBefore);
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added[0].contains(QStringLiteral("caf\u00e9.bin")));
    EXPECT_TRUE(added[0].contains("ASCII"));
    EXPECT_TRUE(rig.dialog->titles.empty());
    // The channel still works.
    EXPECT_EQ(exchange("getname").back(), "Vexo-0042\r\n");
}

TEST_F(ChannelTest, NonAsciiWifiPasswordIsNeitherSentNorShown) {
    const auto sentBefore = rig.sim->bytesReceived().size();
    const QStringList added = exchange(QStringLiteral("addwifinet Sump p\u00e4ss"));
    EXPECT_EQ(rig.sim->bytesReceived().size(), sentBefore);
    ASSERT_EQ(added.size(), 1);
    // A refusal normally quotes the command, but here it must stop after the network name, or the
    // password would stay readable in the console.
    EXPECT_FALSE(added[0].contains(QStringLiteral("p\u00e4ss")));
    EXPECT_TRUE(added[0].contains("addwifinet Sump"));
}

TEST_F(ChannelTest, LineBreakInsideACommandIsRefused) {
    const auto sentBefore = rig.sim->bytesReceived().size();
    // Sent as it is, this would reach the instrument as two commands. The message quotes just the
    // text before the break, which keeps the rest, with its password, out of the console.
    const QStringList added = exchange(QStringLiteral("addwifinet Cave\nremovewifinet Home pw"));
    EXPECT_EQ(rig.sim->bytesReceived().size(), sentBefore);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0], "Not sent, a command is one line: addwifinet Cave");
    EXPECT_FALSE(rig.state->busy);
    EXPECT_EQ(exchange("getname").back(), "Vexo-0042\r\n");
}

// Every fault ends the exchange with the port closed, `busy` clear and the console telling.
TEST(ChannelFaults, EveryFaultEndsCleanly) {
    // The console order shows how far an exchange got. The echo follows a successful write, so a
    // write that raises leaves no echo, and a short write puts "Error getname" in its place but
    // still waits for an answer. Text that arrived before a silence is shown after the message
    // about it.
    const struct {
        const char* name;
        std::function<void(SimInstrument&)> fault;
        QString command;
        QStringList console; // entries the exchange adds
    } cases[] = {
        {"no answer",
         [](SimInstrument& s) { s.faults().noAnswer = true; },
         "getname",
         {"getname", "No answer to getname"}},
        {"silence mid-answer",
         [](SimInstrument& s) { s.faults().silenceAfter = 4; },
         "getname",
         {"getname", "Answer to getname incomplete: no end mark after 4 bytes", "Vexo"}},
        {"line written short",
         [](SimInstrument& s) { s.faults().shortWrite = true; },
         "getname",
         {"Error getname", "No answer to getname"}},
        {"answer not UTF-8",
         [](SimInstrument& s) { s.faults().nonUtf8Answers = true; },
         "listcommands",
         {"listcommands",
          "Error in listcommands: the answer is not UTF-8 text (invalid byte at offset 0)"}},
        {"write raises",
         [](SimInstrument& s) { s.faults().writeError = true; },
         "getname",
         {"Error in getname: Input/output error (error 5)"}},
        {"read raises",
         [](SimInstrument& s) { s.faults().readErrorAfter = 0; },
         "getname",
         {"getname", "Error in getname: Input/output error (error 5)"}},
        {"clock bytes short",
         [](SimInstrument& s) { s.faults().clockBytesAccepted = 3; },
         "syncdatetime",
         {"syncdatetime", "Error in DateTime\n"}},
    };
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.start());
        c.fault(*rig.sim);
        const auto before = rig.state->consoleLines.size();
        // Errors are handled inside the exchange and told in the console; none may escape to the
        // caller.
        EXPECT_FALSE(rig.run(rig.state->executeCLIAsync(c.command))) << c.name;
        EXPECT_FALSE(rig.state->busy) << c.name;
        EXPECT_FALSE(rig.sim->isOpen()) << c.name;
        // A failed exchange alone does not count as a lost connection, so the window keeps its
        // connected layout.
        EXPECT_TRUE(rig.state->isConnected) << c.name;
        EXPECT_EQ(rig.state->consoleLines.mid(before), c.console) << c.name;
    }
}

TEST(ChannelFaults, UnplugMidAnswer) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.sim->faults().unplugAfter = 100;
    ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("getdata")));
    EXPECT_FALSE(rig.state->busy);
    EXPECT_FALSE(rig.sim->isOpen());
    // What was in the receive buffer is lost with the port, as on a real unplug.
    EXPECT_EQ(rig.state->consoleLines.mid(3),
              (QStringList{"getdata", "Lost the port while waiting for the answer to getdata"}));
    // The port cannot be opened any more: the window switches to its not-connected layout.
    ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("getname")));
    EXPECT_EQ(rig.lastLine(), "Error Opening Port");
    EXPECT_FALSE(rig.state->isConnected);
    EXPECT_FALSE(rig.state->busy);
}

TEST(ChannelFaults, GetNameThatIsNotTextLeavesTheNameAndSaysSoOnce) {
    Rig rig;
    // Set before the start, because the start itself asks for the name. The byte C3 opens a
    // two-byte sequence that never continues; "Vexo" fills offsets 0 to 3, so the error is at 4.
    rig.sim->setAnswer("getname", std::string("Vexo\xC3"));
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.state->deviceName, "");
    EXPECT_EQ(rig.state->consoleLines,
              (QStringList{"", "getname",
                           "Error in getname: the answer is not UTF-8 text (invalid byte at "
                           "offset 4)"}));
}

TEST(OneExchangeAtATime, TheChannelRefusesWhileBusyAndWritesNothing) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.sim->setTiming({.latency = std::chrono::milliseconds(30)});
    rig.state->onExecuteCLICommand("listcommands");
    ASSERT_TRUE(rig.state->busy);
    // Both counts are taken after the first command is out, so anything that follows comes from
    // the refused calls.
    const auto sent = rig.sim->bytesReceived().size();
    const auto lines = rig.state->consoleLines.size();
    // A second exchange while the first waits for its answer, as a second click would start.
    EXPECT_FALSE(rig.run(rig.state->getCurrentClickThreshold()));
    rig.state->onExecuteCLICommand("addwifinet Cave secret");
    EXPECT_EQ(rig.sim->bytesReceived().size(), sent);
    // The refusal drops the password here too: "secret" is missing from the second entry.
    EXPECT_EQ(rig.state->consoleLines.mid(lines),
              (QStringList{"Not sent, another command is running: getclickthreshold",
                           "Not sent, another command is running: addwifinet Cave"}));
    EXPECT_TRUE(rig.state->busy) << "the first exchange still runs";
    // A refused call must not run the clean-up of an exchange, or it would close the port under
    // the one still waiting.
    EXPECT_TRUE(rig.sim->isOpen());
    EXPECT_EQ(rig.state->clickThreshold, 30);
    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(rig.lastLine().startsWith("getname\r\ngetdata")) << "the first got its answer";
    EXPECT_FALSE(rig.sim->isOpen());
    EXPECT_TRUE(rig.state->isConnected);
}

TEST(OneExchangeAtATime, ChainedOperationsAreNeverRefused) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.sim->setTiming({.latency = std::chrono::milliseconds(5)});
    const auto from = rig.sim->commandsReceived().size();
    ASSERT_FALSE(rig.run(rig.state->resetColorScheme()));
    ASSERT_FALSE(rig.run(rig.state->setStabilizationFactor(5)));
    ASSERT_FALSE(rig.run(rig.state->addToWifiList("Sump", "pw")));
    ASSERT_TRUE(rig.idle());
    // The three operations send 6, 2 and 2 commands. They go through the same busy check as a
    // click, so a step that began before the previous one had ended would be refused and lower the
    // count.
    EXPECT_EQ(rig.sim->commandsReceived().size() - from, 6u + 2u + 2u);
    for (const QString& line : rig.state->consoleLines)
        EXPECT_FALSE(line.startsWith("Not sent")) << line.toStdString();
}

// The instrument goes on sending an answer it had started; the flush at the next exchange
// empties only this computer's buffers. Whatever of an old answer arrives after it is discarded
// before the next command is written, so the console never shows it as the new answer.
TEST(StaleAnswer, IsNeverShownAsTheNewOne) {
    const struct {
        const char* name;
        std::function<void(SimInstrument&)> setup;
        QString command;
    } cases[] = {
        {"the reply to the clock bytes",
         [](SimInstrument& s) { s.setTiming({.latency = std::chrono::milliseconds(30)}); },
         "syncdatetime"},
        {"the rest of an answer whose read failed",
         [](SimInstrument& s) {
             // Small chunks with pauses stretch the answer, so most of it is still to come when
             // the read error ends the exchange.
             s.setTiming({.chunkSize = 8, .chunkDelay = std::chrono::milliseconds(15)});
             s.faults().readErrorAfter = 3;
             s.faults().onlyFor = "listcommands";
         },
         "listcommands"},
        {"the rest of an answer the wait gave up on",
         [](SimInstrument& s) {
             // The answer stops after 4 bytes and goes on after 2050 ms, when the wait has already
             // given up.
             s.faults().silenceAfter = 4;
             s.faults().resumeAfter = std::chrono::milliseconds(2050);
             // Limits the fault to the first command, so the getname that follows is not disturbed
             // by it.
             s.faults().onlyFor = "listcommands";
         },
         "listcommands"},
    };
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.start());
        c.setup(*rig.sim);
        ASSERT_FALSE(rig.run(rig.state->executeCLIAsync(c.command))) << c.name;
        rig.sim->faults() = {};
        // A name unlike the one read at the start makes sure that the answer checked below is new
        // and not left over.
        rig.sim->setName("Second");
        ASSERT_FALSE(rig.run(rig.state->getCurrentName())) << c.name;
        EXPECT_EQ(rig.lastLine(), "Second\r\n") << c.name;
        EXPECT_EQ(rig.state->deviceName, "Second") << c.name;
        // And the exchange after that needs no discarding.
        ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("getclickthreshold")));
        EXPECT_EQ(rig.lastLine(), "30\r\n") << c.name;
    }
}

TEST(ClockBytes, OneByteAcceptedPerWriteStillSendsAllFive) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    // A short write is not an error as long as bytes are still accepted: the sender has to go on
    // from where the last write stopped until all five are out.
    rig.sim->faults().oneBytePerWrite = true;
    rig.clock->set(LocalDateTime::fromComponents(2025, 2, 28, 23, 58, 1, 2));
    ASSERT_FALSE(rig.run(rig.state->onSyncDateTime()));
    EXPECT_EQ(rig.lastLine(), "DateTime2025-02-28 23:58:01.002\n");
    const std::array<std::uint8_t, 5> expected{25, 2, 28, 23, 58};
    EXPECT_EQ(rig.sim->clockBytes(), expected);
}

TEST(UserText, PercentSignsAreShownAsTyped) {
    // In a Qt string %1 and %2 are places for arguments. If the command were put into a message
    // and another argument filled in afterwards, that argument would land inside the user's text.
    const struct {
        std::function<void(SimFaults&)> fault;
        QString line;
    } cases[] = {
        {[](SimFaults& f) { f.silenceAfter = 2; },
         "Answer to ping Lab%1 %2 incomplete: no end mark after 2 bytes"},
        {[](SimFaults& f) { f.noAnswer = true; }, "No answer to ping Lab%1 %2"},
        {[](SimFaults& f) { f.writeError = true; },
         "Error in ping Lab%1 %2: Input/output error (error 5)"},
    };
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.start());
        rig.sim->setAnswer("ping", "pong");
        c.fault(rig.sim->faults());
        ASSERT_FALSE(rig.run(rig.state->executeCLIAsync("ping Lab%1 %2")));
        EXPECT_TRUE(rig.state->consoleLines.contains(c.line))
            << rig.state->consoleLines.join(" | ").toStdString();
    }
}

// A backend that hands out a fixed list of chunks, one per read, and then nothing.
class ChunkFeed final : public QuietPort {
public:
    explicit ChunkFeed(std::vector<std::vector<std::uint8_t>> chunks)
        : m_chunks(std::move(chunks)) {}
    // Reports the size of the next chunk without taking it, and zero when none are left. The calls
    // are counted so that a test can tell when the wait gave up.
    int inputWaiting(Port) override {
        ++polls;
        return m_next < m_chunks.size() ? static_cast<int>(m_chunks[m_next].size()) : 0;
    }
    // Moves on by a whole chunk even if the buffer is smaller, in which case the rest is lost; the
    // caller has to offer as much room as inputWaiting reported. Reading past the last chunk
    // throws.
    int blockingRead(Port, std::span<std::uint8_t> buffer, unsigned) override {
        const auto& chunk = m_chunks.at(m_next++);
        const std::size_t n = std::min(buffer.size(), chunk.size());
        std::copy_n(chunk.begin(), n, buffer.begin());
        return static_cast<int>(n);
    }
    std::size_t chunksRead() const { return m_next; }
    int polls = 0;

private:
    std::vector<std::vector<std::uint8_t>> m_chunks;
    std::size_t m_next = 0;
};

// What either version of the wait produced. The reference has nothing to poll and leaves `polls`
// at zero.
struct Collected {
    std::vector<std::uint8_t> buffer;
    std::size_t chunksRead = 0;
    int polls = 0;
};

Collected collect(std::vector<std::vector<std::uint8_t>> chunks) {
    auto feed = std::make_unique<ChunkFeed>(std::move(chunks));
    // The state takes ownership of the feed, so this pointer is good only while `state` lives; the
    // result is put together before that ends.
    ChunkFeed* raw = feed.get();
    MyHomePageState state(std::move(feed), std::make_unique<FixedClock>(kNow),
                          std::make_unique<ScriptedSaveDialog>());
    state.vexoPort = 1;
    // Running out of chunks without an end mark is not an error either, so this holds for
    // incomplete answers too.
    EXPECT_FALSE(runTask(state.waitAnswerAsync()));
    return {state.transferBuffer, raw->chunksRead(), raw->polls};
}

// The answer wait as the instrument contract states it: after each chunk, decode the whole
// buffer leniently and look for the terminator text; when found, drop the last seven bytes.
Collected reference(const std::vector<std::vector<std::uint8_t>>& chunks) {
    Collected r;
    for (const auto& chunk : chunks) {
        r.buffer.insert(r.buffer.end(), chunk.begin(), chunk.end());
        ++r.chunksRead;
        // The end mark is plain ASCII, so lenient decoding cannot swallow its first letter after a
        // broken sequence: E2 followed by V gives a replacement character and then V.
        if (decodeUtf8Lenient(r.buffer).find("VX2Over") != std::string::npos) {
            // The mark was found, so there are at least seven bytes and the subtraction cannot
            // wrap around.
            r.buffer.resize(r.buffer.size() - 7);
            return r;
        }
    }
    return r;
}

TEST(AnswerWait, MatchesDecodeAndSearchOnRandomChunks) {
    // Pieces of the terminator, bytes that open or continue multi-byte sequences, plain text:
    // put together at random they make terminators across chunk edges and next to malformed
    // sequences.
    const std::vector<std::vector<std::uint8_t>> pieces{
        bytes("V"),   bytes("VX"), bytes("VX2"), bytes("VX2O"), bytes("2Over"), bytes("Over"),
        bytes("ver"), bytes("r"),  bytes("a"),   {0xE2},        {0x82, 0xAC},   {0xF0, 0x9F},
        {0xC3},       {0xA9},      {0xFF},       {0xED, 0xA0},  bytes("\r\n")};
    // The fixed seed repeats the same rounds on each run, so a reported round number can be looked
    // at again.
    std::mt19937 rng(7);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    int early = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::vector<std::uint8_t>> chunks;
        // A round has 1 to 10 random chunks of 1 to 4 pieces. No piece is empty, so no chunk is
        // either; an empty one would look to the wait as if nothing had arrived.
        const int chunkCount = pick(1, 10);
        for (int i = 0; i < chunkCount; ++i) {
            std::vector<std::uint8_t> chunk;
            for (int k = pick(1, 4); k > 0; --k) {
                const auto& piece =
                    pieces[static_cast<std::size_t>(pick(0, static_cast<int>(pieces.size()) - 1))];
                chunk.insert(chunk.end(), piece.begin(), piece.end());
            }
            chunks.push_back(chunk);
        }
        // A real answer always ends with the terminator; it may also come earlier by chance.
        chunks.push_back(bytes("VX2Over"));
        const Collected expected = reference(chunks);
        const Collected got = collect(chunks);
        EXPECT_EQ(got.buffer, expected.buffer) << "round " << round;
        // Equal buffers are not enough: the wait must also stop at the same chunk and leave later
        // ones unread.
        EXPECT_EQ(got.chunksRead, expected.chunksRead) << "round " << round;
        // Adds one for a round whose end mark came up before the final chunk. Without enough of
        // these the comparison would hardly test early stops.
        early += expected.chunksRead < chunks.size();
    }
    EXPECT_GT(early, 20) << "the rounds should exercise early terminators";
}

TEST(AnswerWait, EdgeCases) {
    const struct {
        const char* name;
        std::vector<std::vector<std::uint8_t>> chunks;
        std::vector<std::uint8_t> buffer;
    } cases[] = {
        {"terminator alone", {bytes("VX2Over")}, {}},
        {"split after VX2", {bytes("abcVX2"), bytes("Over")}, bytes("abc")},
        {"split in every byte",
         {bytes("V"), bytes("X"), bytes("2"), bytes("O"), bytes("v"), bytes("e"), bytes("r")},
         {}},
        {"CR LF after it", {bytes("abVX2Over\r\n")}, bytes("abVX")},
        {"malformed byte before it", {{0xE2, 'V', 'X', '2', 'O', 'v', 'e', 'r'}}, {0xE2}},
        {"found in a later chunk's tail",
         {bytes("0123456789"), bytes("xxVX2Overyyy")},
         bytes("0123456789xxVX2")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(collect(c.chunks).buffer, c.buffer) << c.name;
        // The reference is held to the same fixed results, so the random test does not rest on an
        // unchecked model.
        EXPECT_EQ(reference(c.chunks).buffer, c.buffer) << c.name;
    }
}

TEST(AnswerWait, GivesUpAfterHundredPollsKeepingWhatArrived) {
    // Neither chunk holds an end mark, so the wait ends by its poll limit, and the buffer keeps
    // all bytes because nothing is cut off.
    const Collected got = collect({bytes("partial"), bytes(" answer")});
    EXPECT_EQ(got.buffer, bytes("partial answer"));
    // One poll before each of the two chunks, a second look for the count, then 100 empty ones.
    EXPECT_EQ(got.polls, 2 * 2 + 100);
}

} // namespace
} // namespace vexo::test
