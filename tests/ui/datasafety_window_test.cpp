// The window under the faults a surveyor meets: a list that shrinks while it is painted, and
// outside texts that must stay text.

#include "windowrig.h"

#include "datapage.h"
#include "decoder.h"
#include "surveymemory.h"

#include <QLabel>
#include <QTest>

#include "downloadarchive.h"
#include "recentdownloadsmenu.h"
#include "simulatedrun.h"

#include <QAction>
#include <QFileInfo>
#include <QToolButton>
#include <QUrl>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

struct DataSafetyWindow : WithDumpFiles {};

// Twelve sections shown, then fewer by each way a dump can end smaller. Whenever the page state
// speaks (a notice, a repaint asked for) the list is painted there and then, as a snackbar shown
// first does; it must never have more rows than there are sections.
TEST_F(DataSafetyWindow, AListThatShrinksNeverReadsPastItsSections) {
    SurveyMemoryOptions twelve;
    twelve.now = kNow;
    twelve.sections = 12;
    twelve.maxShots = 40;
    const auto memory = generateSurveyMemory(twelve);
    const std::size_t fiveSections = encodeDump({memory.begin(), memory.begin() + 5}).size();
    const std::size_t allSections = encodeDump(memory).size();
    enum class Way { Cancel, HangUp, SmallerDownload, SmallerFile };
    const struct {
        const char* what;
        Way way;
    } cases[] = {
        {"cancelled after five sections", Way::Cancel},
        {"unplugged after five sections", Way::HangUp},
        {"a download of five sections", Way::SmallerDownload},
        {"a saved dump of five sections", Way::SmallerFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRig rig(instantOptions(), [&](SimInstrument& sim) { sim.memory() = memory; });
        ASSERT_TRUE(rig.start());
        rig.state().onReadData();
        ASSERT_TRUE(rig.idle());
        DataPage* data = rig.page->dataPage();
        ASSERT_EQ(cardCount(*data), 12u);

        std::vector<std::pair<std::size_t, std::size_t>> seen; // rows, sections
        const auto paintNow = [&] {
            data->list()->viewport()->repaint();
            seen.emplace_back(cardCount(*data), rig.state().sectionList.sections.size());
        };
        QObject::connect(&rig.state(), &MyHomePageState::notice, data, paintNow);
        QObject::connect(&rig.state(), &MyHomePageState::refreshRequested, data, paintNow);

        switch (c.way) {
        case Way::Cancel:
            rig.sim->setTiming({.chunkSize = 32, .bytesPerSecond = allSections / 6.0});
            rig.state().onReadData();
            ASSERT_TRUE(processUntil(
                [&] { return rig.state().transferBuffer.size() > fiveSections + 20; }));
            rig.state().onCancelDownload();
            break;
        case Way::HangUp:
            rig.sim->setTiming({.chunkSize = 32, .bytesPerSecond = allSections / 2.0});
            rig.sim->faults().unplugAfter = fiveSections + 20;
            rig.state().onReadData();
            break;
        case Way::SmallerDownload:
            rig.sim->memory().resize(5);
            rig.state().onReadData();
            break;
        case Way::SmallerFile:
            rig.state().launch(rig.state().openDumpFile(
                writeDmp("five.dmp", encodeDump({memory.begin(), memory.begin() + 5}))));
            break;
        }
        ASSERT_TRUE(rig.idle());
        // A cancel or a hang-up ends a few bytes off the mark, as a loaded machine reads: the
        // whole sections of what arrived, fewer than before.
        const std::size_t shown = rig.state().sectionList.sections.size();
        if (c.way == Way::Cancel || c.way == Way::HangUp) {
            SectionList arrived;
            vexo::analyzeTransferBuffer(rig.state().transferBuffer, arrived, *rig.clock);
            EXPECT_EQ(shown, arrived.sections.size());
            EXPECT_GT(shown, 0u);
            EXPECT_LT(shown, 12u);
        } else {
            EXPECT_EQ(shown, 5u);
        }
        EXPECT_EQ(cardCount(*data), shown);
        ASSERT_FALSE(seen.empty());
        for (const auto& [rows, sections] : seen)
            EXPECT_EQ(rows, sections);
        data->list()->viewport()->repaint();
    }
}

// A file's name is shown as it is: a name that looks like markup loads nothing and is read as
// the characters it has, in the Data notice and wherever else it appears.
TEST_F(DataSafetyWindow, FileNamesAreShownAsText) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    const QString name = QStringLiteral("<img src=x.png><b>cave.dmp");
    rig.state().launch(rig.state().openDumpFile(writeDmp(name, sampleDump(3))));
    ASSERT_TRUE(rig.idle());
    const QLabel* notice = rig.page->dataPage()->noticeLabel();
    ASSERT_TRUE(notice->text().contains(name)) << notice->text().toStdString();
    int shown = 0;
    for (const QLabel* label : rig.page->findChildren<QLabel*>()) {
        if (!label->text().contains(QStringLiteral("<img")))
            continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    EXPECT_GE(shown, 1);
}

// Closing the window during a download asks first; "no" leaves the download running, "yes"
// stops it, keeps what arrived (shown and archived) and then closes.
TEST_F(DataSafetyWindow, ClosingDuringADownloadAsksAndKeepsWhatArrived) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    const auto dump = rig.sim->dump();
    rig.sim->setTiming({.chunkSize = 32, .bytesPerSecond = static_cast<double>(dump.size()) / 4});
    rig.state().onReadData();
    ASSERT_TRUE(processUntil([&] { return rig.state().transferBuffer.size() > dump.size() / 2; }));

    rig.dialog->confirmAnswers = {false, true};
    EXPECT_FALSE(rig.page->close());
    ASSERT_TRUE(processUntil([&] { return rig.dialog->confirmations.size() == 1; }));
    EXPECT_EQ(rig.dialog->confirmations[0],
              "A download is under way. Stop it and keep what arrived?");
    QTest::qWait(50);
    EXPECT_TRUE(rig.page->isVisible());
    EXPECT_TRUE(rig.state().downloading());

    EXPECT_FALSE(rig.page->close());
    ASSERT_TRUE(processUntil([&] { return !rig.page->isVisible(); }));
    EXPECT_FALSE(rig.state().downloading());
    const auto& kept = rig.state().transferBuffer;
    EXPECT_LT(kept.size(), dump.size());
    EXPECT_FALSE(rig.state().sectionList.sections.empty());
    const auto archived = listArchive(rig.state().archiveFolder());
    ASSERT_EQ(archived.size(), 1u);
    std::ifstream in(archived[0].path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), toDmpText(kept));
}

// The menu lists the newest twenty from the file names alone, with "Show all downloads…" last:
// nothing is read or decoded when it opens. Counts it lacks are made on a worker for the next
// look.
TEST_F(DataSafetyWindow, RecentDownloadsOpensWithoutReadingTheFiles) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    const std::filesystem::path folder = rig.state().archiveFolder();
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 25; ++i) {
        const auto name =
            archiveFileName(LocalDateTime::fromComponents(2024, 5, 1 + i, 8, 0, 0), "77");
        std::ofstream(folder / name) << toDmpText(sampleDump(1 + i % 3));
    }
    auto* menu = qobject_cast<RecentDownloadsMenu*>(rig.page->dataPage()->recentButton()->menu());
    ASSERT_NE(menu, nullptr);
    menu->fill();
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 23);
    EXPECT_TRUE(actions[20]->isSeparator());
    ASSERT_NE(actions[21]->menu(), nullptr) << "the same downloads offered for the cave";
    EXPECT_EQ(actions[22]->text(), QString::fromUtf8("Show all downloads\u2026"));
    EXPECT_EQ(actions[22]->data().toUrl(), QUrl::fromLocalFile(QString::fromStdString(folder)));
    EXPECT_TRUE(actions[0]->text().startsWith("2024-05-25 08:00, SN 77"))
        << actions[0]->text().toStdString();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(actions[i]->text().endsWith("sections not counted yet"))
            << actions[i]->text().toStdString();

    ASSERT_TRUE(processUntil([&] {
        menu->fill();
        return !menu->actions()[19]->text().endsWith("not counted yet");
    }));
    EXPECT_TRUE(menu->actions()[0]->text().endsWith(", 1 section")) // the 25th: 1 + 24 % 3
        << menu->actions()[0]->text().toStdString();
    EXPECT_TRUE(menu->actions()[1]->text().endsWith(", 3 sections"))
        << menu->actions()[1]->text().toStdString();
}

// The demo's downloads are no surveys: they go to an archive of their own, and the window says
// the Vexo is simulated, in its title and its connection line.
TEST_F(DataSafetyWindow, TheDemoKeepsItsOwnArchiveAndSaysItIsSimulated) {
    struct Simulated {
        Simulated() { setSimulatedRun(true); }
        ~Simulated() { setSimulatedRun(false); }
    } simulated;
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    const std::filesystem::path folder = rig.state().archiveFolder();
    EXPECT_EQ(folder.parent_path().filename(), "vexo-link-demo");
    EXPECT_TRUE(
        rig.page->windowTitle().endsWith(QString::fromUtf8("Vexo Link \u2014 simulated Vexo")))
        << rig.page->windowTitle().toStdString();
    EXPECT_TRUE(visibleTexts(rig.page.get())
                    .filter(QStringLiteral("Connected on /dev/ttyACM0, a simulated Vexo"))
                    .size() == 1)
        << visibleTexts(rig.page.get()).join(" | ").toStdString();
    rig.state().onReadData();
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(listArchive(folder).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path().parent_path() / "vexo-link"));
    EXPECT_TRUE(rig.page->windowTitle().endsWith(QString::fromUtf8("simulated Vexo")));
}

// A large workbook export shows its progress, keeps the window's controls off and can be
// cancelled with the button beside the progress: then nothing is written.
TEST_F(DataSafetyWindow, AWorkbookExportShowsProgressAndCanBeCancelled) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    SectionList many;
    Section oneLeg;
    oneLeg.name = "AB1";
    oneLeg.shots.resize(2);
    oneLeg.shots[1].typeShot = TypeShot::EOC;
    many.sections.assign(60000, oneLeg);
    rig.state().sectionList = std::move(many);
    emit rig.state().sectionsChanged();
    DataPage* data = rig.page->dataPage();
    const QString target = dir.filePath("many.xlsx");
    rig.dialog->answers.push_back(target);
    rig.state().launch(rig.state().onExportXLS());
    ASSERT_TRUE(processUntil([&] {
        return data->progressLabel()->isVisible() &&
               data->progressLabel()->text().startsWith("Exporting section");
    }));
    EXPECT_TRUE(rig.state().busy);
    EXPECT_FALSE(data->exportButton()->isEnabled());
    QToolButton* shown = nullptr;
    for (QToolButton* button : data->findChildren<QToolButton*>())
        if (button->isVisible() && button->text() == "Cancel export")
            shown = button;
    ASSERT_NE(shown, nullptr);
    QTest::mouseClick(shown, Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(rig.state().exportProgress);
    EXPECT_TRUE(data->exportButton()->isEnabled());
}

} // namespace
} // namespace vexo::test
