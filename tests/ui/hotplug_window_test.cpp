// The window as the Vexo comes and goes, and a download cancelled from the Data toolbar.

#include "windowrig.h"

#include "clipage.h"
#include "datapage.h"
#include "dmpfile.h"
#include "sectionview.h"
#include "settingspage.h"
#include "titlebar.h"

#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vexo::test {
namespace {

// Binary mode keeps the line ends as they are, for a comparison byte by byte. The empty braces
// make the end iterator. A file that cannot be opened gives an empty string.
std::string readFile(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    // Qt ignores a click on a disabled button, so without this check a test would fail later, far
    // from the cause. The tooltip is printed because it says why the button is off. A failed
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The window has no tab bar at all when it has neither an instrument nor a dump to show; that
// gives an empty list here.
QStringList tabTexts(const MyHomePage& page) {
    QStringList texts;
    if (page.tabBar())
        for (int i = 0; i < page.tabBar()->count(); ++i)
            texts << page.tabBar()->tabText(i);
    return texts;
}

TEST(HotPlugWindow, UnpluggedAfterADownloadKeepsTheSectionsAndPluggedInConnectsAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    click(rig.page->dataPage()->readButton());
    ASSERT_TRUE(rig.idle());
    const std::vector<QString> names = sectionNames(rig.state());
    ASSERT_FALSE(names.empty());
    const std::vector<std::uint8_t> downloaded = rig.state().transferBuffer;

    rig.sim->setPluggedIn(false);
    rig.page->tabBar()->setCurrentIndex(1);
    rig.state().launch(rig.state().getCurrentClickThreshold());
    ASSERT_TRUE(rig.idle());
    // The layout without an instrument that opened dumps use: the Data tab alone.
    EXPECT_EQ(tabTexts(*rig.page), (QStringList{"Data", "Cave"}));
    EXPECT_TRUE(rig.page->titleBar()->notDetectedLabel()->isVisible());
    EXPECT_EQ(rig.page->titleBar()->notDetectedLabel()->text(), "Vexo Not detected");
    DataPage* data = rig.page->dataPage();
    ASSERT_NE(data, nullptr);
    // A page put into the window is shown from the event loop.
    ASSERT_TRUE(processUntil([&] { return data->isVisible(); }));
    EXPECT_EQ(cardTitles(*data).size(), names.size());
    EXPECT_FALSE(data->readButton()->isEnabled());
    EXPECT_EQ(data->readButton()->toolTip(),
              "Read Data from Device: no Vexo detected. Connect the Vexo to your computer");
    EXPECT_TRUE(data->noticeLabel()->isVisible());
    EXPECT_TRUE(data->noticeLabel()->text().startsWith("The Vexo was disconnected"));
    EXPECT_EQ(rig.state().consoleLines.back(), "Error Opening Port");
    for (QToolButton* button :
         {data->saveButton(), data->exportButton(), data->surveyExportButton()})
        EXPECT_TRUE(button->isEnabled()) << button->toolTip().toStdString();
    rig.dialog->answers.push_back(dir.filePath("kept"));
    click(data->saveButton());
    ASSERT_TRUE(processUntil([&] { return QFile::exists(dir.filePath("kept.dmp")); }));
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(readFile(dir.filePath("kept.dmp")), toDmpText(downloaded));

    rig.sim->setPluggedIn(true);
    ASSERT_TRUE(processUntil([&] { return rig.state().isConnected && !rig.state().busy; }));
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(tabTexts(*rig.page), (QStringList{"Data", "Settings", "CLI", "Cave"}));
    EXPECT_TRUE(rig.page->titleBar()->connectionLabel()->isVisible());
    EXPECT_EQ(rig.page->titleBar()->connectionLabel()->text(),
              "[Vexo-0042] Connected on /dev/ttyACM0");
    EXPECT_EQ(cardTitles(*rig.page->dataPage()).size(), names.size());
    EXPECT_TRUE(rig.page->dataPage()->readButton()->isEnabled());

    // Unplugged while nothing runs, on the CLI tab: the window follows without a command.
    const QStringList console = rig.state().consoleLines;
    rig.page->tabBar()->setCurrentIndex(2);
    rig.sim->setPluggedIn(false);
    ASSERT_TRUE(processUntil([&] { return tabTexts(*rig.page) == QStringList{"Data", "Cave"}; }));
    EXPECT_TRUE(rig.page->titleBar()->notDetectedLabel()->isVisible());
    EXPECT_EQ(cardTitles(*rig.page->dataPage()).size(), names.size());
    EXPECT_TRUE(
        rig.page->dataPage()->noticeLabel()->text().startsWith("The Vexo was disconnected"));
    EXPECT_EQ(rig.state().consoleLines, console);
}

TEST(HotPlugWindow, WithoutAnythingShownTheWindowAsksToConnectAndConnectsWhenPluggedIn) {
    auto options = instantOptions();
    options.pluggedIn = false;
    WindowRig rig(options);
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.page->tabBar(), nullptr);
    EXPECT_EQ(rig.page->notConnectedLabel()->text(), "Connect the Vexo to your computer");
    rig.sim->setPluggedIn(true);
    ASSERT_TRUE(processUntil([&] { return rig.state().isConnected && !rig.state().busy; }));
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(tabTexts(*rig.page), (QStringList{"Data", "Settings", "CLI", "Cave"}));
    EXPECT_FALSE(rig.page->notConnectedLabel()->isVisible());
}

// A surveyor reading one section in detail unplugs the Vexo and plugs it back in: the section
// stays open, on the Data page it was on, and only the Settings and CLI tabs go and come.
TEST(HotPlugWindow, ASectionOpenStaysOpenWhileTheVexoGoesAndComes) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    click(rig.page->dataPage()->readButton());
    ASSERT_TRUE(rig.idle());
    DataPage* data = rig.page->dataPage();
    ASSERT_GE(rig.state().sectionList.sections.size(), 2u);
    data->showSection(1);
    ASSERT_NE(data->sectionView(), nullptr);
    const SectionView* view = data->sectionView();

    rig.sim->setPluggedIn(false);
    ASSERT_TRUE(processUntil([&] { return tabTexts(*rig.page) == QStringList{"Data", "Cave"}; }));
    EXPECT_EQ(rig.page->dataPage(), data);
    EXPECT_EQ(data->sectionView(), view);
    EXPECT_TRUE(processUntil([&] { return view->isVisible(); }));

    rig.sim->setPluggedIn(true);
    ASSERT_TRUE(processUntil([&] { return rig.state().isConnected && !rig.state().busy; }));
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(tabTexts(*rig.page), (QStringList{"Data", "Settings", "CLI", "Cave"}));
    EXPECT_EQ(rig.page->dataPage(), data);
    EXPECT_EQ(data->sectionView(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(rig.page->tabBar()->currentIndex(), 0);
}

// The Settings and CLI pages wait, hidden, while the Vexo is away, and come back as they were
// (the console with its entries, a setting's card unlocked); the Cave tab stays last.
TEST(HotPlugWindow, SettingsAndCliAreHiddenNotRebuiltWhileTheVexoIsAway) {
    for (const bool somethingShown : {true, false}) {
        SCOPED_TRACE(somethingShown ? "sections shown" : "nothing shown");
        WindowRig rig;
        ASSERT_TRUE(rig.start());
        if (somethingShown) {
            click(rig.page->dataPage()->readButton());
            ASSERT_TRUE(rig.idle());
        }
        const SettingsPage* settings = rig.page->settingsPage();
        const CliPage* cli = rig.page->cliPage();
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(cli, nullptr);
        const std::size_t entries = cli->consoleCards().size();
        const QTabBar* bar = rig.page->tabBar();
        EXPECT_TRUE(bar->isVisible());

        rig.sim->setPluggedIn(false);
        ASSERT_TRUE(processUntil([&] { return !rig.state().isConnected; }));
        ASSERT_TRUE(rig.idle());
        EXPECT_EQ(rig.page->settingsPage(), nullptr);
        EXPECT_EQ(rig.page->cliPage(), nullptr);
        EXPECT_FALSE(settings->isVisible());
        EXPECT_FALSE(cli->isVisible());
        if (somethingShown) {
            EXPECT_TRUE(bar->isVisible());
            EXPECT_EQ(tabTexts(*rig.page), (QStringList{"Data", "Cave"}));
        }

        rig.sim->setPluggedIn(true);
        ASSERT_TRUE(processUntil([&] { return rig.state().isConnected && !rig.state().busy; }));
        ASSERT_TRUE(rig.idle());
        EXPECT_EQ(rig.page->settingsPage(), settings) << "the same page, not a new one";
        EXPECT_EQ(rig.page->cliPage(), cli);
        EXPECT_EQ(rig.page->tabBar(), bar);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(tabTexts(*rig.page), (QStringList{"Data", "Settings", "CLI", "Cave"}));
        EXPECT_GT(cli->consoleCards().size(), entries) << "the console kept its entries";
    }
}

// The button and Esc, each on a slow download: the progress stays as it was, the sections that
// arrived whole are shown, the notice says it was cancelled.
// The window started and active, its instrument's dump taking some four seconds to come.
void startWithASlowDownload(WindowRig& rig) {
    ASSERT_TRUE(rig.start());
    rig.page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.page.get()));
    rig.sim->setTiming(
        {.chunkSize = 32, .bytesPerSecond = static_cast<double>(rig.sim->dump().size()) / 4.0});
}

TEST(HotPlugWindow, CancelDownloadByButtonOrEsc) {
    for (const bool byKey : {false, true}) {
        WindowRig rig;
        ASSERT_NO_FATAL_FAILURE(startWithASlowDownload(rig));
        const std::vector<std::uint8_t> dump = rig.sim->dump();
        DataPage* data = rig.page->dataPage();
        EXPECT_TRUE(data->cancelButton()->isHidden());
        click(data->readButton());
        ASSERT_TRUE(processUntil([&] {
            return rig.state().transferBuffer.size() > dump.size() / 2 &&
                   data->cancelButton()->isVisible();
        }));
        QToolButton* cancel = data->cancelButton();
        EXPECT_EQ(cancel->accessibleName(), "Cancel download");
        EXPECT_TRUE(cancel->focusPolicy() & Qt::TabFocus);
        EXPECT_TRUE(data->progressLabel()->isVisible());
        EXPECT_TRUE(data->progressLabel()->text().startsWith("Received "));
        if (byKey)
            QTest::keyClick(rig.page.get(), Qt::Key_Escape);
        else
            click(cancel);
        ASSERT_TRUE(rig.idle());
        EXPECT_LT(rig.state().transferBuffer.size(), dump.size()) << byKey;
        EXPECT_TRUE(cancel->isHidden());
        EXPECT_TRUE(data->noticeLabel()->text().startsWith("Download cancelled")) << byKey;
        EXPECT_EQ(cardTitles(*data).size(), rig.state().sectionList.sections.size());
        EXPECT_FALSE(rig.state().sectionList.sections.empty());
        EXPECT_TRUE(data->readButton()->isEnabled());

        // The next download waits for the rest of this one; the same button or key stops that.
        click(data->readButton());
        ASSERT_TRUE(processUntil([&] { return cancel->isVisible(); }));
        EXPECT_TRUE(rig.state().waitingForDownload());
        if (byKey)
            QTest::keyClick(rig.page.get(), Qt::Key_Escape);
        else
            click(cancel);
        ASSERT_TRUE(rig.idle());
        EXPECT_TRUE(cancel->isHidden());
        EXPECT_TRUE(rig.state().consoleLines.back().startsWith(
            "Not sent, stopped waiting for the rest of an earlier download"));
        EXPECT_EQ(cardTitles(*data).size(), rig.state().sectionList.sections.size());
    }
}

// Esc stops the download from the other pages too, wherever the focus is on them, and the
// Data page's button says so when the user comes back.
TEST(HotPlugWindow, EscFromTheOtherPagesCancelsTheDownload) {
    for (const int tab : {1, 2}) {
        WindowRig rig;
        ASSERT_NO_FATAL_FAILURE(startWithASlowDownload(rig));
        const std::vector<std::uint8_t> dump = rig.sim->dump();
        DataPage* data = rig.page->dataPage();
        click(data->readButton());
        ASSERT_TRUE(processUntil([&] { return rig.state().transferBuffer.size() > 64; }));
        ASSERT_NE(rig.page->tabBar(), nullptr);
        rig.page->tabBar()->setCurrentIndex(tab);
        ASSERT_TRUE(processUntil([&] { return rig.page->selectedTab() == tab; }));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << tab;
        QTest::keyClick(focus, Qt::Key_Escape);
        ASSERT_TRUE(rig.idle());
        EXPECT_LT(rig.state().transferBuffer.size(), dump.size()) << tab;
        EXPECT_TRUE(rig.state().dataNotice.startsWith("Download cancelled"))
            << tab << ": " << rig.state().dataNotice.toStdString();
        rig.page->tabBar()->setCurrentIndex(0);
        ASSERT_TRUE(processUntil([&] { return rig.page->selectedTab() == 0; }));
        EXPECT_TRUE(data->cancelButton()->isHidden()) << tab;
    }
}

} // namespace
} // namespace vexo::test
