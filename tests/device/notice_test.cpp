// The outcomes the page state reports for the window to show where the user acted.
#include "rig.h"

#include "notices.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vexo::test {
namespace {

// Exports need sections to export.
void download(Rig& rig) {
    // Called from within a case, after the spy is attached. The notices expected there name only
    // the export, so a download that works must not raise a notice of its own.
    rig.state->onReadData();
    EXPECT_TRUE(rig.idle());
}

// The cases share one folder and depend on their order: "save" creates cave.dmp, and the two
// failing cases later use that file as if it were a folder. Each case has its own Rig, so faults
// and console lines do not carry over.
TEST(Notice, SavesExportsAndFailuresAreReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* what;
        std::function<QCoro::Task<>(Rig&)> act;
        // The notices expected; "" stands for the console's last line.
        QStringList expected;
    } cases[] = {
        {"save",
         [&](Rig& rig) {
             // No download is needed here, unlike for an export: a save takes the bytes the buffer
             // holds, with or without sections. The notice gives the final name, with the
             // extension added to "cave".
             rig.dialog->answers.push_back(QDir(dir.path()).filePath("cave"));
             return rig.state->onSaveDMP();
         },
         {"Saved cave.dmp"}},
        {"export",
         [&](Rig& rig) {
             download(rig);
             rig.dialog->answers.push_back(QDir(dir.path()).filePath("cave.xlsx"));
             return rig.state->onExportXLS();
         },
         {"Exported 4 sections to cave.xlsx"}},
        {"failed save",
         [&](Rig& rig) {
             // cave.dmp is a regular file by now, so nothing can be created below it and the write
             // fails.
             rig.dialog->answers.push_back(QDir(dir.path()).filePath("cave.dmp/inside"));
             return rig.state->onSaveDMP();
         },
         {""}},
        {"failed export",
         [&](Rig& rig) {
             download(rig);
             rig.dialog->answers.push_back(QDir(dir.path()).filePath("cave.dmp/inside.xlsx"));
             return rig.state->onExportXLS();
         },
         {""}},
        {"file fetched with readfile",
         [&](Rig& rig) {
             rig.sim->addFile("log.txt", {'o', 'k'});
             // The notice names the file chosen in the dialog, log.raw, not the log.txt asked of
             // the instrument.
             rig.dialog->answers.push_back(QDir(dir.path()).filePath("log.raw"));
             return rig.state->executeCLIAsync("readfile log.txt");
         },
         {"Saved log.raw"}},
        {"no answer",
         [](Rig& rig) {
             // Set only after the start-up has finished, so the name query was answered and the
             // fault hits this command alone.
             rig.sim->faults().noAnswer = true;
             return rig.state->executeCLIAsync("getclickthreshold");
         },
         {"No answer to getclickthreshold"}},
        {"incomplete write",
         [](Rig& rig) {
             rig.sim->faults().shortWrite = true;
             return rig.state->executeCLIAsync("getclickthreshold");
         },
         {"Error getclickthreshold", "No answer to getclickthreshold"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        ASSERT_TRUE(rig.start());
        QSignalSpy spy(rig.state.get(), &MyHomePageState::notice);
        ASSERT_FALSE(rig.run(c.act(rig)));
        QStringList expected = c.expected;
        // The pattern matches only an empty entry, so texts written out in the table stay as they
        // are. The last line is read after the action has run, because that is when the failure is
        // in the console.
        expected.replaceInStrings(QRegularExpression("^$"), rig.lastLine());
        EXPECT_EQ(notices(spy), expected);
    }
}

TEST(Notice, ASettingThatCannotBeReadIsReported) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.sim->setAnswer("getclickthreshold", "fast");
    QSignalSpy spy(rig.state.get(), &MyHomePageState::notice);
    rig.state->launch(rig.state->getCurrentClickThreshold());
    ASSERT_TRUE(rig.idle());
    // The notice is awaited separately, as the state coming to rest does not by itself show that
    // it was sent.
    ASSERT_TRUE(processUntil([&] { return !spy.isEmpty(); }));
    EXPECT_EQ(notices(spy), QStringList{rig.lastLine()});
    EXPECT_TRUE(rig.lastLine().startsWith("Error: "));
    // The text "fast" must not end up as a number such as 0 in the setting.
    EXPECT_EQ(rig.state->clickThreshold, 30);
}

TEST(Notice, AWifiEntryWithWhiteSpaceIsRefusedUnsent) {
    // White space inside the name, inside the password, at the start and at the end. The last case
    // is a no-break space, so a check for the plain space and tab alone would not do.
    const struct {
        QString name, password;
    } cases[] = {{"Sump Three", "pw"},
                 {"Sump", "two words"},
                 {" Sump", "pw"},
                 {"Sump", "pw\t"},
                 {"Sump\u00a0Three", "pw"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + "/" + c.password.toStdString());
        Rig rig;
        ASSERT_TRUE(rig.start());
        const QStringList networks = rig.state->wifiList;
        const std::size_t sent = rig.sim->bytesReceived().size();
        QSignalSpy spy(rig.state.get(), &MyHomePageState::notice);
        ASSERT_FALSE(rig.run(rig.state->addToWifiList(c.name, c.password)));
        // An equal byte count shows that not even part of a command went out before the entry was
        // refused.
        EXPECT_EQ(rig.sim->bytesReceived().size(), sent);
        const QString why = "Not sent, a WIFI name or password cannot contain spaces";
        EXPECT_EQ(MyHomePageState::wifiEntryProblem(c.name, c.password), why);
        EXPECT_EQ(rig.lastLine(), why);
        EXPECT_EQ(notices(spy), QStringList{why});
        EXPECT_EQ(rig.state->wifiList, networks);
        EXPECT_FALSE(rig.state->busy);
    }
    // Letters outside ASCII pass, and so do empty entries: the check looks for white space and
    // nothing else. An empty result means there is no problem.
    EXPECT_EQ(MyHomePageState::wifiEntryProblem("Sump3", "p\u00e4ss"), QString());
    EXPECT_EQ(MyHomePageState::wifiEntryProblem("", ""), QString());
}

} // namespace
} // namespace vexo::test
