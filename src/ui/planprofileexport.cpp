#include "planprofileexport.h"

#include "myhomepagestate.h"

#include <QActionGroup>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <memory>

namespace vexo {

QMenu* makePlanProfileMenu(QWidget* parent, std::function<void(PrintOptions)> chosen) {
    auto* menu = new QMenu(QStringLiteral("Export plan and profile (PDF)"), parent);
    auto* papers = new QActionGroup(menu);
    QAction* a4 = papers->addAction(QStringLiteral("Paper A4"));
    QAction* letter = papers->addAction(QStringLiteral("Paper Letter"));
    a4->setCheckable(true);
    letter->setCheckable(true);
    (localePaper() == Paper::A4 ? a4 : letter)->setChecked(true);
    const auto offer = [&](const QString& text, int scale) {
        QObject::connect(menu->addAction(text), &QAction::triggered, menu, [=] {
            chosen(PrintOptions{scale, letter->isChecked() ? Paper::Letter : Paper::A4, {}});
        });
    };
    offer(QStringLiteral("Fit to page"), 0);
    for (const int scale : printScales())
        offer(QString::fromStdString(scaleText(scale)), scale);
    menu->addSeparator();
    menu->addAction(a4);
    menu->addAction(letter);
    return menu;
}

QCoro::Task<> exportPlanProfile(MyHomePageState& state, SectionList sections,
                                PrintOptions options) {
    options.declination = state.surveyDeclination;
    const QString title = QStringLiteral("Export plan and profile (PDF)");
    // Shown while the pages are drawn; it lives as long as the export, unless the window it was
    // opened over goes first and takes it along.
    const QPointer<QProgressDialog> progress = new QProgressDialog(QApplication::activeWindow());
    progress->setWindowTitle(title);
    progress->setLabelText(QStringLiteral("Writing the PDF…"));
    progress->setCancelButtonText(QStringLiteral("Cancel"));
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    progress->reset();
    progress->hide();
    QObject::connect(progress, &QProgressDialog::canceled, &state,
                     [&state] { state.onCancelExport(); });
    QObject::connect(
        &state, &MyHomePageState::refreshRequested, progress.data(), [&state, progress] {
            const auto& now = state.exportProgress;
            if (!now || !now->writing)
                return;
            progress->setMaximum(static_cast<int>(now->total));
            progress->setValue(static_cast<int>(now->done));
            progress->setLabelText(
                QStringLiteral("Writing page %1 of %2…")
                    .arg(QLocale().toString(
                             static_cast<qulonglong>(std::min(now->done + 1, now->total))),
                         QLocale().toString(static_cast<qulonglong>(now->total))));
            progress->show();
        });
    // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
    std::function<MyHomePageState::PagedExport()> layOut = [sections = std::move(sections),
                                                            options] {
        auto job = std::make_shared<const PrintJob>(planProfileJob(sections, options));
        return MyHomePageState::PagedExport{
            job->pageCount(), [job](const std::filesystem::path& path, const auto& progress) {
                return writePrintJob(*job, path, progress);
            }};
    };
    co_await state.onExportPaged(title, QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"),
                                 std::move(layOut));
    if (progress) {
        progress->hide();
        progress->deleteLater();
    }
}

} // namespace vexo
