#include "rig.h"

#include "text.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vexo::test {
namespace {

using Op = QCoro::Task<> (MyHomePageState::*)(qint64);

struct SettingsTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(rig.start()); }
    // `from` is the command count noted before an operation; start-up has already sent commands of
    // its own. The copy holds the exact sequence since then, so an extra or repeated command fails
    // a comparison too.
    std::vector<std::string> commandsSince(std::size_t from) const {
        const auto& all = rig.sim->commandsReceived();
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }
    Rig rig;
};

TEST_F(SettingsTest, WritesSendTheCommandAndReadBack) {
    // `readBack` is kept apart from `value` because the instrument stores a byte: setZCompass
    // sends "-1" but reads 255 back.
    const struct {
        Op write;
        qint64 value;
        std::string writeCommand;
        std::string readCommand;
        qint64 MyHomePageState::*field;
        qint64 readBack;
    } cases[] = {
        {&MyHomePageState::setTimeFormat, 1, "eepromwrite 35 1", "eepromread 35",
         &MyHomePageState::timeFormat, 1},
        {&MyHomePageState::setDateFormat, 1, "eepromwrite 36 1", "eepromread 36",
         &MyHomePageState::dateFormat, 1},
        {&MyHomePageState::setStabilizationFactor, 20, "setstabilizationfactor 20",
         "getstabilizationfactor", &MyHomePageState::stabilizationFactor, 20},
        {&MyHomePageState::setClickThreshold, 25, "setclickthreshold 25", "getclickthreshold",
         &MyHomePageState::clickThreshold, 25},
        {&MyHomePageState::setBMDurationFactor, 150, "setBMclickfactor 150", "getBMclickfactor",
         &MyHomePageState::bmClickDurationFactor, 150},
        {&MyHomePageState::setCurrentsafetySwitchON, 0, "eepromwrite 57 0", "eepromread 57",
         &MyHomePageState::safetySwitchOn, 0},
        {&MyHomePageState::setCurrentDoubleTap, 1, "eepromwrite 56 1", "eepromread 56",
         &MyHomePageState::doubleTap, 1},
        // The compass orientation -1 is stored as the byte 255.
        {&MyHomePageState::setXCompass, 255, "eepromwrite 32 255", "eepromread 32",
         &MyHomePageState::xCompass, 255},
        {&MyHomePageState::setYCompass, 255, "eepromwrite 33 255", "eepromread 33",
         &MyHomePageState::yCompass, 255},
        {&MyHomePageState::setZCompass, -1, "eepromwrite 34 -1", "eepromread 34",
         &MyHomePageState::zCompass, 255},
        {&MyHomePageState::setCalMode, 0, "eepromwrite 37 0", "eepromread 37",
         &MyHomePageState::calMode, 0},
    };
    for (const auto& c : cases) {
        const std::size_t from = rig.sim->commandsReceived().size();
        ASSERT_FALSE(rig.run((rig.state.get()->*c.write)(c.value)));
        // A setter's task can end before its read-back does; without this wait the second command
        // and the field could still be missing.
        ASSERT_TRUE(rig.idle());
        EXPECT_EQ(commandsSince(from), (std::vector<std::string>{c.writeCommand, c.readCommand}));
        EXPECT_EQ(rig.state.get()->*c.field, c.readBack) << c.writeCommand;
        EXPECT_FALSE(rig.sim->isOpen());
    }
}

TEST_F(SettingsTest, ReadsParseTheAnswer) {
    // Blank space around the number, a sign and a 0x prefix are accepted: "0x32" is 3 * 16 + 2 =
    // 50. "12abc" is refused as a whole and not read as 12.
    const struct {
        std::string answer;
        std::optional<qint64> value; // nothing: a format error, the field keeps its value
    } cases[] = {
        {"25\r\n", 25},          {"+40", 40},
        {" 0x32 ", 50},          {"-7", -7},
        {"", std::nullopt},      {"ERROR: unknown command", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const auto& c : cases) {
        rig.state->clickThreshold = 30;
        rig.sim->setAnswer("getclickthreshold", c.answer);
        const auto error = rig.run(rig.state->getCurrentClickThreshold());
        if (c.value) {
            EXPECT_FALSE(error) << c.answer;
            EXPECT_EQ(rig.state->clickThreshold, *c.value);
        } else {
            // Fatal, because rethrowing a null exception_ptr is undefined.
            ASSERT_TRUE(error) << c.answer;
            EXPECT_THROW(std::rethrow_exception(error), FormatError);
            EXPECT_EQ(rig.state->clickThreshold, 30);
        }
        EXPECT_FALSE(rig.state->busy);
    }
}

TEST_F(SettingsTest, OnlyStabilizationWaitsForItsReadBack) {
    // The delay keeps the read-back's answer from arriving before the checks that follow the
    // write; with instant timing they could miss that moment.
    rig.sim->setTiming({.latency = std::chrono::milliseconds(20)});
    ASSERT_FALSE(rig.run(rig.state->setClickThreshold(25)));
    EXPECT_EQ(rig.state->clickThreshold, 30) << "the read-back is still under way";
    EXPECT_TRUE(rig.state->busy);
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.state->clickThreshold, 25);

    // No idle() here: this setter's task ends only after its own read-back, so the field and busy
    // are settled when run returns.
    ASSERT_FALSE(rig.run(rig.state->setStabilizationFactor(5)));
    EXPECT_EQ(rig.state->stabilizationFactor, 5);
    EXPECT_FALSE(rig.state->busy);
}

TEST_F(SettingsTest, FailedReadBackKeepsTheOldValue) {
    // Only the read is given a bad answer; eepromwrite still goes through, so the instrument holds
    // 1 while the page keeps -1. The read-back's error ends as a console line and not as an
    // exception from the setter.
    rig.sim->setAnswer("eepromread", "ERROR");
    ASSERT_FALSE(rig.run(rig.state->setCurrentDoubleTap(1)));
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.state->doubleTap, -1);
    EXPECT_EQ(rig.sim->settings().eeprom[56], 1);
    EXPECT_TRUE(rig.lastLine().startsWith("Error: ")) << rig.lastLine().toStdString();
}

TEST_F(SettingsTest, ColourSchemeIsReadInOrderAndMadeOpaque) {
    auto& colours = rig.sim->settings().colours;
    colours["readinga"] = 0x123456;
    colours["readingb"] = 0x000001;
    colours["standby"] = 0xFFFFFF;
    colours["ready"] = 0;
    colours["stabilize"] = 255;
    const std::size_t from = rig.sim->commandsReceived().size();
    ASSERT_FALSE(rig.run(rig.state->getCurrentColorScheme()));
    EXPECT_EQ(commandsSince(from), (std::vector<std::string>{
                                       "getcolor readinga", "getcolor readingb", "getcolor standby",
                                       "getcolor ready", "getcolor stabilize"}));
    EXPECT_EQ(rig.state->colorReadingA, 0xFF123456u);
    EXPECT_EQ(rig.state->colorReadingB, 0xFF000001u);
    EXPECT_EQ(rig.state->colorStandBy, 0xFFFFFFFFu);
    EXPECT_EQ(rig.state->colorReady, 0xFF000000u);
    EXPECT_EQ(rig.state->colorStabilize, 0xFF0000FFu);
}

TEST_F(SettingsTest, ColourArithmeticWrapsAround) {
    // The opaque alpha is added modulo 2^32 and not ORed in: 4278190335 is 0xFF0000FF, plus
    // 0xFF000000 gives 0x1FE0000FF, whose low 32 bits are 0xFE0000FF. For -1 the sum is
    // 0xFEFFFFFF.
    const struct {
        std::string answer;
        Colour colour;
    } cases[] = {
        {"255", 0xFF0000FF},
        {"4278190335", 0xFE0000FF}, // an answer that already carries alpha
        {"-1", 0xFEFFFFFF},
    };
    for (const auto& c : cases) {
        rig.sim->setAnswer("getcolor", c.answer);
        ASSERT_FALSE(rig.run(rig.state->getCurrentColorScheme()));
        EXPECT_EQ(rig.state->colorReadingA, c.colour) << c.answer;
        EXPECT_EQ(rig.state->colorStabilize, c.colour) << c.answer;
    }
}

TEST_F(SettingsTest, ColourErrorKeepsThisAndLaterSteps) {
    // 7 and 8 are marks without an opaque top byte. The empty answer fails at the first step,
    // readinga, and the exception ends the sequence before standby and ready are touched.
    rig.state->colorStandBy = 7;
    rig.state->colorReady = 8;
    rig.sim->setAnswer("getcolor", "");
    EXPECT_TRUE(rig.run(rig.state->getCurrentColorScheme()));
    EXPECT_EQ(rig.state->colorStandBy, 7u);
    EXPECT_EQ(rig.state->colorReady, 8u);
}

TEST_F(SettingsTest, ColourWriteShowsThePickedColourOnceTheInstrumentTookIt) {
    const struct {
        QCoro::Task<> (MyHomePageState::*write)();
        std::string step;
        Colour MyHomePageState::*field;
    } cases[] = {
        {&MyHomePageState::setCurrentColorSchemeReadingA, "readinga",
         &MyHomePageState::colorReadingA},
        {&MyHomePageState::setCurrentColorSchemeReadingB, "readingb",
         &MyHomePageState::colorReadingB},
        {&MyHomePageState::setCurrentColorSchemeStandBy, "standby", &MyHomePageState::colorStandBy},
        {&MyHomePageState::setCurrentColorSchemeReady, "ready", &MyHomePageState::colorReady},
        {&MyHomePageState::setCurrentColorSchemeStabilize, "stabilize",
         &MyHomePageState::colorStabilize},
    };
    for (const auto& c : cases) {
        // The default picker colour 0xFF443A49 goes out as the decimal of all 32 bits.
        ASSERT_FALSE(rig.run((rig.state.get()->*c.write)()));
        EXPECT_EQ(rig.sim->commandsReceived().back(), "setcolor " + c.step + " 4282661449");
        EXPECT_EQ(rig.state.get()->*c.field, 0xFF443A49u);
        EXPECT_EQ(rig.sim->settings().colours[c.step], 0x443A49u);
    }
    // A colour the instrument could not be told is not shown.
    rig.state->changeColor(0x80FF0000);
    EXPECT_EQ(rig.state->pickerColor, 0x80FF0000u);
    rig.sim->faults().portBusy = true;
    ASSERT_FALSE(rig.run(rig.state->setCurrentColorSchemeReady()));
    EXPECT_EQ(rig.state->colorReady, 0xFF443A49u);
    EXPECT_EQ(rig.lastLine(), "Error Opening Port");
}

TEST_F(SettingsTest, ResetColourSchemeReadsTheDefaultsBack) {
    // Moves one colour off its default, so the reset has something to undo.
    ASSERT_FALSE(rig.run(rig.state->setCurrentColorSchemeReadingA()));
    const std::size_t from = rig.sim->commandsReceived().size();
    ASSERT_FALSE(rig.run(rig.state->resetColorScheme()));
    EXPECT_EQ(commandsSince(from).front(), "defaultcolorscheme");
    EXPECT_EQ(commandsSince(from).size(), 6u);
    const auto& defaults = rig.sim->settings().colours;
    EXPECT_EQ(rig.state->colorReadingA, 0xFF000000u | defaults.at("readinga"));
    EXPECT_EQ(rig.state->colorReadingB, 0xFF000000u | defaults.at("readingb"));
    EXPECT_EQ(rig.state->colorStandBy, 0xFF000000u | defaults.at("standby"));
    EXPECT_EQ(rig.state->colorReady, 0xFF000000u | defaults.at("ready"));
    EXPECT_EQ(rig.state->colorStabilize, 0xFF000000u | defaults.at("stabilize"));
    EXPECT_NE(rig.state->colorReadingA, 0xFF443A49u);
}

TEST_F(SettingsTest, WifiListSplitsAtCrLf) {
    // Only the pair \r\n separates entries: a lone \n stays inside a name, as do leading and
    // trailing spaces. Empty entries are dropped, and the last one needs no ending.
    const struct {
        std::string answer;
        QStringList list;
    } cases[] = {
        {"CaveBase\r\nDive Centre\r\n", {"CaveBase", "Dive Centre"}},
        {"\r\n\r\nA\r\n\r\nB", {"A", "B"}},
        {"A\nB\n", {"A\nB\n"}},
        {" spaced \r\n", {" spaced "}},
        {"", {}},
    };
    for (const auto& c : cases) {
        rig.sim->setAnswer("listwifinet", c.answer);
        ASSERT_FALSE(rig.run(rig.state->getCurrentWifiList()));
        EXPECT_EQ(rig.state->wifiList, c.list) << c.answer;
    }
    // The last case left the list empty, so {} shows that the valid "A" before the bad byte was
    // not taken. A, \r and \n are bytes 0 to 2, which puts 0xFF at offset 3.
    rig.sim->setAnswer("listwifinet", std::string("A\r\n\xFF"));
    EXPECT_FALSE(rig.run(rig.state->getCurrentWifiList()));
    EXPECT_EQ(rig.state->wifiList, QStringList{}) << "a bad answer leaves the list unchanged";
    EXPECT_EQ(rig.lastLine(), "Error in listwifinet: the answer is not UTF-8 text (invalid byte "
                              "at offset 3)");
}

TEST_F(SettingsTest, AddAndRemoveNetworks) {
    // The simulator starts with CaveBase and Dive Centre. Both operations read the list back
    // before their task ends, so no idle() is needed.
    ASSERT_FALSE(rig.run(rig.state->addToWifiList("Sump", "deep3r")));
    EXPECT_EQ(rig.state->wifiList, (QStringList{"CaveBase", "Dive Centre", "Sump"}));
    ASSERT_FALSE(rig.run(rig.state->removeFromWifiList("CaveBase")));
    EXPECT_EQ(rig.state->wifiList, (QStringList{"Dive Centre", "Sump"}));
    EXPECT_EQ(rig.sim->commandsReceived().back(), "listwifinet");
}

// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry state.
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_log.append(message);
}

TEST_F(SettingsTest, WifiPasswordOnlyReachesTheInstrument) {
    const QString password = QStringLiteral("Sec-r3t_pw");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QLoggingCategory::setFilterRules(QStringLiteral("vexo.*=true"));
    g_log.clear();
    // From here to the restoring calls there is no ASSERT: an early return would leave the handler
    // and the filter rules in place for later tests. The results are kept and checked afterwards.
    const auto previous = qInstallMessageHandler(captureLog);
    const auto error = rig.run(rig.state->addToWifiList("Sump", password));
    rig.sim->faults().writeError = true; // a failing exchange must not leak it either
    const auto failed = rig.run(rig.state->addToWifiList("Sump", password));
    rig.sim->faults().writeError = false;
    rig.dialog->answers.push_back(dir.filePath("after"));
    const auto saved = rig.run(rig.state->onSaveDMP());
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_FALSE(error);
    ASSERT_FALSE(failed);
    ASSERT_FALSE(saved);

    // Shows that the password did go out, without which the searches below would pass for the
    // wrong reason.
    const std::string sent(rig.sim->bytesReceived().begin(), rig.sim->bytesReceived().end());
    EXPECT_NE(sent.find("addwifinet Sump " + password.toStdString() + "\n"), std::string::npos);
    EXPECT_FALSE(g_log.isEmpty()) << "the exchanges are logged";
    for (const QString& line : g_log)
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
    EXPECT_TRUE(rig.state->consoleLines.contains("addwifinet Sump"));
    EXPECT_TRUE(
        rig.state->consoleLines.contains("Error in addwifinet Sump: Input/output error (error 5)"));
    for (const QString& line : rig.state->consoleLines)
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
    std::ifstream file(dir.filePath("after.dmp").toStdString(), std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(file), {}};
    EXPECT_FALSE(content.empty());
    // The .dmp text writes bytes as decimal numbers, so the password would not be readable in the
    // file; the bytes in the buffer are searched instead.
    const std::string buffer(rig.state->transferBuffer.begin(), rig.state->transferBuffer.end());
    EXPECT_EQ(buffer.find(password.toStdString()), std::string::npos);
}

} // namespace
} // namespace vexo::test
