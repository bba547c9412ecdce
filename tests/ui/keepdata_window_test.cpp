// The window's side of keeping the surveyor's data: nothing to save means the save controls are
// off and say why, new sections are marked on their cards, and the archived downloads are one
// menu away, with or without the instrument.

#include "windowrig.h"

#include "datapage.h"
#include "dmpfile.h"
#include "recentdownloadsmenu.h"
#include "sectionlistmodel.h"
#include "sectionlistview.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace vexo::test {
namespace {

TEST(KeepDataWindow, SaveAndExportAreOffUntilThereIsSomethingToSave) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    DataPage* data = rig.page->dataPage();
    ASSERT_NE(data, nullptr);
    // One name serves three purposes: the tooltip when the control is on, the start of the tooltip
    // when it is off, and the accessible name.
    const struct {
        QToolButton* button;
        const char* name;
    } controls[] = {{data->saveButton(), "Save as DMP"},
                    {data->exportButton(), "Export as XLS"},
                    {data->surveyExportButton(), "Export for survey software"}};
    for (const auto& c : controls) {
        EXPECT_FALSE(c.button->isEnabled()) << c.name;
        EXPECT_EQ(c.button->toolTip(), QString(c.name) + ": nothing to save yet");
        EXPECT_EQ(c.button->accessibleName(), c.name);
    }
    // Called on the state directly, since the subject is how the three controls react and not the
    // button that starts a download.
    rig.state().onReadData();
    ASSERT_TRUE(rig.idle());
    for (const auto& c : controls) {
        EXPECT_TRUE(c.button->isEnabled()) << c.name;
        EXPECT_EQ(c.button->toolTip(), c.name);
    }
}

TEST(KeepDataWindow, NewSectionsAreMarkedOnTheirCards) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    // The first download makes its sections known, so that in the second one only the section
    // added in between counts as new.
    rig.state().onReadData();
    ASSERT_TRUE(rig.idle());
    auto& memory = rig.sim->memory();
    // The added section is a copy of the first with another name, placed at the end, so its card
    // is the last row.
    memory.push_back(memory.front());
    memory.back().section.name = "NEW";
    rig.state().onReadData();
    ASSERT_TRUE(rig.idle());
    DataPage& data = *rig.page->dataPage();
    const SectionListModel& model = *data.sectionModel();
    ASSERT_EQ(cardCount(data), memory.size());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(data.list());
    // Cards are not widgets of their own, so their names are read through the list's accessible
    // children. Equal counts let a row number serve as the child index.
    ASSERT_EQ(list->childCount(), model.rowCount());
    const auto nameOf = [&](int row) { return list->child(row)->text(QAccessible::Name); };
    const int last = model.rowCount() - 1;
    for (int row = 0; row <= last; ++row) {
        const bool fresh = row == last;
        EXPECT_EQ(model.index(row).data(SectionListModel::IsNewRole).toBool(), fresh) << row;
        EXPECT_EQ(nameOf(row).endsWith(", new"), fresh) << nameOf(row).toStdString();
    }
    EXPECT_TRUE(data.noticeLabel()->text().endsWith("(1 new)"));
    // The badge is drawn: the marked card looks different once the page state unmarks it.
    data.list()->setCurrentRow(last);
    const auto lastCard = [&] {
        data.list()->viewport()->repaint();
        return data.list()->viewport()->grab(cardRect(data, last)).toImage();
    };
    const QImage marked = lastCard();
    ASSERT_FALSE(marked.isNull());
    // The flags keep their number and all become false. The page does not see this until
    // refreshFromState is called.
    rig.state().sectionIsNew.assign(rig.state().sectionIsNew.size(), false);
    data.refreshFromState();
    EXPECT_NE(lastCard(), marked);
    EXPECT_FALSE(nameOf(last).endsWith(", new"));
}

TEST(KeepDataWindow, RecentDownloadsListsTheArchiveAndOpensAChoice) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    QToolButton* recent = rig.page->dataPage()->recentButton();
    EXPECT_EQ(recent->accessibleName(), "Recent downloads");
    EXPECT_EQ(recent->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    auto* menu = qobject_cast<RecentDownloadsMenu*>(recent->menu());
    ASSERT_NE(menu, nullptr);
    menu->fill();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_FALSE(menu->actions()[0]->isEnabled()) << "nothing archived yet";

    rig.state().onReadData();
    ASSERT_TRUE(rig.idle());
    const auto count = rig.state().sectionList.sections.size();
    menu->fill();
    // The download, then after a separator the same offered for the cave and "Show all
    // downloads…".
    ASSERT_EQ(menu->actions().size(), 4);
    ASSERT_NE(menu->actions()[2]->menu(), nullptr);
    EXPECT_EQ(menu->actions()[2]->menu()->title(), "Add to cave");
    EXPECT_EQ(menu->actions()[3]->text(), QString::fromUtf8("Show all downloads\u2026"));
    EXPECT_EQ(menu->actions()[0]->text(),
              QString("2024-05-20 10:45, SN E6614C311B4A7D29, %1 sections")
                  .arg(static_cast<qulonglong>(count)));

    // Choosing it opens the download as a dump, replacing what is shown.
    rig.state().sectionList.sections.clear();
    menu->actions()[0]->trigger();
    ASSERT_TRUE(processUntil([&] { return !rig.state().openedDump.isEmpty(); }));
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.state().sectionList.sections.size(), count);
    EXPECT_EQ(rig.state().transferBuffer, rig.sim->dump());
}

// This layout has no toolbar of the Data page, so the window offers a button of its own that leads
// to the same kind of menu.
TEST(KeepDataWindow, WithoutTheInstrumentRecentDownloadsIsOffered) {
    auto options = instantOptions();
    options.pluggedIn = false;
    WindowRig rig(options);
    ASSERT_TRUE(rig.start());
    QPushButton* recent = rig.page->recentDownloadsButton();
    EXPECT_TRUE(recent->isVisible());
    EXPECT_EQ(recent->accessibleName(), "Recent downloads");
    EXPECT_NE(qobject_cast<RecentDownloadsMenu*>(recent->menu()), nullptr);
}

// A FIFO named on the command line is refused at once: nothing waits for a writer that never
// comes, so the window closes as soon as it is asked to.
TEST(KeepDataWindow, AFifoIsRefusedAndTheWindowStillCloses) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.dmp");
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and none
    // does here. The refusal therefore has to come from the kind of file, before its content is
    // read.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // Held by pointer so that the window can be destroyed inside the test, while the folder with
    // the FIFO still exists.
    auto rig = std::make_unique<WindowRig>();
    ASSERT_TRUE(rig->start());
    rig->page->openFile(fifo);
    ASSERT_TRUE(processUntil([&] { return rig->state().dataNotice.startsWith("pipe.dmp"); }));
    EXPECT_EQ(rig->state().dataNotice, "pipe.dmp is not a Vexo dump: it is not a regular file");
    EXPECT_FALSE(rig->state().busy);
    rig->page->close();
    // Destroying the rig is part of the test: with a read still waiting on the FIFO, closing down
    // could hang here.
    rig.reset();
}

} // namespace
} // namespace vexo::test
