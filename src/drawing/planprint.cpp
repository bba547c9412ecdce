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
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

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
constexpr double kScaleBarRoomMm = 12.0; // under a profile

// The scale is the N of 1:N and must be positive. At 1:500 a metre is 1000 / 500 = 2 mm on paper,
// about 94.5 dots.
double dotsPerMetre(int scale) {
    return 1000.0 / scale * kDotsPerMm;
}

// The paper's style for laying pages out before there is a writer: text measured at the
// writer's resolution.
DrawingStyle layoutStyle() {
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(static_cast<int>(std::lround(kDotsPerMm * 1000.0)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(kDotsPerMm * 1000.0)));
        return image;
    }();
    return DrawingStyle::paper(&device, kDotsPerInch);
}

QPageLayout pageLayout(Paper paper) {
    return QPageLayout(QPageSize(paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter),
                       QPageLayout::Portrait,
                       QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                       QPageLayout::Millimeter);
}

QRectF titleBlockRect(const QRectF& page) {
    return {page.left(), page.bottom() - kTitleBlockMm * kDotsPerMm, page.width(),
            kTitleBlockMm * kDotsPerMm};
}

// What is left of a page above the title block.
QRectF drawingArea(const QRectF& page) {
    return {page.left(), page.top(), page.width(),
            page.height() - (kTitleBlockMm + 2.0) * kDotsPerMm};
}

// The title block: its lines on the left, the legend (each survey's colour and name) on the
// right, in as many columns as it needs; what does not fit ends in "… and N more".
void paintTitleBlock(QPainter& painter, const QRectF& block, const QStringList& lines,
                     const std::vector<LegendEntry>& legend, const DrawingStyle& style) {
    painter.save();
    painter.setPen(QPen(style.text, 1.0 * style.unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(block);
    QFont bold = style.font;
    bold.setPointSizeF(style.font.pointSizeF() * 1.4);
    bold.setBold(true);
    const double pad = 2 * kDotsPerMm;
    const QFontMetricsF metrics = style.metrics();
    double textWidth = 0.0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        textWidth = std::max(textWidth,
                             style.metrics(i == 0 ? bold : style.font).horizontalAdvance(lines[i]));
    const double legendLeft =
        std::min(block.left() + pad + textWidth + 2 * pad, block.left() + block.width() * 0.6);
    double y = block.top() + 1.5 * kDotsPerMm;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QFont& font = i == 0 ? bold : style.font;
        painter.setFont(font);
        const double h = style.metrics(font).height();
        painter.drawText(QRectF(block.left() + pad, y, legendLeft - block.left() - 2 * pad, h),
                         Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        y += h * 1.15;
    }

    painter.setFont(style.font);
    const double h = metrics.height() * 1.1;
    const double swatch = 6 * kDotsPerMm;
    const double columnWidth = 45 * kDotsPerMm;
    const int rows = std::max(1, static_cast<int>((block.height() - pad) / h));
    const int columns =
        std::max(1, static_cast<int>((block.right() - legendLeft - pad) / columnWidth));
    const std::size_t room = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    const std::size_t shown = legend.size() > room ? room - 1 : legend.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const double x = legendLeft + static_cast<double>(i / rows) * columnWidth;
        const double top = block.top() + pad / 2 + static_cast<double>(i % rows) * h;
        painter.setPen(QPen(legend[i].colour, 2.0 * style.unit));
        painter.drawLine(QPointF(x, top + h / 2), QPointF(x + swatch, top + h / 2));
        painter.setPen(style.text);
        painter.drawText(
            QRectF(x + swatch + kDotsPerMm, top, columnWidth - swatch - 2 * kDotsPerMm, h),
            Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(legend[i].name, Qt::ElideRight,
                               columnWidth - swatch - 2 * kDotsPerMm));
    }
    if (shown < legend.size()) {
        const double x = legendLeft + static_cast<double>(shown / rows) * columnWidth;
        const double top = block.top() + pad / 2 + static_cast<double>(shown % rows) * h;
        painter.drawText(QRectF(x, top, columnWidth, h), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("… and %1 more").arg(legend.size() - shown));
    }
    painter.restore();
}

// The tiles of a drawing `width` by `height` mm on areas of `areaW` by `areaH` mm, without
// those where `shows` finds nothing; each with its number among those printed.
struct PrintedTile {
    PageTile tile;
    int number;
};

struct TileGrid {
    std::vector<PrintedTile> printed;
    int columns = 1;
    int rows = 1;

    // The printed number of the tile at `column`, `row`, 0 when it is not printed.
    int numberAt(int column, int row) const {
        for (const PrintedTile& p : printed)
            if (p.tile.column == column && p.tile.row == row)
                return p.number;
        return 0;
    }
};

TileGrid printedTiles(double width, double height, double areaW, double areaH,
                      const std::function<bool(const PageTile&)>& shows) {
    const std::vector<PageTile> tiles = tilePages(width, height, areaW, areaH, kOverlapMm);
    TileGrid grid;
    grid.columns = tiles.back().column + 1;
    grid.rows = tiles.back().row + 1;
    for (const PageTile& tile : tiles)
        if (tiles.size() == 1 || shows(tile))
            grid.printed.push_back({tile, static_cast<int>(grid.printed.size()) + 1});
    // A drawing with nothing to show still gets its page.
    if (grid.printed.empty())
        grid.printed.push_back({tiles.front(), 1});
    return grid;
}

// "plan page 3 of 7 (row 2 of 3, column 1 of 4)", or "" for a drawing on one page.
QString pageText(const QString& what, const TileGrid& grid, const PrintedTile& p) {
    if (grid.printed.size() == 1 && grid.columns * grid.rows == 1)
        return {};
    return QStringLiteral("%1 page %2 of %3 (row %4 of %5, column %6 of %7)")
        .arg(what)
        .arg(p.number)
        .arg(grid.printed.size())
        .arg(p.tile.row + 1)
        .arg(grid.rows)
        .arg(p.tile.column + 1)
        .arg(grid.columns);
}

// The overlap with each printed neighbour dashed, and the neighbour's number at that edge,
// clear of the lines and of `reserved`; returns the boxes of those numbers.
std::vector<Box> paintPageMarks(QPainter& painter, const QRectF& area, const TileGrid& grid,
                                const PageTile& tile, std::span<const Segment> lines,
                                std::span<const Box> reserved, const DrawingStyle& style) {
    std::vector<Box> boxes;
    if (grid.printed.size() < 2)
        return boxes;
    painter.save();
    painter.setPen(QPen(style.secondary, 1.0 * style.unit, Qt::DashLine));
    painter.setFont(style.font);
    const double overlap = kOverlapMm * kDotsPerMm;
    const double h = style.metrics().height();
    const auto mark = [&](int column, int row, const QLineF& line, QRectF textBox,
                          const QPointF& along, Qt::Alignment align) {
        const int number = grid.numberAt(column, row);
        if (number == 0)
            return;
        painter.drawLine(line);
        const QString text = QStringLiteral("page %1").arg(number);
        const double width = style.metrics().horizontalAdvance(text) + 2 * style.unit;
        // The text's own width, on the side of the box it is aligned to.
        if (align & Qt::AlignRight)
            textBox.setLeft(textBox.right() - width);
        else if (align & Qt::AlignHCenter)
            textBox = QRectF(textBox.center().x() - width / 2, textBox.top(), width, h);
        else
            textBox.setWidth(width);
        const double length = std::abs(along.x()) > 0 ? area.width() : area.height();
        const QRectF spot = clearSpot(
            textBox, along,
            static_cast<int>(length / 2 / (std::abs(along.x()) + std::abs(along.y()))) - 1, lines,
            reserved);
        painter.drawText(spot, Qt::AlignCenter, text);
        boxes.push_back({spot.left(), spot.top(), spot.width(), spot.height()});
    };
    const QPointF down(0, 1.5 * h);
    const QPointF across(3 * h, 0);
    mark(tile.column - 1, tile.row,
         QLineF(area.left() + overlap, area.top(), area.left() + overlap, area.bottom()),
         QRectF(area.left(), area.center().y() - h / 2, overlap * 3, h), down, Qt::AlignLeft);
    mark(tile.column + 1, tile.row,
         QLineF(area.right() - overlap, area.top(), area.right() - overlap, area.bottom()),
         QRectF(area.right() - overlap * 3, area.center().y() - h / 2, overlap * 3, h), down,
         Qt::AlignRight);
    mark(tile.column, tile.row - 1,
         QLineF(area.left(), area.top() + overlap, area.right(), area.top() + overlap),
         QRectF(area.center().x() - overlap * 1.5, area.top(), overlap * 3, h), across,
         Qt::AlignHCenter);
    mark(tile.column, tile.row + 1,
         QLineF(area.left(), area.bottom() - overlap, area.right(), area.bottom() - overlap),
         QRectF(area.center().x() - overlap * 1.5, area.bottom() - h, overlap * 3, h), across,
         Qt::AlignHCenter);
    painter.restore();
    return boxes;
}

// The title lines of a section's drawing.
TitleLines sectionTitle(const Section& section, const SectionGeometry& g, const QString& what) {
    const QString name = shownSectionName(section.name);
    const LocalDateTime d = section.dateSurvey;
    const SurveyDirection direction = section.direction;
    const QString shots = shotCountText(g);
    const QString length =
        QStringLiteral("Length %1 m (%2 m horizontal) · Deepest %3 m at station %4")
            .arg(QString::number(g.totalLength, 'f', 2),
                 QString::number(g.horizontalLength, 'f', 2),
                 QString::fromStdString(formatNumber(g.maxDepth)))
            .arg(g.deepest);
    return [=](const QString& scale, const QString& page) {
        return QStringList{name + QStringLiteral(" — ") + what,
                           QStringLiteral("Date %1 %2:%3 · Direction %4 · %5")
                               .arg(QString::fromStdString(formatDate(d)))
                               .arg(d.hour, 2, 10, QLatin1Char('0'))
                               .arg(d.minute, 2, 10, QLatin1Char('0'))
                               .arg(directionText(direction), shots),
                           length, QStringLiteral("Scale %1 · %2 · Vexo Link").arg(scale, page)};
    };
}

// What a section's pages share.
struct SectionSheets {
    SectionSheets(const Section& section, const PrintOptions& options)
        : geometry(options.declination ? turnedMap(sectionGeometry(section), *options.declination)
                                       : sectionGeometry(section))
        , plan(geometry, shownSectionName(section.name))
        , profile(geometry) {}

    SectionGeometry geometry;
    PlanDrawing plan;
    ProfileDrawing profile;
};

} // namespace

// Only the US system selects Letter; the British imperial setting is a separate value in Qt and
// gets A4.
Paper localePaper() {
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? Paper::Letter
                                                                              : Paper::A4;
}

PrintJob::PrintJob(PrintOptions options, QString title)
    : m_options(std::move(options))
    , m_title(std::move(title)) {}

QRectF PrintJob::pageRect() const {
    const QRect paint = pageLayout(m_options.paper).paintRectPixels(kDotsPerInch);
    return QRectF(QPointF(0, 0), QSizeF(paint.size()));
}

void PrintJob::add(Page page) {
    m_pages.push_back(std::move(page));
}

bool PrintJob::write(QIODevice& out, const PrintProgress& progress) const {
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("Vexo Link"));
    writer.setTitle(m_title);
    writer.setResolution(kDotsPerInch);
    writer.setPageLayout(pageLayout(m_options.paper));
    QPainter painter(&writer);
    const DrawingStyle style = DrawingStyle::paper(&writer, kDotsPerInch);
    const QRectF page = pageRect();
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (progress && !progress(i, m_pages.size()))
            return false;
        if (i > 0)
            writer.newPage();
        painter.save();
        m_pages[i](painter, page, style);
        painter.restore();
    }
    if (m_pages.empty()) {
        painter.setFont(style.font);
        painter.drawText(page, Qt::AlignCenter, QStringLiteral("Nothing to print."));
    }
    return !progress || progress(m_pages.size(), m_pages.size());
}

QByteArray PrintJob::pdf() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return buffer.data();
}

void addPlanPages(PrintJob& job, std::shared_ptr<const MapDrawing> plan, const QString& what,
                  TitleLines title) {
    const QRectF area = drawingArea(job.pageRect());
    const double areaW = area.width() / kDotsPerMm;
    const double areaH = area.height() / kDotsPerMm;
    const Point lo = plan->min();
    const Point hi = plan->max();
    const double widthMetres = hi.x - lo.x;
    const double heightMetres = hi.y - lo.y;
    const PrintOptions& options = job.options();
    const int scale = options.scale > 0
                          ? options.scale
                          : fitScale(widthMetres, heightMetres, areaW - 2 * kDrawingMarginMm,
                                     areaH - 2 * kDrawingMarginMm);
    const double perMetre = dotsPerMetre(scale);
    const double metresPerMm = scale / 1000.0;
    const double drawingW = widthMetres / metresPerMm + 2 * kDrawingMarginMm;
    const double drawingH = heightMetres / metresPerMm + 2 * kDrawingMarginMm;
    const auto grid = std::make_shared<const TileGrid>(
        printedTiles(drawingW, drawingH, areaW, areaH, [&](const PageTile& tile) {
            const double west = lo.x + (tile.left - kDrawingMarginMm) * metresPerMm;
            const double north = hi.y - (tile.top - kDrawingMarginMm) * metresPerMm;
            return plan->shows({west, north - areaH * metresPerMm},
                               {west + areaW * metresPerMm, north});
        }));
    // A 10 m grid, coarser where its lines would come closer than 5 mm.
    double gridMetres = 10.0;
    while (gridMetres * perMetre < 5.0 * kDotsPerMm)
        gridMetres *= 10.0;
    const QString scaleName = QString::fromStdString(scaleText(scale));
    const QString north = northText(options.declination);
    for (const PrintedTile& printed : grid->printed) {
        job.add([=](QPainter& painter, const QRectF& page, const DrawingStyle& style) {
            const PageTile& tile = printed.tile;
            const QRectF area = drawingArea(page);
            MapTransform t;
            t.scale = perMetre;
            // A plan on one page stands in its middle.
            const bool alone = grid->columns * grid->rows == 1;
            const double spareW = alone ? std::max(0.0, areaW - drawingW) / 2.0 : 0.0;
            const double spareH = alone ? std::max(0.0, areaH - drawingH) / 2.0 : 0.0;
            t.origin = QPointF(area.left() + (spareW + kDrawingMarginMm - tile.left) * kDotsPerMm -
                                   lo.x * perMetre,
                               area.top() + (spareH + kDrawingMarginMm - tile.top) * kDotsPerMm +
                                   hi.y * perMetre);

            // Below the row of grid coordinates along the top edge.
            const QPointF tip(area.right() - 8 * kDotsPerMm, area.top() + 9 * kDotsPerMm);
            const double arrow = 14 * kDotsPerMm;
            // The arrow's words stand left of the page's edge.
            const Box arrowBox = northArrowBox(tip, arrow, style, north);
            const QPointF arrowAt =
                tip -
                QPointF(std::max(0.0, arrowBox.left + arrowBox.width - (area.right() - kDotsPerMm)),
                        0.0);
            const QPointF barAt(area.left() + 4 * kDotsPerMm, area.bottom() - 4 * kDotsPerMm);
            const double bar = scaleBar(area.width() / perMetre);
            const std::vector<Box> furniture{northArrowBox(arrowAt, arrow, style, north),
                                             scaleBarBox(barAt, bar, perMetre, style)};
            std::vector<Box> kept = paintGrid(painter, t, area, style, gridMetres, furniture);
            kept.insert(kept.end(), furniture.begin(), furniture.end());
            const std::vector<Segment> lines = plan->deviceLines(t);
            for (const Box& box : paintPageMarks(painter, area, *grid, tile, lines, kept, style))
                kept.push_back(box);
            plan->paint(painter, t, area, style, 0.0, kept);
            paintNorthArrow(painter, arrowAt, arrow, style, north);
            paintScaleBar(painter, barAt, bar, perMetre, style);

            QString text =
                QStringLiteral("grid %1").arg(QString::fromStdString(metresText(gridMetres)));
            const QString where = pageText(what, *grid, printed);
            if (!where.isEmpty())
                text += QStringLiteral(" · ") + where;
            paintTitleBlock(painter, titleBlockRect(page), title(scaleName, text),
                            plan->legend(style), style);
        });
    }
}

void addProfilePages(PrintJob& job, std::shared_ptr<const ProfileDrawing> profile,
                     LegendEntry legend, TitleLines title) {
    const QRectF full =
        drawingArea(job.pageRect()).adjusted(0, 0, 0, -kScaleBarRoomMm * kDotsPerMm);
    const QRectF plot = profile->plotArea(full, layoutStyle());
    const double plotW = plot.width() / kDotsPerMm;
    const double plotH = plot.height() / kDotsPerMm;
    const double distance = profile->distanceSpan();
    const double depth = profile->depthSpan();
    const PrintOptions& options = job.options();
    // True to scale unless the section would be drawn thinner than a sixth of the plot.
    const double flatBelowMm = plotH / 6.0;
    double exaggeration = 1.0;
    int scale = options.scale;
    if (scale <= 0) {
        const ProfileScale fitted = profileScale(distance, depth, plotW - 2 * kDrawingMarginMm,
                                                 plotH - 2 * kDrawingMarginMm, flatBelowMm);
        exaggeration = fitted.exaggeration;
        scale = fitScale(distance, depth * exaggeration, plotW - 2 * kDrawingMarginMm,
                         plotH - 2 * kDrawingMarginMm);
    } else if (depth > 0.0) {
        const double drawnMm = depth * 1000.0 / scale;
        for (const double candidate : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0}) {
            // Not taller than a page for the sake of it.
            if (candidate > 1.0 && drawnMm * candidate > plotH - 2 * kDrawingMarginMm)
                break;
            exaggeration = candidate;
            if (drawnMm * candidate >= flatBelowMm)
                break;
        }
    }
    const double perMetre = dotsPerMetre(scale);
    const double metresPerMm = scale / 1000.0;
    const double drawingW = distance / metresPerMm + 2 * kDrawingMarginMm;
    const double drawingH = depth * exaggeration / metresPerMm + 2 * kDrawingMarginMm;
    const double top = profile->minDepth();
    const auto grid = std::make_shared<const TileGrid>(
        printedTiles(drawingW, drawingH, plotW, plotH, [&](const PageTile& tile) {
            const double from = (tile.left - kDrawingMarginMm) * metresPerMm;
            const double upper = top + (tile.top - kDrawingMarginMm) * metresPerMm / exaggeration;
            const double lower = upper + plotH * metresPerMm / exaggeration;
            const std::span<const ProfilePoint> points = profile->points();
            for (std::size_t i = 0; i < points.size(); ++i) {
                const ProfilePoint& a = points[i];
                const ProfilePoint& b = points[i + 1 < points.size() ? i + 1 : i];
                if (segmentMeetsRect(a.distance, a.depth, b.distance, b.depth, from, upper,
                                     from + plotW * metresPerMm, lower))
                    return true;
            }
            return false;
        }));
    const QString scaleName = QString::fromStdString(scaleText(scale));
    const bool alone = grid->columns * grid->rows == 1;
    for (const PrintedTile& printed : grid->printed) {
        job.add([=](QPainter& painter, const QRectF& page, const DrawingStyle& style) {
            const PageTile& tile = printed.tile;
            QRectF rect = drawingArea(page).adjusted(0, 0, 0, -kScaleBarRoomMm * kDotsPerMm);
            // On one row of pages, the frame is as high as the drawing needs, with some room,
            // and at least a third of its width.
            if (grid->rows == 1)
                rect.setHeight(std::min(
                    rect.height(),
                    std::max(rect.width() / 3.0, (drawingH + 12.0) * kDotsPerMm + rect.height() -
                                                     profile->plotArea(rect, style).height())));
            const QRectF area = profile->plotArea(rect, style);
            ProfileTransform t = profile->centred(rect, style, perMetre, exaggeration);
            if (!alone) {
                t.origin.setX(area.left() + (kDrawingMarginMm - tile.left) * kDotsPerMm);
                if (grid->rows > 1)
                    t.origin.setY(area.top() + (kDrawingMarginMm - tile.top) * kDotsPerMm -
                                  top * perMetre * exaggeration);
            }
            profile->paint(painter, t, rect, style);
            paintScaleBar(painter,
                          QPointF(area.left() + 4 * kDotsPerMm, rect.bottom() + 10 * kDotsPerMm),
                          scaleBar(area.width() / t.scale), t.scale, style);
            QString text = ProfileDrawing::exaggerationText(exaggeration);
            const QString where = pageText(QStringLiteral("profile"), *grid, printed);
            if (!where.isEmpty())
                text += QStringLiteral(" · ") + where;
            paintTitleBlock(painter, titleBlockRect(page), title(scaleName, text), {legend}, style);
        });
    }
}

PrintJob planProfileJob(const SectionList& list, const PrintOptions& options) {
    PrintJob job(options, QStringLiteral("Plan and profile"));
    for (const Section& section : list.sections) {
        const auto sheets = std::make_shared<const SectionSheets>(section, options);
        const SectionGeometry& g = sheets->geometry;
        addPlanPages(job, std::shared_ptr<const MapDrawing>(sheets, &sheets->plan),
                     QStringLiteral("plan"), sectionTitle(section, g, QStringLiteral("plan")));
        addProfilePages(job, std::shared_ptr<const ProfileDrawing>(sheets, &sheets->profile),
                        sheets->plan.legend(layoutStyle()).front(),
                        sectionTitle(section, g, QStringLiteral("profile")));
    }
    return job;
}

QByteArray planProfilePdf(const SectionList& list, const PrintOptions& options) {
    return planProfileJob(list, options).pdf();
}

// The page spans just the stations, without margin or title block. Unlike in PrintOptions, a scale
// of 0 does not mean fitting here and would divide by zero.
QByteArray planSvg(const Section& section, int scale) {
    const SectionGeometry g = sectionGeometry(section);
    const double perMetre = dotsPerMetre(scale);
    const double width = (g.max.x - g.min.x) * perMetre;
    const double height = (g.max.y - g.min.y) * perMetre;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        // Size and resolution together give the physical size: 100 m at 1:500 are 9449 dots, which
        // at 1200 per inch is 200 mm.
        generator.setResolution(kDotsPerInch);
        // A single station or a line due north has no width, so each side is at least one dot.
        const QSize size(std::max(1, static_cast<int>(std::lround(width))),
                         std::max(1, static_cast<int>(std::lround(height))));
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(shownSectionName(section.name));
        generator.setDescription(
            QStringLiteral("Plan at %1, north up").arg(QString::fromStdString(scaleText(scale))));
        QPainter painter(&generator);
        MapTransform t;
        t.scale = perMetre;
        // Maps the westernmost x to 0 and the northernmost y to 0, the top left corner of the
        // page.
        t.origin = QPointF(-g.min.x * perMetre, g.max.y * perMetre);
        // Station numbers near the edge may stand outside the page; an editor keeps them.
        const double spare = 50 * kDotsPerMm;
        PlanDrawing(g).paint(
            painter, t, QRectF(-spare, -spare, size.width() + 2 * spare, size.height() + 2 * spare),
            DrawingStyle::paper(&generator, kDotsPerInch));
    }
    return buffer.data();
}

bool writePrintJob(const PrintJob& job, const std::filesystem::path& path,
                   const PrintProgress& progress) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!job.write(buffer, progress))
        return false;
    const QByteArray& pdf = buffer.data();
    writeFileReplacing(path, std::span(reinterpret_cast<const std::uint8_t*>(pdf.constData()),
                                       static_cast<std::size_t>(pdf.size())));
    return true;
}

void writePlanProfilePdf(const SectionList& list, const PrintOptions& options,
                         const std::filesystem::path& path) {
    writePrintJob(planProfileJob(list, options), path);
}

void writePlanSvg(const Section& section, int scale, const std::filesystem::path& path) {
    const QByteArray svg = planSvg(section, scale);
    // The view points into svg, which stays alive until the call has returned.
    writeFileReplacing(path,
                       std::string_view(svg.constData(), static_cast<std::size_t>(svg.size())));
}

} // namespace vexo
