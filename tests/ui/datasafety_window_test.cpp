// The window under the faults a surveyor meets: a list that shrinks while it is painted, and
// outside texts that must stay text.

#include "windowrig.h"

#include "datapage.h"
#include "surveymemory.h"

#include <QLabel>
#include <QTest>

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
            rig.sim->setTiming({.chunkSize = 32, .bytesPerSecond = allSections / 2.0});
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
        EXPECT_EQ(rig.state().sectionList.sections.size(), 5u);
        EXPECT_EQ(cardCount(*data), 5u);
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

} // namespace
} // namespace vexo::test
