#include "planprofileexport.h"

#include "myhomepagestate.h"

#include <QActionGroup>
#include <QMenu>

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
    // Not a coroutine itself: the sections go straight into the operation's frame.
    return state.onExportDrawn(QStringLiteral("Export plan and profile (PDF)"),
                               QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"),
                               [sections = std::move(sections), options](const auto& path) {
                                   writePlanProfilePdf(sections, options, path);
                               });
}

} // namespace vexo
