// Working without the instrument in the window: opening a saved dump from the not-connected
// layout, the toolbar, a drop or the command line, and exporting for survey software through
// the same files vexo-convert writes.

#include "windowrig.h"

#include "suggestingsavedialog.h"

#include "datapage.h"
#include "decoder.h"
#include "dmpfile.h"
#include "process.h"
#include "snackbar.h"
#include "surveymemory.h"
#include "titlebar.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace vexo::test {
namespace {

struct OpenInWindow : WithDumpFiles {};

void click(QAbstractButton* button) {
    ASSERT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(OpenInWindow, WithoutTheInstrumentOpeningShowsTheDataPageAlone) {
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    MyHomePage& page = *rig.page;
    ASSERT_TRUE(page.openSavedButton()->isVisible());
    EXPECT_EQ(page.openSavedButton()->text(), "Open a saved dump");
    EXPECT_EQ(page.openSavedButton()->shortcut(), QKeySequence(QKeySequence::Open));

    // A file that holds no dump: said under the button, nothing else changes.
    rig.dialog->answers.push_back(dir.filePath("missing.dmp"));
    click(page.openSavedButton());
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(page.tabBar(), nullptr);
    EXPECT_TRUE(page.notConnectedNotice()->isVisible());
    EXPECT_TRUE(page.notConnectedNotice()->text().startsWith("missing.dmp cannot be read"));

    const auto dump = sampleDump(3);
    rig.dialog->answers.push_back(writeDmp("cave.dmp", dump));
    click(page.openSavedButton());
    ASSERT_TRUE(rig.idle());
    ASSERT_NE(page.tabBar(), nullptr);
    EXPECT_EQ(page.tabBar()->count(), 2);
    EXPECT_EQ(page.tabBar()->tabText(0), "Data");
    EXPECT_EQ(page.tabBar()->tabText(1), "Cave");
    EXPECT_EQ(page.settingsPage(), nullptr);
    EXPECT_EQ(page.cliPage(), nullptr);
    EXPECT_FALSE(page.notConnectedLabel()->isVisible());
    const DataPage* data = page.dataPage();
    ASSERT_NE(data, nullptr);
    // The layout shows a page added to a visible window from the event loop.
    EXPECT_TRUE(processUntil([&] { return data->isVisible(); }));
    EXPECT_EQ(cardCount(*data), rig.state().sectionList.sections.size());
    EXPECT_EQ(cardCount(*data), 3u);
    EXPECT_FALSE(data->readButton()->isEnabled());
    EXPECT_TRUE(data->readButton()->toolTip().contains("no Vexo detected"));
    EXPECT_TRUE(data->saveButton()->isEnabled());
    EXPECT_TRUE(page.titleBar()->notDetectedLabel()->isVisible());
    EXPECT_EQ(data->noticeLabel()->text(), "Opened cave.dmp: 3 sections");
}

TEST_F(OpenInWindow, OpenIsFirstInTheDataToolbarWithCtrlO) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    DataPage* data = rig.page->dataPage();
    QToolButton* open = data->openButton();
    // The tooltip tells the key; the name screen readers say stays the button's own.
    EXPECT_EQ(open->toolTip(), "Open DMP (Ctrl+O)");
    EXPECT_EQ(open->accessibleName(), "Open DMP");
    EXPECT_EQ(open->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_FALSE(open->icon().isNull());
    const auto* bar = open->parentWidget()->layout();
    EXPECT_LT(bar->indexOf(open), bar->indexOf(data->readButton()));

    // Opening replaces the downloaded sections, as a second download does.
    click(data->readButton());
    ASSERT_TRUE(rig.idle());
    ASSERT_GT(cardCount(*data), 0u);
    rig.dialog->answers.push_back(writeDmp("two.dmp", sampleDump(2)));
    rig.page->activateWindow();
    QTest::keyClick(rig.page.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(processUntil([&] { return !rig.dialog->filters.empty(); }));
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(cardCount(*data), 2u);
    EXPECT_EQ(rig.state().openedDump, "two.dmp");
    // With the instrument the other tabs stay.
    EXPECT_EQ(rig.page->tabBar()->count(), 4);

    // Disabled while busy, like its neighbours.
    rig.state().busy = true;
    rig.page->updateFromState();
    EXPECT_FALSE(open->isEnabled());
    rig.state().busy = false;
}

TEST_F(OpenInWindow, ADroppedFileAndTheCommandLineFileOpen) {
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    const QString dropped = writeDmp("dropped.dmp", sampleDump(2));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dropped)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.page.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Where to drop: over the whole body.
    EXPECT_TRUE(rig.page->dropOverlay()->isVisible());
    EXPECT_EQ(rig.page->dropOverlay()->text(), "Drop the dump here to open it");
    EXPECT_GT(rig.page->dropOverlay()->height(), rig.page->height() / 2);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.page.get(), &drop);
    EXPECT_FALSE(rig.page->dropOverlay()->isVisible());
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.state().openedDump, "dropped.dmp");
    EXPECT_EQ(cardCount(*rig.page->dataPage()), 2u);

    rig.page->openFile(writeDmp("named.dmp", sampleDump(4)));
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.state().openedDump, "named.dmp");
    EXPECT_EQ(cardCount(*rig.page->dataPage()), 4u);
}

// A drop that cannot open says why, while the files are dragged over the window and after
// they are dropped; nothing is opened.
TEST_F(OpenInWindow, ADropThatOpensNothingSaysWhy) {
    const QString one = writeDmp("one.dmp", sampleDump(2));
    const QString two = writeDmp("two.dmp", sampleDump(3));
    const struct {
        const char* what;
        QList<QUrl> urls;
        bool busy;
        QString why;
    } cases[] = {
        {"two files",
         {QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)},
         false,
         "Nothing opened: 2 files were dropped, drop one dump at a time"},
        {"while a command runs",
         {QUrl::fromLocalFile(one)},
         true,
         "Nothing opened: another operation is under way"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRig rig;
        ASSERT_TRUE(rig.start());
        rig.page->tabBar()->setCurrentIndex(1);
        rig.state().busy = c.busy;
        QMimeData mime;
        mime.setUrls(c.urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(rig.page.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_EQ(rig.page->dropOverlay()->text(), c.why);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rig.page.get(), &drop);
        EXPECT_FALSE(rig.page->dropOverlay()->isVisible());
        EXPECT_TRUE(rig.page->snackbar()->isVisible());
        EXPECT_EQ(rig.page->snackbar()->text(), c.why);
        rig.state().busy = false;
        ASSERT_TRUE(rig.idle());
        EXPECT_TRUE(rig.state().openedDump.isEmpty());
        EXPECT_EQ(rig.page->selectedTab(), 1);
    }
    // Leaving without a drop takes the overlay away.
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(one)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.page.get(), &enter);
    ASSERT_TRUE(rig.page->dropOverlay()->isVisible());
    QDragLeaveEvent leave;
    QApplication::sendEvent(rig.page.get(), &leave);
    EXPECT_FALSE(rig.page->dropOverlay()->isVisible());
}

// Each format through the menu and the save dialog: the files equal vexo-convert's for the
// same dump, and the outcome is said on the Data page.
TEST_F(OpenInWindow, SurveyExportsWriteWhatVexoConvertWrites) {
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    const QString dmp = writeDmp("cave.dmp", sampleDump(3));
    rig.page->openFile(dmp);
    ASSERT_TRUE(rig.idle());
    const Outcome converted = runProcess(VEXO_CONVERT,
                                         {"--svx", "ref.svx", "--th", "ref.th", "--csv", "ref.csv",
                                          "--dat", "ref.dat", dmp.toStdString()},
                                         dir.path().toStdString());
    ASSERT_EQ(converted.exitCode, 0) << converted.err;

    QToolButton* button = rig.page->dataPage()->surveyExportButton();
    EXPECT_EQ(button->toolTip(), "Export for survey software");
    ASSERT_NE(button->menu(), nullptr);
    const QList<QAction*> actions = button->menu()->actions();
    // The four formats, then apart from them the printed plan and profile, then the declination
    // the formats are written with.
    ASSERT_EQ(actions.size(), 8);
    EXPECT_TRUE(actions[4]->isSeparator());
    ASSERT_NE(actions[5]->menu(), nullptr);
    EXPECT_EQ(actions[5]->menu()->title(), "Export plan and profile (PDF)");
    EXPECT_TRUE(actions[6]->isSeparator());
    EXPECT_EQ(actions[7]->text(), QString::fromUtf8("Declination\u2026"));
    const struct {
        const char* title;
        QStringList files; // written, then vexo-convert's of the same kind
        QStringList reference;
    } cases[] = {
        {"Export for Survex", {"out.svx"}, {"ref.svx"}},
        {"Export for Therion", {"out.th", "out.thconfig"}, {"ref.th", "ref.thconfig"}},
        {"Export as CSV", {"out.csv"}, {"ref.csv"}},
        {"Export for Compass", {"out.dat", "out.mak"}, {"ref.dat", "ref.mak"}},
    };
    for (int i = 0; i < 4; ++i) {
        const auto& c = cases[i];
        // The dialog's name without the extension: the format adds it.
        rig.dialog->answers.push_back(dir.filePath("out"));
        actions[i]->trigger();
        // Written on a worker: the message at the bottom of the window says when it is done.
        const QString saved = "Saved " + c.files.join(" and ");
        ASSERT_TRUE(processUntil([&] { return rig.page->snackbar()->text() == saved; }))
            << rig.page->snackbar()->text().toStdString();
        EXPECT_EQ(rig.dialog->titles.back(), c.title);
        for (int f = 0; f < c.files.size(); ++f) {
            std::string written = readText(dir.filePath(c.files[f]).toStdString());
            std::string reference = readText(dir.filePath(c.reference[f]).toStdString());
            // The configuration and the project name the files beside them.
            for (const char* name : {"ref.th", "ref.lox", "ref.dat"})
                for (std::size_t at; (at = reference.find(name)) != std::string::npos;)
                    reference.replace(at, 3, "out");
            EXPECT_EQ(written, reference) << c.files[f].toStdString();
        }
    }

    // A name the Compass project could not list is refused and said so.
    rig.dialog->answers.push_back(dir.filePath("a,b.dat"));
    actions[3]->trigger();
    const QString refused = "Error saving " + dir.filePath("a,b.dat") + ": Compass";
    ASSERT_TRUE(processUntil([&] { return rig.page->snackbar()->text().startsWith(refused); }))
        << rig.page->snackbar()->text().toStdString();
    EXPECT_TRUE(rig.state().consoleLines.back().startsWith(refused));
    EXPECT_FALSE(QFile::exists(dir.filePath("a,b.dat")));
}

// The menu's last entry asks for the declination, showing the one in use; what is typed goes
// to the page state, which keeps it for the exports and says so at the bottom of the window.
// Every save dialog suggests a name: the opened file's, or the download's date and the
// instrument's name, each with the suffix of what is saved.
TEST_F(OpenInWindow, SaveDialogsSuggestAName) {
    const auto suggestions = [](WindowRig& rig) {
        DataPage& data = *rig.page->dataPage();
        const QList<QAction*> formats = data.surveyExportButton()->menu()->actions();
        const std::vector<std::function<void()>> saves = {
            [&] { data.saveButton()->click(); }, [&] { data.exportButton()->click(); },
            [&] { formats[0]->trigger(); },      [&] { formats[1]->trigger(); },
            [&] { formats[2]->trigger(); },      [&] { formats[3]->trigger(); },
        };
        for (const auto& save : saves) {
            save(); // the scripted dialog is cancelled: nothing is written
            EXPECT_TRUE(rig.idle());
        }
        return rig.dialog->suggestedNames;
    };
    {
        WindowRig rig(withoutInstrument());
        ASSERT_TRUE(rig.start());
        rig.page->openFile(writeDmp("Grotte 12.05.dmp", sampleDump(2)));
        ASSERT_TRUE(rig.idle());
        EXPECT_EQ(suggestions(rig), (std::vector<QString>{"Grotte 12.05.dmp", "Grotte 12.05.xlsx",
                                                          "Grotte 12.05.svx", "Grotte 12.05.th",
                                                          "Grotte 12.05.csv", "Grotte 12.05.dat"}));
    }
    {
        WindowRig rig;
        ASSERT_TRUE(rig.start());
        rig.page->dataPage()->readButton()->click();
        ASSERT_TRUE(rig.idle());
        const LocalDateTime at = *rig.state().downloadedAt;
        const QString base =
            QString::asprintf("%04d-%02d-%02d Vexo-0042", at.year, at.month, at.day);
        ASSERT_EQ(rig.state().deviceName, "Vexo-0042");
        const std::vector<QString> names = suggestions(rig);
        ASSERT_EQ(names.size(), 6u);
        EXPECT_EQ(names[0], base + ".dmp");
        EXPECT_EQ(names[1], base + ".xlsx");
    }
}

// A name from the instrument or the disk never makes the suggestion a path.
TEST_F(OpenInWindow, SuggestedNamesAreFileNamesOnly) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    MyHomePageState& state = rig.state();
    EXPECT_EQ(suggestedSaveName(state), "") << "nothing shown";
    state.sectionList.sections.resize(1);
    state.downloadedAt = LocalDateTime::fromComponents(2026, 12, 7, 9, 30);
    const struct {
        QString deviceName, opened, expected;
    } cases[] = {
        {"Vexo-0042", "", "2026-12-07 Vexo-0042"},
        {"", "", "2026-12-07 Vexo"},
        {"../../etc/x", "", "2026-12-07 .._.._etc_x"},
        {"a\\b:c*d?\"e<f>g|h\x01", "", "2026-12-07 a_b_c_d__e_f_g_h_"},
        {"Vexo-0042", "cave.DMP", "cave"},
        {"Vexo-0042", "survey.bin", "survey"},
        {"Vexo-0042", "cave 12.05.24", "cave 12.05.24"},
        {"Vexo-0042", ".hidden.dmp", "hidden"},
    };
    for (const auto& c : cases) {
        state.deviceName = c.deviceName;
        state.openedDump = c.opened;
        EXPECT_EQ(suggestedSaveName(state), c.expected) << c.deviceName.toStdString();
    }
}

TEST_F(OpenInWindow, DeclinationIsAskedFromTheExportMenu) {
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    rig.page->openFile(writeDmp("cave.dmp", sampleDump(1)));
    ASSERT_TRUE(rig.idle());
    ASSERT_NE(rig.page->dataPage(), nullptr);
    QAction* entry = rig.page->dataPage()->surveyExportButton()->menu()->actions().back();
    EXPECT_EQ(entry->text(), QString::fromUtf8("Declination\u2026"));
    const struct {
        QString typed;
        bool accept;
        std::optional<double> declination;
        QString shown; // in the field when the dialog opens
    } steps[] = {
        {"3.5", true, 3.5, ""},
        {"-1", false, 3.5, "3.5"}, // cancelled: nothing changes
        {"", true, std::nullopt, "3.5"},
    };
    for (const auto& step : steps) {
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->textValue();
            dialog->setTextValue(step.typed);
            step.accept ? dialog->accept() : dialog->reject();
        });
        entry->trigger();
        EXPECT_EQ(shown, step.shown);
        EXPECT_EQ(rig.state().surveyDeclination, step.declination);
    }
    EXPECT_EQ(rig.page->snackbar()->text(), "Survey exports give no declination");
}

} // namespace
} // namespace vexo::test

namespace vexo::test {
namespace {

// A long list is there as a whole at the first repaint, its cards made only as they come into
// view; a list that replaces it starts again at the top.
TEST_F(OpenInWindow, ALongListCostsOnlyTheCardsOnScreen) {
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    rig.page->openFile(writeDmp("first.dmp", sampleDump(2)));
    ASSERT_TRUE(rig.idle());
    DataPage* data = rig.page->dataPage();
    ASSERT_NE(data, nullptr);
    // The layout shows a page added to a visible window from the event loop.
    ASSERT_TRUE(processUntil([&] { return data->list()->isVisible(); }));

    analyzeTransferBuffer(sampleDump(130), rig.state().sectionList, FixedClock(kNow));
    rig.page->updateFromState();
    EXPECT_EQ(cardCount(*data), rig.state().sectionList.sections.size());
    EXPECT_EQ(cardTitles(*data), sectionNames(rig.state()));
    rig.page->repaint();
    const std::size_t onScreen = data->sectionModel()->cardsMade();
    EXPECT_GT(onScreen, 0u);
    EXPECT_LT(onScreen, 10u);

    // To the end: the cards there are made, the ones between are not.
    QScrollBar* scroll = data->list()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    rig.page->repaint();
    EXPECT_LT(data->sectionModel()->cardsMade(), 2 * onScreen + 2);
    EXPECT_FALSE(cardRect(*data, data->sectionModel()->rowCount() - 1).isEmpty());

    // Another dump: its list from the top.
    rig.page->openFile(writeDmp("other.dmp", sampleDump(70)));
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(cardTitles(*data), sectionNames(rig.state()));
    EXPECT_EQ(cardCount(*data), 70u);
    EXPECT_EQ(scroll->value(), 0);
}

} // namespace
} // namespace vexo::test
