#include "planprint.h"

#include "filewriter.h"
#include "maplayout.h"
#include "plandrawing.h"
#include "profiledrawing.h"
#include "sectiongeometry.h"
#include "sectiontext.h"
#include "text.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <span>

namespace vexo {
namespace {

constexpr int kDotsPerInch = 1200;
constexpr double kDotsPerMm = kDotsPerInch / 25.4;
constexpr double kPageMarginMm = 10.0;
constexpr double kTitleBlockMm = 24.0;
constexpr double kDrawingMarginMm = 8.0; // room around the stations for their numbers
constexpr double kOverlapMm = 10.0;

double dotsPerMetre(int scale) {
    return 1000.0 / scale * kDotsPerMm;
}

// One page's furniture: the frame of the title block and its lines.
void paintTitleBlock(QPainter& painter, const QRectF& block, const QStringList& lines,
                     const DrawingStyle& style) {
    painter.save();
    painter.setPen(QPen(style.text, 1.0 * style.unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(block);
    QFont bold = style.font;
    bold.setPointSizeF(style.font.pointSizeF() * 1.4);
    bold.setBold(true);
    double y = block.top() + 1.5 * kDotsPerMm;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QFont& font = i == 0 ? bold : style.font;
        painter.setFont(font);
        const double h = style.metrics(font).height();
        painter.drawText(
            QRectF(block.left() + 2 * kDotsPerMm, y, block.width() - 4 * kDotsPerMm, h),
            Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        y += h * 1.15;
    }
    painter.restore();
}

QStringList titleLines(const Section& section, const SectionGeometry& g, const QString& what,
                       const QString& scale, const QString& page) {
    const LocalDateTime& d = section.dateSurvey;
    return {shownSectionName(section.name) + QStringLiteral(" — ") + what,
            QStringLiteral("Date %1 %2:%3 · Direction %4 · %5")
                .arg(QString::fromStdString(formatDate(d)))
                .arg(d.hour, 2, 10, QLatin1Char('0'))
                .arg(d.minute, 2, 10, QLatin1Char('0'))
                .arg(QString::fromLatin1(name(section.direction)), shotCountText(g)),
            QStringLiteral("Length %1 m (%2 m horizontal) · Deepest %3 m at station %4")
                .arg(QString::number(g.totalLength, 'f', 2),
                     QString::number(g.horizontalLength, 'f', 2),
                     QString::fromStdString(formatNumber(g.maxDepth)))
                .arg(g.deepest),
            QStringLiteral("Scale %1 · %2 · Vexo Link").arg(scale, page)};
}

class PdfPages {
public:
    explicit PdfPages(QPdfWriter& writer)
        : m_writer(writer) {}

    void next() {
        if (m_pages++ > 0)
            m_writer.newPage();
    }

private:
    QPdfWriter& m_writer;
    int m_pages = 0;
};

void printPlan(QPainter& painter, PdfPages& pages, const Section& section, const SectionGeometry& g,
               const PrintOptions& options, const QRectF& page, const DrawingStyle& style) {
    const QRectF area(page.left(), page.top(), page.width(),
                      page.height() - (kTitleBlockMm + 2.0) * kDotsPerMm);
    const double areaW = area.width() / kDotsPerMm;
    const double areaH = area.height() / kDotsPerMm;
    const double widthMetres = g.max.x - g.min.x;
    const double heightMetres = g.max.y - g.min.y;
    const int scale = options.scale > 0
                          ? options.scale
                          : fitScale(widthMetres, heightMetres, areaW - 2 * kDrawingMarginMm,
                                     areaH - 2 * kDrawingMarginMm);
    const double perMetre = dotsPerMetre(scale);
    const double drawingW = widthMetres * 1000.0 / scale + 2 * kDrawingMarginMm;
    const double drawingH = heightMetres * 1000.0 / scale + 2 * kDrawingMarginMm;
    const std::vector<PageTile> tiles = tilePages(drawingW, drawingH, areaW, areaH, kOverlapMm);
    // A 10 m grid, coarser where its lines would come closer than 5 mm.
    double grid = 10.0;
    while (grid * perMetre < 5.0 * kDotsPerMm)
        grid *= 10.0;
    const int columns = tiles.back().column + 1;
    const int rows = tiles.back().row + 1;
    const PlanDrawing plan(g);
    for (const PageTile& tile : tiles) {
        pages.next();
        MapTransform t;
        t.scale = perMetre;
        // A plan on one page stands in its middle.
        const double spareW = tiles.size() == 1 ? std::max(0.0, areaW - drawingW) / 2.0 : 0.0;
        const double spareH = tiles.size() == 1 ? std::max(0.0, areaH - drawingH) / 2.0 : 0.0;
        t.origin = QPointF(
            area.left() + (spareW + kDrawingMarginMm - tile.left) * kDotsPerMm - g.min.x * perMetre,
            area.top() + (spareH + kDrawingMarginMm - tile.top) * kDotsPerMm + g.max.y * perMetre);
        plan.paint(painter, t, area, style, grid);

        const int number = tile.row * columns + tile.column + 1;
        QString pageText = QStringLiteral("grid %1").arg(QString::fromStdString(metresText(grid)));
        if (tiles.size() > 1) {
            pageText += QStringLiteral(" · plan page %1 of %2 (row %3 of %4, column %5 of %6)")
                            .arg(number)
                            .arg(tiles.size())
                            .arg(tile.row + 1)
                            .arg(rows)
                            .arg(tile.column + 1)
                            .arg(columns);
            // The overlap with each neighbour dashed, and the neighbour's number at that edge.
            painter.save();
            QPen dashed(style.secondary, 1.0 * style.unit, Qt::DashLine);
            painter.setPen(dashed);
            painter.setFont(style.font);
            const double overlap = kOverlapMm * kDotsPerMm;
            const auto mark = [&](int column, int row, const QLineF& line, const QRectF& textBox,
                                  Qt::Alignment align) {
                if (column < 0 || row < 0 || column >= columns || row >= rows)
                    return;
                painter.drawLine(line);
                painter.drawText(textBox, align,
                                 QStringLiteral("page %1").arg(row * columns + column + 1));
            };
            const double h = style.metrics().height();
            mark(tile.column - 1, tile.row,
                 QLineF(area.left() + overlap, area.top(), area.left() + overlap, area.bottom()),
                 QRectF(area.left(), area.center().y() - h / 2, overlap * 3, h), Qt::AlignLeft);
            mark(tile.column + 1, tile.row,
                 QLineF(area.right() - overlap, area.top(), area.right() - overlap, area.bottom()),
                 QRectF(area.right() - overlap * 3, area.center().y() - h / 2, overlap * 3, h),
                 Qt::AlignRight);
            mark(tile.column, tile.row - 1,
                 QLineF(area.left(), area.top() + overlap, area.right(), area.top() + overlap),
                 QRectF(area.center().x() - overlap * 1.5, area.top(), overlap * 3, h),
                 Qt::AlignHCenter);
            mark(
                tile.column, tile.row + 1,
                QLineF(area.left(), area.bottom() - overlap, area.right(), area.bottom() - overlap),
                QRectF(area.center().x() - overlap * 1.5, area.bottom() - h, overlap * 3, h),
                Qt::AlignHCenter);
            painter.restore();
        }
        paintNorthArrow(painter,
                        QPointF(area.right() - 8 * kDotsPerMm, area.top() + 4 * kDotsPerMm),
                        14 * kDotsPerMm, style);
        paintScaleBar(painter,
                      QPointF(area.left() + 4 * kDotsPerMm, area.bottom() - 4 * kDotsPerMm),
                      scaleBar(area.width() / perMetre), perMetre, style);
        paintTitleBlock(painter,
                        QRectF(page.left(), page.bottom() - kTitleBlockMm * kDotsPerMm,
                               page.width(), kTitleBlockMm * kDotsPerMm),
                        titleLines(section, g, QStringLiteral("plan"),
                                   QString::fromStdString(scaleText(scale)), pageText),
                        style);
    }
}

void printProfile(QPainter& painter, PdfPages& pages, const Section& section,
                  const SectionGeometry& g, const PrintOptions& options, const QRectF& page,
                  const DrawingStyle& style) {
    pages.next();
    QRectF rect(page.left(), page.top(), page.width(),
                std::min(page.height() - (kTitleBlockMm + 2.0) * kDotsPerMm, page.width()));
    const ProfileDrawing profile(g);
    const ProfileTransform fitted = profile.fit(rect, style);
    QRectF plot = profile.plotArea(rect, style);
    // At the plan's scale when it fits, else at the round scale that does.
    const int fits = fitScale(profile.distanceSpan(), profile.depthSpan() * fitted.exaggeration,
                              plot.width() / kDotsPerMm, plot.height() / kDotsPerMm);
    const int scale = std::max(options.scale, fits);
    // The frame as high as the drawing needs, with some room, at least a third of its width.
    const double drawnHeight = profile.depthSpan() * dotsPerMetre(scale) * fitted.exaggeration;
    rect.setHeight(
        std::min(rect.height(), std::max(rect.width() / 3.0, drawnHeight + 20 * kDotsPerMm +
                                                                 rect.height() - plot.height())));
    plot = profile.plotArea(rect, style);
    const ProfileTransform t =
        profile.centred(rect, style, dotsPerMetre(scale), fitted.exaggeration);
    profile.paint(painter, t, rect, style);
    paintScaleBar(painter, QPointF(plot.left() + 4 * kDotsPerMm, rect.bottom() + 10 * kDotsPerMm),
                  scaleBar(plot.width() / t.scale), t.scale, style);
    paintTitleBlock(painter,
                    QRectF(page.left(), page.bottom() - kTitleBlockMm * kDotsPerMm, page.width(),
                           kTitleBlockMm * kDotsPerMm),
                    titleLines(section, g, QStringLiteral("profile"),
                               QString::fromStdString(scaleText(scale)),
                               ProfileDrawing::exaggerationText(t.exaggeration)),
                    style);
}

} // namespace

Paper localePaper() {
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? Paper::Letter
                                                                              : Paper::A4;
}

QByteArray planProfilePdf(const SectionList& list, const PrintOptions& options) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Vexo Link"));
        writer.setTitle(QStringLiteral("Plan and profile"));
        writer.setResolution(kDotsPerInch);
        writer.setPageLayout(
            QPageLayout(QPageSize(options.paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter),
                        QPageLayout::Portrait,
                        QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                        QPageLayout::Millimeter));
        QPainter painter(&writer);
        const DrawingStyle style = DrawingStyle::paper(&writer, kDotsPerInch);
        const QRectF page =
            QRectF(writer.pageLayout().paintRectPixels(kDotsPerInch))
                .translated(-writer.pageLayout().paintRectPixels(kDotsPerInch).topLeft());
        PdfPages pages(writer);
        for (const Section& section : list.sections) {
            const SectionGeometry g = sectionGeometry(section);
            printPlan(painter, pages, section, g, options, page, style);
            printProfile(painter, pages, section, g, options, page, style);
        }
        if (list.sections.empty()) {
            pages.next();
            painter.setFont(style.font);
            painter.drawText(page, Qt::AlignCenter, QStringLiteral("No sections."));
        }
    }
    return buffer.data();
}

void writePlanProfilePdf(const SectionList& list, const PrintOptions& options,
                         const std::filesystem::path& path) {
    const QByteArray pdf = planProfilePdf(list, options);
    writeFileReplacing(path, std::span(reinterpret_cast<const std::uint8_t*>(pdf.constData()),
                                       static_cast<std::size_t>(pdf.size())));
}

} // namespace vexo
