// What the page state adds to the survey exports: the declination the user gave (kept between
// runs), the instrument the sections came from, and how many legs went vertical.
#include "rig.h"

#include "dmpfile.h"
#include "filewriter.h"
#include "notices.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vexo::test {
namespace {

// Reads in binary so that line ends are compared as written. A file that cannot be opened gives an
// empty string, so a check that some text is absent needs another beside it that some text is
// present.
std::string readText(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SurveyExportState, DeclinationAsTypedIsCheckedAndKeptForTheNextRun) {
    // The cases run in order on one Rig, so a rejected entry is expected to leave the value of the
    // case before it: "east" and "181" both keep -11.0. Empty or blank text removes the
    // declination, which is not the same as "0", a declination of 0.0 that is exported.
    const struct {
        QString typed;
        std::optional<double> declination; // what it is afterwards
        QString notice;
    } cases[] = {
        {"2.5", 2.5, "Survey exports use a declination of 2.5 degrees"},
        {" -11 ", -11.0, "Survey exports use a declination of -11.0 degrees"},
        {"east", -11.0,
         "Declination not changed: \u201Ceast\u201D is not a number of degrees from -180 to 180"},
        {"181", -11.0,
         "Declination not changed: \u201C181\u201D is not a number of degrees from -180 to 180"},
        {"", std::nullopt, "Survey exports give no declination"},
        {"0", 0.0, "Survey exports use a declination of 0.0 degrees"},
        {"  ", std::nullopt, "Survey exports give no declination"},
    };
    Rig rig;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new spy for each case, so that only the notice of this entry is compared.
        QSignalSpy spy(rig.state.get(), &MyHomePageState::notice);
        rig.state->onDeclinationEntered(c.typed);
        EXPECT_EQ(notices(spy), QStringList{c.notice});
        EXPECT_EQ(rig.state->surveyDeclination, c.declination);
        // The next run starts with it.
        EXPECT_EQ(Rig().state->surveyDeclination, c.declination);
    }
}

TEST(SurveyExportState, ExportsNameTheInstrumentTheDeclinationAndTheVerticalLegs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Rig rig;
    // The first shot falls 3 m on a length of 1 m.
    Shot& shot = rig.sim->memory().front().section.shots.front();
    shot.length = 1.0;
    shot.depthOut = shot.depthIn + 3.0;
    ASSERT_TRUE(rig.start());
    rig.state->onReadData();
    ASSERT_TRUE(rig.idle());
    ASSERT_FALSE(rig.state->deviceName.isEmpty());
    rig.state->onDeclinationEntered("-4.75");

    const auto exportSurvex = [&](const QString& name) {
        QSignalSpy spy(rig.state.get(), &MyHomePageState::notice);
        // The answer has to be queued before the export asks for a path. The name has no
        // extension; the export adds ".svx".
        rig.dialog->answers.push_back(QDir(dir.path()).filePath(name));
        EXPECT_FALSE(rig.run(rig.state->onExportSurvey(SurveyFormat::Survex)));
        // The notice is waited for separately, as it may come after the export call has finished.
        EXPECT_TRUE(processUntil([&] { return !spy.isEmpty(); }));
        return notices(spy);
    };
    EXPECT_EQ(exportSurvex("download"),
              QStringList{"Saved download.svx; 1 leg shorter than its depth change was written "
                          "vertical"});
    const std::string svx = readText(QDir(dir.path()).filePath("download.svx"));
    // With the simulator's usual name and serial number this is "Vexo Vexo-0042, serial
    // E6614C311B4A7D29", quotes included.
    const std::string instrument = "\"Vexo " + rig.state->deviceName.toStdString() + ", serial " +
                                   rig.state->usbSerialNumber().toStdString() + "\"";
    EXPECT_NE(svx.find("*instrument tape " + instrument + "\n"), std::string::npos) << svx;
    EXPECT_NE(svx.find("*declination -4.75 degrees\n"), std::string::npos) << svx;

    // The same sections from a saved dump: the instrument at hand did not measure them.
    const QString dmp = QDir(dir.path()).filePath("saved.dmp");
    writeFileReplacing(dmp.toStdString(), toDmpText(rig.state->transferBuffer));
    ASSERT_FALSE(rig.run(rig.state->openDumpFile(dmp)));
    exportSurvex("opened");
    const std::string opened = readText(QDir(dir.path()).filePath("opened.svx"));
    EXPECT_EQ(opened.find("*instrument"), std::string::npos) << opened;
    EXPECT_NE(opened.find("*declination -4.75 degrees\n"), std::string::npos);

    // The declination outlives this Rig, so it is removed here; otherwise a later test would start
    // with -4.75.
    rig.state->onDeclinationEntered("");
}

} // namespace
} // namespace vexo::test
