// The real LibSerialPortBackend, linked against the double of libserialport in this folder:
// the calls it makes, their arguments, and the raising rule, below the serial seam.

#include "fakelibserialport.h"
#include "libserialportbackend.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <libserialport.h>

namespace vexo::test {
namespace {

const std::string kPort = "/dev/ttyACM0";

std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

struct LibSerialPortTest : ::testing::Test {
    void SetUp() override {
        fakesp::reset();
        lib().ports = {{"/dev/ttyS0", std::nullopt, std::nullopt},
                       {kPort, "Nano RP2040 Connect", "E661"}};
    }
    void TearDown() override {
        state.reset();
        EXPECT_TRUE(lib().messagesNotFreed.empty()) << "every error message is freed";
        EXPECT_EQ(lib().portsNotFreed, 0);
        EXPECT_EQ(lib().configsNotFreed, 0);
    }
    static fakesp::Library& lib() { return fakesp::library(); }
    // A page state on the real backend; start-up answered with a name.
    void start(const std::string& name = "Vexo-0042\r\n") {
        lib().incoming.push_back(bytes(name + "VX2Over"));
        state = std::make_unique<MyHomePageState>(std::make_unique<LibSerialPortBackend>(),
                                                  std::make_unique<FixedClock>(kNow),
                                                  std::make_unique<ScriptedSaveDialog>());
        state->initState();
        ASSERT_TRUE(processUntil([&] { return !state->busy; }));
    }
    std::unique_ptr<MyHomePageState> state;
};

TEST_F(LibSerialPortTest, StartupAndAnExchangeMakeExactlyTheseCalls) {
    start();
    EXPECT_EQ(state->deviceName, "Vexo-0042");
    EXPECT_TRUE(state->isConnected);
    const std::vector<std::string> expected{
        "sp_list_ports",
        "sp_get_port_name(/dev/ttyS0)",
        "sp_get_port_name(/dev/ttyACM0)",
        "sp_free_port_list",
        "sp_get_port_by_name(/dev/ttyS0)",
        "sp_get_port_usb_product(/dev/ttyS0)",
        "sp_get_port_by_name(/dev/ttyACM0)",
        "sp_get_port_usb_product(/dev/ttyACM0)",
        "sp_get_port_by_name(/dev/ttyACM0)",
        // Looked up again: the same device, so the handle kept from the first look serves.
        "sp_get_port_usb_product(/dev/ttyACM0)",
        "sp_get_port_usb_product(/dev/ttyACM0)",
        "sp_get_port_usb_serial(/dev/ttyACM0)",
        "sp_get_port_usb_serial(/dev/ttyACM0)",
        "sp_free_port(/dev/ttyACM0)",
        // The serial number of the instrument connected, kept for the connection.
        "sp_get_port_usb_serial(/dev/ttyACM0)",
        "sp_open(/dev/ttyACM0, 3)",  // SP_MODE_READ_WRITE
        "sp_flush(/dev/ttyACM0, 3)", // SP_BUF_BOTH
        "sp_new_config",
        "sp_get_config(/dev/ttyACM0)",
        "sp_set_config_flowcontrol(0)", // SP_FLOWCONTROL_NONE
        "sp_set_config(/dev/ttyACM0)",
        "sp_free_config",
        "sp_close(/dev/ttyACM0)",
        // The name query.
        "sp_open(/dev/ttyACM0, 3)",
        "sp_flush(/dev/ttyACM0, 3)",
        "sp_blocking_write(/dev/ttyACM0, \"getname\n\", 1000)",
        "sp_input_waiting(/dev/ttyACM0)",
        "sp_input_waiting(/dev/ttyACM0)",
        "sp_blocking_read(/dev/ttyACM0, 18, 5000)",
        "sp_close(/dev/ttyACM0)",
    };
    // The flow control is the only setting: nothing sets baud rate or framing (the double has
    // no such functions, so the backend could not even link with a call to one).
    EXPECT_EQ(lib().calls, expected);
    EXPECT_EQ(lib().written, bytes("getname\n"));
    EXPECT_EQ(state->usbSerialNumber(), "E661");
}

TEST_F(LibSerialPortTest, RaisingRule) {
    LibSerialPortBackend backend;
    const auto port = backend.getPortByName(kPort);
    ASSERT_NE(port, 0u);
    std::vector<std::uint8_t> buffer(8);
    const auto config = backend.newConfig();
    const struct {
        const char* call;
        std::function<int()> invoke;
    } calls[] = {
        {"sp_blocking_write", [&] { return backend.blockingWrite(port, bytes("x\n"), 1000); }},
        {"sp_nonblocking_write", [&] { return backend.nonblockingWrite(port, bytes("x")); }},
        {"sp_get_config", [&] { return backend.getConfig(port, config); }},
        {"sp_set_config_flowcontrol", [&] { return backend.setConfigFlowcontrolNone(config); }},
        {"sp_set_config", [&] { return backend.setConfig(port, config); }},
    };
    for (const auto& c : calls) {
        // Code 0: the negative result comes back unchanged.
        lib().failures.push_back({c.call, {-2, 0, ""}});
        EXPECT_EQ(c.invoke(), -2) << c.call;
        // A code: raised with the library's message, which is freed.
        lib().failures.push_back({c.call, {-2, 5, "Input/output error"}});
        try {
            c.invoke();
            ADD_FAILURE() << c.call << " did not raise";
        } catch (const SerialError& e) {
            EXPECT_EQ(e.code, 5) << c.call;
            EXPECT_STREQ(e.what(), "Input/output error") << c.call;
        }
        EXPECT_TRUE(lib().messagesNotFreed.empty()) << c.call;
    }
    // The read too, as the port delivers it.
    lib().incoming = {fakesp::Failure{-2, 0, ""}, fakesp::Failure{-2, 6, "No such device"}};
    EXPECT_EQ(backend.blockingRead(port, buffer, 5000), -2);
    EXPECT_THROW(backend.blockingRead(port, buffer, 5000), SerialError);
    backend.freeConfig(config);

    // Allocation and lookups without a code give no handle; with one they raise.
    lib().failures.push_back({"sp_new_config", {-3, 0, ""}});
    EXPECT_EQ(backend.newConfig(), 0u);
    lib().failures.push_back({"sp_new_config", {-3, 12, "Cannot allocate memory"}});
    EXPECT_THROW(backend.newConfig(), SerialError);
    lib().failures.push_back({"sp_get_port_by_name", {-1, 0, ""}});
    EXPECT_EQ(backend.getPortByName(kPort), 0u);
    EXPECT_EQ(backend.getPortUsbProduct(0), std::nullopt);
    lib().failures.push_back({"sp_list_ports", {-2, 0, ""}});
    EXPECT_TRUE(backend.listPorts().empty());
    lib().failures.push_back({"sp_list_ports", {-2, 13, "Permission denied"}});
    EXPECT_THROW(backend.listPorts(), SerialError);
}

TEST_F(LibSerialPortTest, APortWhoseLookupFailsWithoutACodeIsSkipped) {
    lib().ports.insert(lib().ports.begin(), {"/dev/ttyACM9", "Nano RP2040 Connect", "TWIN"});
    lib().failures.push_back({"sp_get_port_by_name", {-1, 0, ""}});
    start();
    EXPECT_EQ(state->portAddress, QString::fromStdString(kPort));
    EXPECT_TRUE(state->isConnected);
    // The lookup that failed asked for no product string; the rest are the looks at ttyS0 and
    // ttyACM0, then the comparison when ttyACM0 is looked up again to connect.
    EXPECT_EQ(fakesp::callsTo("sp_get_port_usb_product"),
              (std::vector<std::string>{"sp_get_port_usb_product(/dev/ttyS0)",
                                        "sp_get_port_usb_product(/dev/ttyACM0)",
                                        "sp_get_port_usb_product(/dev/ttyACM0)",
                                        "sp_get_port_usb_product(/dev/ttyACM0)"}));
}

// The watch looks every port up again every second or so: one handle is kept per device, and a
// handle handed out stays valid when another device takes the name.
TEST_F(LibSerialPortTest, LookingAPortUpAgainKeepsOneHandlePerDevice) {
    LibSerialPortBackend backend;
    const SerialBackend::Port first = backend.getPortByName(kPort);
    ASSERT_NE(first, 0u);
    for (int look = 0; look < 5; ++look)
        EXPECT_EQ(backend.getPortByName(kPort), first);
    EXPECT_NE(backend.getPortByName("/dev/ttyS0"), first);
    EXPECT_EQ(lib().portsNotFreed, 2);

    // Another instrument on the same name: a handle of its own; the first still reads.
    lib().ports[1].serial = "F00D";
    const SerialBackend::Port other = backend.getPortByName(kPort);
    EXPECT_NE(other, first);
    EXPECT_EQ(backend.getPortUsbSerial(other), "F00D");
    EXPECT_EQ(backend.getPortUsbSerial(first), "E661");
    EXPECT_EQ(backend.getPortByName(kPort), other);
    EXPECT_EQ(lib().portsNotFreed, 3);
}

TEST_F(LibSerialPortTest, ConfigurationThatCannotBeAllocatedClosesThePort) {
    lib().failures.push_back({"sp_new_config", {-3, 12, "Cannot allocate memory"}});
    start();
    EXPECT_EQ(fakesp::callsTo("sp_close").size(), 1u);
    EXPECT_TRUE(fakesp::callsTo("sp_blocking_write").empty()) << "no name query";
    EXPECT_EQ(state->consoleLines.back(), "Error: Cannot allocate memory (error 12)");
}

TEST_F(LibSerialPortTest, HangUpAfterDataStoresNothing) {
    start();
    state->clickThreshold = 30;
    lib().incoming = {bytes("4"), fakesp::Failure{-2, 5, "Input/output error"}};
    ASSERT_FALSE(runTask(state->getCurrentClickThreshold()));
    EXPECT_EQ(state->clickThreshold, 30);
    EXPECT_EQ(state->consoleLines.back(),
              "Error in getclickthreshold: Input/output error (error 5)");
    EXPECT_EQ(lib().calls.back(), "sp_close(/dev/ttyACM0)");
    EXPECT_FALSE(state->busy);
}

TEST_F(LibSerialPortTest, ClockBytesGoOutInPiecesUntilAllFiveAreSent) {
    start();
    // One byte per write, as libserialport 0.1.1 does on Windows, and a "try again" between.
    lib().nonblockingAccepts = {1, 1, 1, 1, 1};
    lib().failures.push_back({"sp_nonblocking_write", {-2, EAGAIN, "Resource busy"}});
    const auto before = lib().written.size();
    ASSERT_FALSE(runTask(state->onSyncDateTime()));
    EXPECT_EQ(std::vector<std::uint8_t>(lib().written.begin() + static_cast<std::ptrdiff_t>(before),
                                        lib().written.end()),
              (std::vector<std::uint8_t>{'s', 'y', 'n', 'c', 'd', 'a', 't', 'e', 't', 'i', 'm', 'e',
                                         '\n', 24, 5, 20, 10, 45}));
    EXPECT_EQ(fakesp::callsTo("sp_nonblocking_write").size(), 6u);
    EXPECT_EQ(state->consoleLines.back(), "DateTime2024-05-20 10:45:07.123\n");
}

} // namespace
} // namespace vexo::test
