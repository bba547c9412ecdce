// The printed plan and profile from the window: its pages counted before anything is written,
// a long print asked about first, drawn on a worker with a progress dialog whose Cancel leaves
// nothing behind, and turned to true north when the declination is known.

#include "windowrig.h"

#include "datapage.h"
#include "decoder.h"
#include "dumpbuilder.h"
#include "planprofileexport.h"
#include "process.h"
#include "snackbar.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>

#include <regex>

using namespace vexo;
using namespace vexo::test;
using vexo::testing::DumpBuilder;

namespace {

// A section of three 300 m shots east: at 1:100 dozens of pages of plan and of profile.
SectionList longSection() {
    const std::vector<std::uint8_t> dump =
        DumpBuilder()
            .header(2, 23, 7, 14, 9, 5, "LNG", 0)
            .record({.kind = 2, .headingOut = 900, .lengthCm = 30000})
            .record({.kind = 2, .headingOut = 900, .lengthCm = 30000})
            .record({.kind = 2, .headingOut = 900, .lengthCm = 30000})
            .eoc()
            .data();
    SectionList list;
    analyzeTransferBuffer(dump, list, FixedClock({2024, 1, 1, 0, 0, 0}));
    return list;
}

int pdfPages(const QString& pdf) {
    const Outcome r = runProcess("pdfinfo", {pdf.toStdString()}, "/tmp");
    const auto at = r.out.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 6));
}

QProgressDialog* shownProgress() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

TEST(PrintExport, LongPrintAsksFirstAndCancelWritesNothing) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    const SectionList list = longSection();
    ASSERT_EQ(list.sections.size(), 1u);
    const PrintOptions atScale{100, Paper::A4, {}};
    const std::size_t pages = planProfileJob(list, atScale).pageCount();
    ASSERT_GT(pages, MyHomePageState::kPagesToAsk);
    QTemporaryDir dir;
    const QString question = QStringLiteral("The PDF has %1 pages. Write all of them?")
                                 .arg(QLocale().toString(static_cast<qulonglong>(pages)));

    const struct {
        const char* name;
        bool answer;
        bool cancel;
        bool written;
        QString notice;
    } cases[] = {
        {"declined", false, false, false, {}},
        {"written", true, false, true, QStringLiteral("Saved written.pdf")},
        {"cancelled", true, true, false, QStringLiteral("Export cancelled: nothing written")},
    };
    for (const auto& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        rig.dialog->confirmations.clear();
        rig.dialog->titles.clear();
        rig.dialog->confirmAnswers.push_back(c.answer);
        rig.dialog->answers.push_back(file);
        rig.state().launch(exportPlanProfile(rig.state(), list, atScale));
        // Cancel as soon as the progress dialog shows, before the worker's first page: at the
        // refresh that shows it, or at once where the pages were laid out before the launch
        // returned and the writing began inside it.
        QObject guard;
        bool cancelled = false;
        const auto cancelShown = [&] {
            const auto& now = rig.state().exportProgress;
            QProgressDialog* progress = shownProgress();
            if (!progress || cancelled || !now || !now->writing)
                return;
            cancelled = true;
            EXPECT_EQ(progress->maximum(), static_cast<int>(pages));
            QPushButton* cancel = progress->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), "Cancel");
            cancel->click();
        };
        if (c.cancel) {
            QObject::connect(&rig.state(), &MyHomePageState::refreshRequested, &guard, cancelShown);
            // A layout done before the launch returned has shown the dialog already.
            cancelShown();
        }
        ASSERT_TRUE(rig.idle()) << c.name;
        EXPECT_EQ(cancelled, c.cancel) << c.name;
        ASSERT_EQ(rig.dialog->confirmations.size(), 1u) << c.name;
        EXPECT_EQ(rig.dialog->confirmations[0], question);
        // Declined: not even the save dialog.
        EXPECT_EQ(rig.dialog->titles.size(), c.answer ? 1u : 0u) << c.name;
        if (!c.answer)
            rig.dialog->answers.clear();
        EXPECT_EQ(QFileInfo::exists(file), c.written) << c.name;
        if (c.written) {
            EXPECT_EQ(pdfPages(file), static_cast<int>(pages));
        }
        if (!c.notice.isEmpty()) {
            EXPECT_EQ(rig.page->snackbar()->text(), c.notice) << c.name;
        }
        EXPECT_EQ(shownProgress(), nullptr) << c.name;
        EXPECT_FALSE(rig.state().exportProgress.has_value());
    }
}

// One export at a time, whichever it is: a workbook asked for while a PDF is written is refused,
// and the Data page's "Cancel export" (its button, and Esc's) stops the PDF, nothing written.
TEST(PrintExport, OneExportAtATimeAndTheDataPageCancelsIt) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    const SectionList list = longSection();
    rig.state().sectionList = list;
    emit rig.state().sectionsChanged();
    const PrintOptions atScale{100, Paper::A4, {}};
    QTemporaryDir dir;
    const QString pdf = dir.filePath("plan.pdf");
    const QString workbook = dir.filePath("sections.xlsx");
    rig.dialog->answers.push_back(pdf);
    QStringList notices;
    QObject guard;
    QObject::connect(&rig.state(), &MyHomePageState::notice, &guard,
                     [&](const QString& text) { notices << text; });
    DataPage* data = rig.page->dataPage();
    bool cancelled = false;
    QObject::connect(&rig.state(), &MyHomePageState::refreshRequested, &guard, [&] {
        const auto& now = rig.state().exportProgress;
        if (cancelled || !now || !now->writing)
            return;
        cancelled = true;
        EXPECT_EQ(now->counted, "page");
        rig.dialog->answers.push_back(workbook);
        rig.state().launch(rig.state().onExportXLS());
        EXPECT_EQ(notices.value(0), "Another export is under way");
        EXPECT_EQ(rig.state().exportProgress->counted, "page");
        data->refreshFromState();
        ASSERT_TRUE(data->cancelButton()->isVisibleTo(data));
        EXPECT_EQ(data->cancelButton()->text(), "Cancel export");
        data->cancelButton()->click();
    });
    rig.state().launch(exportPlanProfile(rig.state(), list, atScale));
    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_FALSE(QFileInfo::exists(workbook));
    EXPECT_EQ(notices,
              QStringList({"Another export is under way", "Export cancelled: nothing written"}));
    EXPECT_FALSE(rig.state().exportProgress.has_value());
    data->refreshFromState();
    EXPECT_FALSE(data->cancelButton()->isVisibleTo(data));
}

// A short print asks nothing; with a declination the plan says true north.
TEST(PrintExport, ShortPrintAsksNothingAndFollowsTheDeclination) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    QTemporaryDir dir;
    const struct {
        QString typed;
        const char* north;
    } cases[] = {{QString(), "magnetic north"},
                 {QStringLiteral("3.5"), "true north (declination 3.5°)"}};
    for (const auto& c : cases) {
        rig.state().onDeclinationEntered(c.typed);
        const QString file = dir.filePath(QStringLiteral("short.pdf"));
        QFile::remove(file);
        rig.dialog->answers.push_back(file);
        rig.state().launch(exportPlanProfile(rig.state(), longSection(), PrintOptions{}));
        ASSERT_TRUE(rig.idle());
        EXPECT_TRUE(rig.dialog->confirmations.empty());
        EXPECT_EQ(pdfPages(file), 2);
        const Outcome text = runProcess("pdftotext", {file.toStdString(), "-"}, "/tmp");
        EXPECT_NE(text.out.find(c.north), std::string::npos) << text.out;
    }
    rig.state().onDeclinationEntered(QString());
}
