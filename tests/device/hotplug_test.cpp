#include "rig.h"

#include "dmpfile.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vexo::test {
namespace {

std::string readFile(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

SimInstrument::Options withOtherPorts(bool pluggedIn) {
    auto options = instantOptions();
    options.pluggedIn = pluggedIn;
    // Ports the watch must never open nor write to: a modem, a lookalike, a plain serial port.
    options.otherPorts = {{"/dev/ttyS0", std::nullopt, std::nullopt},
                          {"/dev/ttyACM5", "nano rp2040 connect", "X1"},
                          {"/dev/ttyUSB0", "FT232R USB UART", "A50285BI"}};
    return options;
}

bool connected(const Rig& rig) {
    return rig.state->isConnected && !rig.state->busy && !rig.state->deviceName.isEmpty();
}

// Plugged in after start-up, unplugged, plugged in again on another port: the application
// connects each time without a restart, and what it showed stays while the Vexo is away.
TEST(HotPlug, TheVexoConnectsWhenPluggedInAndKeepsWhatIsShownWhenItGoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Rig rig(withOtherPorts(false));
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(rig.state->isConnected);

    // Nothing there: the watch only lists the ports, a few times, and opens none.
    QElapsedTimer watched;
    watched.start();
    processUntil([] { return false; }, 3500);
    EXPECT_EQ(rig.sim->openCount(), 0);
    EXPECT_EQ(rig.sim->foreignOpenCount(), 0);
    EXPECT_GE(rig.sim->listCount(), 2);
    EXPECT_LE(rig.sim->listCount(), watched.elapsed() / 1000 + 2) << "a look every second or so";

    rig.sim->setPluggedIn(true);
    ASSERT_TRUE(processUntil([&] { return connected(rig); }));
    EXPECT_EQ(rig.state->portAddress, "/dev/ttyACM0");
    EXPECT_EQ(rig.state->deviceName, "Vexo-0042");
    EXPECT_TRUE(rig.sim->flowControlNone());

    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    const auto shown = rig.state->sectionList.sections.size();
    ASSERT_EQ(shown, rig.sim->memory().size());
    const std::vector<std::uint8_t> downloaded = rig.state->transferBuffer;

    // Connected and idle, the watch goes on listing, and neither opens the port nor sends.
    const int opens = rig.sim->openCount();
    const auto sent = rig.sim->bytesReceived().size();
    const int listings = rig.sim->listCount();
    processUntil([] { return false; }, 3500);
    EXPECT_GE(rig.sim->listCount(), listings + 2);
    EXPECT_EQ(rig.sim->openCount(), opens);
    EXPECT_EQ(rig.sim->bytesReceived().size(), sent);

    // Unplugged while idle: the next look of the watch loses the instrument, not the download.
    const QStringList console = rig.state->consoleLines;
    rig.sim->setPluggedIn(false);
    ASSERT_TRUE(processUntil([&] { return !rig.state->isConnected; }));
    EXPECT_EQ(rig.sim->openCount(), opens);
    EXPECT_EQ(rig.state->consoleLines, console) << "no command was tried";
    EXPECT_TRUE(rig.state->dataNotice.startsWith("The Vexo was disconnected"));
    EXPECT_EQ(rig.state->sectionList.sections.size(), shown);
    EXPECT_EQ(rig.state->transferBuffer, downloaded);
    rig.dialog->answers.push_back(dir.filePath("after unplug"));
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    EXPECT_EQ(readFile(dir.filePath("after unplug.dmp")), toDmpText(downloaded));

    // Back, then pulled just before a command, sooner than the watch looks: the command finds
    // the port gone and the window loses the instrument the same way.
    rig.sim->setPluggedIn(true);
    ASSERT_TRUE(processUntil([&] { return connected(rig); }));
    rig.sim->setPluggedIn(false);
    ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold()));
    EXPECT_FALSE(rig.state->isConnected);
    EXPECT_EQ(rig.lastLine(), "Error Opening Port");
    EXPECT_TRUE(rig.state->dataNotice.startsWith("The Vexo was disconnected"));
    EXPECT_EQ(rig.state->sectionList.sections.size(), shown);
    // The name query on connecting again answered since: the download is what is saved.
    rig.dialog->answers.push_back(dir.filePath("after replug"));
    ASSERT_FALSE(rig.run(rig.state->onSaveDMP()));
    EXPECT_EQ(readFile(dir.filePath("after replug.dmp")), toDmpText(downloaded));

    // Back on another port, as when the old device node is still held.
    const auto commands = rig.sim->commandsReceived().size();
    rig.sim->plugIn("/dev/ttyACM1");
    ASSERT_TRUE(processUntil([&] { return connected(rig); }));
    EXPECT_EQ(rig.state->portAddress, "/dev/ttyACM1");
    EXPECT_EQ(rig.state->usbSerialNumber(), "E6614C311B4A7D29");
    EXPECT_EQ(rig.state->sectionList.sections.size(), shown) << "what is shown stays";
    EXPECT_TRUE(rig.state->dataNotice.isEmpty());
    EXPECT_EQ(std::vector<std::string>(rig.sim->commandsReceived().begin() +
                                           static_cast<std::ptrdiff_t>(commands),
                                       rig.sim->commandsReceived().end()),
              std::vector<std::string>{"getname"});
    ASSERT_FALSE(rig.run(rig.state->getCurrentClickThreshold()));
    EXPECT_EQ(rig.lastLine(), "30\r\n");
    EXPECT_EQ(rig.sim->foreignOpenCount(), 0);
}

// The instrument's port held by another program: the watch tries it again, quietly, and
// connects once it is free.
TEST(HotPlug, APortHeldByAnotherProgramConnectsOnceFree) {
    Rig rig(withOtherPorts(true));
    rig.sim->faults().portBusy = true;
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(rig.state->isConnected);
    const QStringList console = rig.state->consoleLines;
    processUntil([] { return false; }, 3500);
    EXPECT_EQ(rig.state->consoleLines, console) << "retries add nothing to the console";
    rig.sim->faults().portBusy = false;
    ASSERT_TRUE(processUntil([&] { return connected(rig); }));
    EXPECT_EQ(rig.sim->commandsReceived(), std::vector<std::string>{"getname"});
    EXPECT_EQ(rig.sim->foreignOpenCount(), 0);
}

} // namespace
} // namespace vexo::test
