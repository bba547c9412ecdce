#include "comportdirectory.h"
#include "serialbackend.h"

#include <gtest/gtest.h>

namespace vexo {
namespace {

// Answers as SetupAPI gave them on a Windows 11 machine with the instrument, an FTDI adapter,
// a CH340 adapter without a serial number and the board's own port plugged in.
std::vector<ComPortRecord> recorded() {
    return {
        {"COM1", "ACPI\\PNP0501\\0", std::nullopt},
        {"COM5", "USB\\VID_2341&PID_005E\\5D5C4F1E50A84E53", std::string(kVexoUsbProduct)},
        {"COM7", "USB\\VID_0403&PID_6001\\A50285BI", "FT232R USB UART"},
        {"COM12", "USB\\VID_1A86&PID_7523\\5&2D6A1B4&0&2", "USB Serial"},
    };
}

using Looks = std::vector<std::vector<ComPortRecord>>;

// Recorded answers, one list per look; counts the looks.
class Recording final : public ComPortSource {
public:
    explicit Recording(Looks looks)
        : m_looks(std::move(looks)) {}
    std::vector<ComPortRecord> ports() override {
        const std::size_t at = std::min(looks, m_looks.size() - 1);
        ++looks;
        return m_looks[at];
    }
    std::size_t looks = 0;

private:
    Looks m_looks;
};

TEST(ComPortDirectory, SerialIsTheInstanceIdsLastPartUnlessWindowsMadeItUp) {
    const struct {
        const char* id;
        std::optional<std::string> serial;
    } cases[] = {
        {"USB\\VID_2341&PID_005E\\5D5C4F1E50A84E53", "5D5C4F1E50A84E53"},
        {"usb\\vid_0403&pid_6001\\A50285BI", "A50285BI"},
        {"USB\\VID_1A86&PID_7523\\5&2D6A1B4&0&2", std::nullopt},
        {"ACPI\\PNP0501\\0", std::nullopt},
        {"USB\\VID_2341&PID_005E\\", std::nullopt},
        {"USB\\VID_2341", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usbSerialFromInstanceId(c.id), c.serial) << c.id;
}

TEST(ComPortDirectory, ListsEveryPortWithItsProductAndSerial) {
    auto source = std::make_unique<Recording>(Looks{recorded()});
    ComPortDirectory directory(std::move(source), std::nullopt);
    EXPECT_EQ(directory.list(), (std::vector<std::string>{"COM1", "COM5", "COM7", "COM12"}));
    EXPECT_EQ(directory.usbProduct("COM5"), std::string(kVexoUsbProduct));
    EXPECT_EQ(directory.usbSerial("COM5"), "5D5C4F1E50A84E53");
    EXPECT_EQ(directory.usbProduct("COM7"), "FT232R USB UART");
    EXPECT_EQ(directory.usbProduct("COM1"), std::nullopt);
    EXPECT_EQ(directory.usbSerial("COM12"), std::nullopt);
    EXPECT_TRUE(directory.present("COM12"));
    EXPECT_FALSE(directory.present("COM2"));
}

// A port that came after the last list is found by looking again; one that went is gone.
TEST(ComPortDirectory, LooksAgainForAPortItDoesNotKnow) {
    std::vector<ComPortRecord> before = recorded();
    before.erase(before.begin() + 1);
    std::vector<ComPortRecord> after = recorded();
    after.pop_back();
    auto source = std::make_unique<Recording>(Looks{before, after});
    Recording& looks = *source;
    ComPortDirectory directory(std::move(source), std::nullopt);
    EXPECT_EQ(directory.list().size(), 3u);
    EXPECT_EQ(directory.usbProduct("COM7"), "FT232R USB UART");
    EXPECT_EQ(looks.looks, 1u); // known from the list
    EXPECT_EQ(directory.usbProduct("COM5"), std::string(kVexoUsbProduct));
    EXPECT_EQ(looks.looks, 2u);
    EXPECT_FALSE(directory.present("COM12"));
}

// VEXO_PORT names the port: it alone is offered, as the instrument's, whatever SetupAPI says
// (under Wine it says nothing).
TEST(ComPortDirectory, NamedPortIsTheOnlyOneAndTheInstruments) {
    for (const auto& answers : {recorded(), std::vector<ComPortRecord>{}}) {
        auto source = std::make_unique<Recording>(Looks{answers});
        Recording& looks = *source;
        ComPortDirectory directory(std::move(source), "COM7");
        EXPECT_EQ(directory.list(), std::vector<std::string>{"COM7"});
        EXPECT_EQ(directory.usbProduct("COM7"), std::string(kVexoUsbProduct));
        EXPECT_EQ(directory.usbSerial("COM7"), std::nullopt);
        EXPECT_TRUE(directory.present("COM7"));
        EXPECT_FALSE(directory.present("COM5"));
        EXPECT_EQ(directory.usbProduct("COM5"), std::nullopt);
        EXPECT_EQ(looks.looks, 0u);
    }
}

} // namespace
} // namespace vexo
