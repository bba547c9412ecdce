#include "rig.h"

#include "clipage.h"
#include "consoletext.h"
#include "datapage.h"
#include "dmpfile.h"
#include "myhomepage.h"
#include "portlock.h"
#include "sectionlistmodel.h"
#include "sectionlistview.h"
#include "settingspage.h"
#include "surveymemory.h"
#include "titlebar.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <zip.h>

#include <string_view>

namespace vexo::test {
namespace {

// Sends a real mouse event to the middle of the button, so the button's own event handling is part
// of what is tested.
void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Answers the next save dialog as a user would: types the path and presses Enter.
bool answerSaveDialog(const QString& path, QString* title = nullptr) {
    QFileDialog* dialog = nullptr;
    // The dialog opens some time after the click that asked for it, so the event loop runs while
    // the top-level windows are searched again and again for a visible file dialog.
    const bool shown = processUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    });
    if (!shown)
        return false;
    if (title)
        *title = dialog->windowTitle();
    // This is the object name of the input field in Qt's own file dialog. A dialog drawn by the
    // platform has no such child, and the function then returns false.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name)
        return false;
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
    return processUntil([&] { return !dialog->isVisible(); });
}

// The .dmp text of some bytes: each as a signed 8-bit value and ";".
QByteArray dmpText(const std::vector<std::uint8_t>& bytes) {
    // For example, the bytes 1 and 200 become "1;-56;". The text is built here independently of
    // toDmpText, so the comparison does not rely on the code under test.
    QByteArray text;
    for (std::uint8_t b : bytes)
        text += QByteArray::number(static_cast<int>(static_cast<std::int8_t>(b))) + ';';
    return text;
}

// Returns the unpacked content of one entry, or an empty array if the archive or the entry cannot
// be found.
QByteArray zipEntry(const QString& archive, const char* entry) {
    int error = 0;
    zip_t* zip = zip_open(archive.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray content;
    zip_stat_t stat;
    if (zip_stat(zip, entry, 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(zip, entry, 0)) {
            // The buffer gets the unpacked size from zip_stat first, because zip_fread writes
            // straight into it.
            content.resize(static_cast<qsizetype>(stat.size));
            zip_fread(file, content.data(), stat.size);
            zip_fclose(file);
        }
    }
    zip_close(zip);
    return content;
}

TEST(WindowEndToEnd, DownloadSaveExportAndConsole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SimInstrument::Options options;
    options.timing = SimTiming::usb(); // the demo's link: latency and a USB-like speed
    options.memory.now = kNow;
    options.memory.sections = 5;
    options.memory.maxShots = 60;
    auto simulator = std::make_unique<SimInstrument>(options);
    SimInstrument& sim = *simulator;
    constexpr std::string_view log = "line one\r\nline two\r\n";
    sim.addFile("log.txt", {log.begin(), log.end()});
    // No save dialog given: the window uses the platform's.
    MyHomePage page(std::move(simulator), std::make_unique<FixedClock>(kNow));
    page.resize(900, 700);
    page.show();
    auto idle = [&] {
        return processUntil([&] { return !page.state().busy && !page.repaintPending(); });
    };
    ASSERT_TRUE(idle());
    EXPECT_EQ(page.titleBar()->connectionLabel()->text(), "[Vexo-0042] Connected on /dev/ttyACM0");

    // Download: one card per section the instrument holds, in its order.
    click(page.dataPage()->readButton());
    ASSERT_TRUE(idle());
    const SectionListModel& cards = *page.dataPage()->sectionModel();
    ASSERT_EQ(static_cast<std::size_t>(cards.rowCount()), sim.memory().size());
    for (int i = 0; i < cards.rowCount(); ++i) {
        EXPECT_EQ(cards.index(i).data().toString(),
                  QString::fromStdString(sim.memory()[i].section.name));
        EXPECT_EQ(cards.index(i).data(SectionListModel::SubtitleRole).toString(),
                  "#" + QString::number(sim.memory()[i].section.shots.size() - 1));
    }
    EXPECT_TRUE(page.dataPage()->list()->isVisibleTo(&page));

    // Save as DMP: the dump, as signed decimals; the extension is added.
    QString title;
    click(page.dataPage()->saveButton());
    ASSERT_TRUE(answerSaveDialog(QDir(dir.path()).filePath("survey"), &title));
    EXPECT_EQ(title, "Save as DMP");
    QFile dmp(QDir(dir.path()).filePath("survey.dmp"));
    ASSERT_TRUE(processUntil([&] { return dmp.exists(); }));
    ASSERT_TRUE(idle());
    ASSERT_TRUE(dmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(dmp.readAll(), dmpText(sim.dump()));

    // Export: a workbook with one sheet per section.
    click(page.dataPage()->exportButton());
    ASSERT_TRUE(answerSaveDialog(QDir(dir.path()).filePath("cave")));
    const QString workbook = QDir(dir.path()).filePath("cave.xlsx");
    ASSERT_TRUE(processUntil([&] { return QFile::exists(workbook); }));
    // The window is busy while the workbook is made.
    ASSERT_TRUE(idle());
    const QByteArray sheets = zipEntry(workbook, "xl/workbook.xml");
    EXPECT_EQ(sheets.count("<sheet "), static_cast<qsizetype>(sim.memory().size()));

    // Console: a command typed in the CLI tab, and a file fetched with readfile.
    page.tabBar()->setCurrentIndex(2);
    QLineEdit* field = page.cliPage()->commandField();
    field->setText("listcommands");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(idle());
    const auto& console = page.cliPage()->consoleCards();
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console[console.size() - 2]->text(), "listcommands");
    EXPECT_TRUE(console.back()->text().contains("getdata"));

    field->setText("readfile log.txt");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(answerSaveDialog(QDir(dir.path()).filePath("log.raw"), &title));
    EXPECT_EQ(title, "Save File");
    ASSERT_TRUE(idle());
    QFile raw(QDir(dir.path()).filePath("log.raw"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), QByteArray(log.data(), log.size()));
}

// Presses Tab until the focus is on `target`; false if it never gets there.
bool tabTo(const QWidget* target) {
    // Some widget must already have the focus, since the key is sent to whichever has it. The
    // limit of 80 presses ends the search when the target is not in the tab order.
    for (int presses = 0; presses < 80; ++presses) {
        if (QApplication::focusWidget() == target)
            return true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return false;
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

TEST(WindowEndToEnd, EverythingCanBeDoneFromTheKeyboard) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SimInstrument::Options options;
    options.timing = SimTiming::usb();
    options.memory.now = kNow;
    options.memory.sections = 3;
    auto simulator = std::make_unique<SimInstrument>(options);
    SimInstrument& sim = *simulator;
    auto scripted = std::make_unique<ScriptedSaveDialog>();
    ScriptedSaveDialog& dialog = *scripted;
    MyHomePage page(std::move(simulator), std::make_unique<FixedClock>(kNow), std::move(scripted));
    page.show();
    page.activateWindow();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    auto idle = [&] {
        return processUntil([&] { return !page.state().busy && !page.repaintPending(); });
    };
    ASSERT_TRUE(idle());
    if (!QApplication::focusWidget())
        QTest::keyClick(&page, Qt::Key_Tab); // the first Tab of a window nothing has focused

    // Data: download, then save, each with Space on its toolbar button.
    ASSERT_TRUE(tabTo(page.dataPage()->readButton()));
    press(Qt::Key_Space);
    ASSERT_TRUE(idle());
    EXPECT_EQ(static_cast<std::size_t>(page.dataPage()->sectionModel()->rowCount()),
              sim.memory().size());
    dialog.answers.push_back(QDir(dir.path()).filePath("keys"));
    ASSERT_TRUE(tabTo(page.dataPage()->saveButton()));
    press(Qt::Key_Space);
    QFile dmp(QDir(dir.path()).filePath("keys.dmp"));
    ASSERT_TRUE(processUntil([&] { return dmp.exists(); })); // written on a worker
    ASSERT_TRUE(dmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(dmp.readAll(), dmpText(sim.dump()));
    EXPECT_EQ(dialog.titles, (std::vector<QString>{"Save as DMP"}));

    // Settings: the next tab; choose "12AM/12PM" with an arrow and Space.
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(page.selectedTab(), 1);
    QRadioButton* twentyFour = nullptr;
    for (QRadioButton* radio : page.settingsPage()->findChildren<QRadioButton*>())
        if (radio->accessibleName() == "24H")
            twentyFour = radio;
    ASSERT_TRUE(tabTo(twentyFour));
    press(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), "12AM/12PM");
    press(Qt::Key_Space);
    ASSERT_TRUE(idle());
    EXPECT_EQ(page.state().timeFormat, 1);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), "12AM/12PM");

    // CLI: the field has the focus as the page opens; type and press Enter.
    press(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(page.selectedTab(), 2);
    ASSERT_EQ(QApplication::focusWidget(), page.cliPage()->commandField());
    QTest::keyClicks(QApplication::focusWidget(), "getclickthreshold");
    press(Qt::Key_Return);
    ASSERT_TRUE(idle());
    const auto& console = page.cliPage()->consoleCards();
    EXPECT_EQ(console[console.size() - 2]->text(), "getclickthreshold");
    EXPECT_EQ(sim.commandsReceived().back(), "getclickthreshold");

    // On to the Cave tab, and round to the first tab again.
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(page.selectedTab(), 3);
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(page.selectedTab(), 0);
}

// Starts the program offscreen with the category's log on and reads what it says until `until`
// comes, it stops, or 15 s pass.
QByteArray logUntil(QProcess& process, const QString& program, const QStringList& arguments,
                    const QString& category, const QByteArray& until) {
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", category + ".info=true");
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return "did not start";
    QByteArray output;
    const QDeadlineTimer deadline(15000);
    while (!output.contains(until) && !deadline.hasExpired() &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        output += process.readAll();
    }
    return output;
}

TEST(WindowEndToEnd, DemoStartsAndKeepsRunning) {
    QProcess demo;
    // With both channels merged, the failure message below also shows what the program wrote to
    // its error output.
    demo.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    demo.setProcessEnvironment(env);
    demo.start(VEXO_DEMO_EXE, {});
    ASSERT_TRUE(demo.waitForStarted());
    // Gives it time to start up, ask the name and draw; it must still be there.
    EXPECT_FALSE(demo.waitForFinished(1500)) << demo.readAll().toStdString();
    EXPECT_EQ(demo.state(), QProcess::Running);
    demo.kill();
    demo.waitForFinished();
}

// The demo's simulated port is no real port: a window on the real instrument holds that port's
// lock meanwhile, and the demo connects all the same.
TEST(WindowEndToEnd, DemoConnectsBesideAWindowOnTheRealPort) {
    auto real = PortLock::take(PortLock::defaultFolder(), "/dev/ttyACM0");
    ASSERT_TRUE(real);
    QProcess demo;
    const QByteArray output = logUntil(demo, VEXO_DEMO_EXE, {}, "vexo.serial", "opened");
    EXPECT_TRUE(output.contains("instrument on \"vexo-simulated\" opened")) << output.toStdString();
    // Nor does the connected demo keep a window that starts now off the real port.
    real.reset();
    real = PortLock::take(PortLock::defaultFolder(), "/dev/ttyACM0");
    EXPECT_TRUE(real);
    demo.kill();
    demo.waitForFinished();
}

// vexo-link FILE opens the saved dump at start-up; the log says what it decoded.
TEST(WindowEndToEnd, VexoLinkOpensTheDumpNamedOnTheCommandLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SurveyMemoryOptions options;
    options.sections = 3;
    const QString path = QDir(dir.path()).filePath("cave.dmp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(toDmpText(encodeDump(generateSurveyMemory(options)))));
    file.close();

    QProcess app;
    const QByteArray output =
        logUntil(app, VEXO_LINK_EXE, {path}, "vexo.decoder", "3 sections from");
    EXPECT_TRUE(output.contains("3 sections from")) << output.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running);
    app.kill();
    app.waitForFinished();
}

TEST(WindowEndToEnd, ScreenshotsOfEveryTab) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The user's own folders, which the shots leave alone.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess shots;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    shots.setProcessEnvironment(env);
    shots.start(VEXO_SCREENSHOTS_EXE, {dir.path()});
    ASSERT_TRUE(shots.waitForFinished(60000));
    EXPECT_EQ(shots.exitCode(), 0) << shots.readAllStandardError().toStdString();
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "the shots' downloads went among the user's";
    for (const char* name :
         {"data.png", "downloading.png", "settings.png", "cli.png", "not-connected.png",
          "opened-without-instrument.png", "section-view.png", "export-menu.png", "cave.png"}) {
        const QImage image(QDir(dir.path()).filePath(name));
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_GE(image.width(), 600) << name;
    }
    // The smallest common screen, and twice the scale of the default shot.
    EXPECT_EQ(QImage(QDir(dir.path()).filePath("data-800x600.png")).size(), QSize(800, 600));
    EXPECT_EQ(QImage(QDir(dir.path()).filePath("data-2x.png")).size(),
              QImage(QDir(dir.path()).filePath("data.png")).size() * 2);
}

} // namespace
} // namespace vexo::test
