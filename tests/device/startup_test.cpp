#include "rig.h"

#include "libserialportbackend.h"

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

TEST(Startup, DefaultsBeforeStart) {
    Rig rig;
    const MyHomePageState& s = *rig.state;
    // The console starts with one entry, a null string, which compares equal to the "" that heads
    // the lists in later tests.
    EXPECT_EQ(s.consoleLines, QStringList{QString()});
    EXPECT_FALSE(s.isConnected);
    EXPECT_FALSE(s.vexoPort.has_value());
    EXPECT_EQ(s.clickThreshold, 30);
    EXPECT_EQ(s.bmClickDurationFactor, 100);
    EXPECT_EQ(s.safetySwitchOn, -1);
    EXPECT_EQ(s.pickerColor, 0xFF443A49u);
    EXPECT_EQ(s.packageInfo.version, "Unknown");
}

TEST(Startup, ConsoleShowsEmptyEntryEchoAndName) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    const MyHomePageState& s = *rig.state;
    // The console keeps the line end of the answer but not the VX2Over marker, while deviceName
    // holds the trimmed text.
    EXPECT_EQ(s.consoleLines, (QStringList{"", "getname", "Vexo-0042\r\n"}));
    EXPECT_EQ(s.deviceName, "Vexo-0042");
    EXPECT_EQ(s.portAddress, "/dev/ttyACM0");
    EXPECT_TRUE(s.isConnected);
    EXPECT_EQ(s.usbSerialNumber(), "E6614C311B4A7D29");
    EXPECT_TRUE(rig.sim->flowControlNone());
    // Connected does not mean open: isConnected stays true after the name query although the port
    // has been closed again.
    EXPECT_FALSE(rig.sim->isOpen());
    EXPECT_EQ(rig.sim->commandsReceived(), std::vector<std::string>{"getname"});
    // The version comes from the build.
    EXPECT_EQ(s.packageInfo.version, QStringLiteral(VEXO_TEST_VERSION));
}

TEST(Startup, NameQueryIsUnderWayWhenStartupReturns) {
    auto options = instantOptions();
    // The 30 ms latency keeps the answer away long enough to observe the state between the return
    // of initState and the arrival of the name.
    options.timing.latency = std::chrono::milliseconds(30);
    Rig rig(options);
    rig.state->initState();
    EXPECT_TRUE(rig.state->busy);
    EXPECT_TRUE(rig.state->isConnected);
    EXPECT_EQ(rig.state->deviceName, "");
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.state->deviceName, "Vexo-0042");
}

// White space is removed at both ends only, so "Cave Team 7" keeps its inner spaces. An empty
// answer still completes start-up and gives an empty name.
TEST(Startup, NameAnswers) {
    const struct {
        std::string answer;
        QString name;
    } cases[] = {
        {"Cave Team 7\r\n", "Cave Team 7"},
        {"", ""},
        {"\t Vexo \xC2\xA0", "Vexo"}, // no-break space is white space too
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.sim->setAnswer("getname", c.answer);
        ASSERT_TRUE(rig.start());
        EXPECT_EQ(rig.state->deviceName, c.name) << c.answer;
    }
}

TEST(Startup, PortChoice) {
    const SimPortEntry serial{"/dev/ttyS0", std::nullopt, std::nullopt};
    // Differs from the instrument's product name only in case, which is enough for the port to be
    // passed over.
    const SimPortEntry lowerCase{"/dev/ttyACM7", "nano rp2040 connect", "X1"};
    const SimPortEntry twin{"/dev/ttyACM3", "Nano RP2040 Connect", "TWIN"};
    const struct {
        std::vector<SimPortEntry> others;
        bool pluggedIn;
        QString expected;
    } cases[] = {
        {{}, false, ""},                  // no ports at all
        {{serial, lowerCase}, false, ""}, // only ports that are not the instrument
        {{serial, lowerCase}, true, "/dev/ttyACM0"},
        {{twin}, true, "/dev/ttyACM3"}, // two instruments: the first listed wins
    };
    for (const auto& c : cases) {
        auto options = instantOptions();
        options.otherPorts = c.others;
        options.pluggedIn = c.pluggedIn;
        Rig rig(options);
        // The address is looked up without starting the state, so no port is opened here. In the
        // last case the twin is listed ahead of the simulator's own port and is therefore chosen.
        EXPECT_EQ(rig.state->getVexoAddress(), c.expected);
    }
}

TEST(Startup, WithoutInstrumentNothingElseIsTried) {
    auto options = instantOptions();
    options.pluggedIn = false;
    Rig rig(options);
    // Start-up still completes when nothing is found, and it leaves no error line in the console.
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.state->portAddress, "");
    EXPECT_FALSE(rig.state->vexoPort.has_value());
    EXPECT_FALSE(rig.state->isConnected);
    EXPECT_EQ(rig.sim->openCount(), 0);
    EXPECT_EQ(rig.state->consoleLines, QStringList{QString()});
    EXPECT_EQ(rig.state->usbSerialNumber(), "");
}

TEST(Startup, PortHeldByAnotherProgram) {
    Rig rig;
    rig.sim->faults().portBusy = true;
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(rig.state->isConnected);
    EXPECT_EQ(rig.state->portAddress, "/dev/ttyACM0");
    // Nothing more is tried on the port that did not open, and the window says why.
    EXPECT_EQ(rig.state->connectionProblem,
              "Vexo found on /dev/ttyACM0 but it cannot be opened: device or resource busy");
    EXPECT_EQ(rig.state->consoleLines, QStringList{QString()});
    EXPECT_TRUE(rig.sim->commandsReceived().empty());
    EXPECT_FALSE(rig.state->busy);
    EXPECT_FALSE(rig.state->scrollToEnd);
}

TEST(Startup, ConfigurationFailureClosesThePortAndSkipsTheNameQuery) {
    Rig rig;
    rig.sim->faults().configError = true;
    ASSERT_TRUE(rig.start());
    // Opening succeeded, which is what isConnected records; the failure came afterwards. The port
    // must still be closed on this path, and the console shows the error without an echoed
    // "getname".
    EXPECT_TRUE(rig.state->isConnected);
    EXPECT_FALSE(rig.sim->isOpen());
    EXPECT_TRUE(rig.sim->commandsReceived().empty());
    EXPECT_EQ(rig.state->consoleLines, (QStringList{"", "Error: Input/output error (error 5)"}));
}

TEST(Startup, AutoScrollListenerJumpsOnceToTheEnd) {
    Rig rig;
    rig.state->initState();
    ASSERT_TRUE(rig.idle());
    ScrollController& scroll = rig.state->cliScrollController;
    int offset = 10;
    std::vector<int> jumps;
    // Offset change without a console attached: nothing happens.
    rig.state->scrollToEnd = true;
    // The request to scroll is not used up while there is no console to move, so it is still there
    // when one is attached.
    scroll.notifyOffsetChanged();
    EXPECT_TRUE(rig.state->scrollToEnd);

    // The three callbacks give the current offset, give the largest offset, and perform a jump.
    // The jump reports its own movement, so the listener is entered a second time before its first
    // call has returned; the single 500 in jumps shows that this nested call does not jump again.
    scroll.attach({[&] { return offset; }, [] { return 500; },
                   [&](int to) {
                       jumps.push_back(to);
                       offset = to;
                       scroll.notifyOffsetChanged(); // a jump reports its own change
                   }});
    scroll.notifyOffsetChanged();
    EXPECT_EQ(jumps, std::vector<int>{500});
    EXPECT_FALSE(rig.state->scrollToEnd);
    scroll.notifyOffsetChanged(); // later movements scroll normally
    EXPECT_EQ(jumps.size(), 1u);
}

// Runs the same start-up against the ports of the machine itself, so it holds only where no
// instrument is plugged in. The outcome must match that of the simulator when it is unplugged.
TEST(RealBackend, NoInstrumentOnThisMachine) {
    MyHomePageState state(std::make_unique<LibSerialPortBackend>(), std::make_unique<SystemClock>(),
                          std::make_unique<ScriptedSaveDialog>());
    state.initState();
    ASSERT_TRUE(processUntil([&] { return !state.busy; }));
    EXPECT_EQ(state.portAddress, "");
    EXPECT_FALSE(state.isConnected);
    EXPECT_FALSE(state.vexoPort.has_value());
    EXPECT_EQ(state.usbSerialNumber(), "");
    EXPECT_EQ(state.consoleLines, QStringList{QString()});
}

TEST(RealBackend, ListsPortsWithoutFailing) {
    LibSerialPortBackend backend;
    // Passes with no ports at all. Otherwise, looking up a listed name must not raise, and none
    // may carry the instrument's product name.
    for (const std::string& name : backend.listPorts()) {
        const auto port = backend.getPortByName(name);
        EXPECT_NE(backend.getPortUsbProduct(port),
                  std::optional<std::string>("Nano RP2040 Connect"));
    }
}

TEST(RealBackend, LookupOfAMissingPortRaises) {
    LibSerialPortBackend backend;
    try {
        backend.getPortByName("/dev/vexo-no-such-port");
        // FAIL leaves the test by returning, not by throwing, so the handler below does not
        // swallow it.
        FAIL() << "a missing port has no handle";
    } catch (const SerialError& e) {
        EXPECT_NE(e.code, 0);
        EXPECT_STRNE(e.what(), "");
    }
}

} // namespace
} // namespace vexo::test
