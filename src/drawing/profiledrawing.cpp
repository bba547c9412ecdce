#include "profiledrawing.h"

#include "maplayout.h"
#include "text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vexo {

// Exaggeration stretches depth alone: at scale 4 and exaggeration 5, a point 10 m along and 3 m
// deep lands 40 units right of the origin and 60 below it.
QPointF ProfileTransform::toDevice(const ProfilePoint& p) const {
    return {origin.x() + p.distance * scale, origin.y() + p.depth * scale * exaggeration};
}

// The exact inverse of toDevice(), so neither scale nor exaggeration may be zero.
ProfilePoint ProfileTransform::toProfile(const QPointF& device) const {
    return {(device.x() - origin.x()) / scale, (device.y() - origin.y()) / (scale * exaggeration)};
}

ProfileDrawing::ProfileDrawing(const SectionGeometry& geometry)
    : m_geometry(geometry) {
    // Starts from the greatest depth so that the loop can only lower it. Starting from 0 would
    // stretch a section lying between 5 and 8 m up to the surface. Without points the depth span
    // is 0.
    m_minDepth = geometry.maxDepth;
    for (const ProfilePoint& p : geometry.profile) {
        m_minDepth = std::min(m_minDepth, p.depth);
        m_maxDistance = std::max(m_maxDistance, p.distance);
    }
}

QRectF ProfileDrawing::plotArea(const QRectF& rect, const DrawingStyle& style) const {
    const QFontMetricsF metrics = style.metrics();
    const double left = metrics.horizontalAdvance(QStringLiteral("-0000.00 m")) + 8 * style.unit;
    const double line = metrics.height();
    // Above: the exaggeration; below: the distance ticks and the axis caption.
    return rect.adjusted(left, line + 6 * style.unit, -12 * style.unit,
                         -(2 * line + 10 * style.unit));
}

ProfileTransform ProfileDrawing::fit(const QRectF& rect, const DrawingStyle& style) const {
    const QRectF area = plotArea(rect, style);
    // Thinner than a sixth of the plot reads as a line.
    const ProfileScale s =
        profileScale(m_maxDistance, depthSpan(), area.width(), area.height(), area.height() / 6.0);
    return centred(rect, style, s.pixelsPerMetre, s.exaggeration);
}

ProfileTransform ProfileDrawing::centred(const QRectF& rect, const DrawingStyle& style,
                                         double scale, double exaggeration) const {
    const QRectF area = plotArea(rect, style);
    ProfileTransform t{scale, exaggeration, {}};
    const double drawnWidth = m_maxDistance * scale;
    const double drawnHeight = depthSpan() * scale * exaggeration;
    // Spare room is split evenly; a drawing larger than the plot gives a negative share and
    // overhangs both sides alike. The origin stands for depth 0, not the shallowest point, hence
    // the last term: depths 5 to 8 m at 10 units per metre in a plot 100 high leave 35 above, so
    // the origin goes to -15 and 5 m lands at 35.
    t.origin = QPointF(area.left() + (area.width() - drawnWidth) / 2.0,
                       area.top() + (area.height() - drawnHeight) / 2.0 -
                           m_minDepth * scale * exaggeration);
    return t;
}

// The station is the index into the profile that paint() marks, so it counts from 0.
QString ProfileDrawing::deepestLabel() const {
    return QStringLiteral("deepest %1 m, station %2")
        .arg(QString::fromStdString(formatNumber(m_geometry.maxDepth)))
        .arg(m_geometry.deepest);
}

// An exact comparison: anything but precisely 1 is stated as a factor, such as ×1.5.
QString ProfileDrawing::exaggerationText(double exaggeration) {
    return exaggeration == 1.0 ? QStringLiteral("vertical ×1 (true to scale)")
                               : QStringLiteral("vertical ×%1").arg(exaggeration);
}

QStringList ProfileDrawing::captions(const QRectF& rect, const DrawingStyle& style,
                                     double exaggeration) const {
    const double width = plotArea(rect, style).width();
    const QFontMetricsF metrics = style.metrics();
    // The longest that fits: a narrow window keeps the figures, not the words.
    const auto fitting = [&](const QStringList& candidates) {
        // Candidates must run from the longest to the shortest, as the first that fits wins.
        for (const QString& text : candidates)
            if (metrics.horizontalAdvance(text) <= width)
                return text;
        // Too narrow for them all: the shortest is used although it overruns.
        return candidates.back();
    };
    const QString distance = QString::fromStdString(metresText(m_maxDistance));
    const QString stretch = exaggerationText(exaggeration);
    // paint() picks these by position: the distance caption first, then the depth caption.
    return {
        fitting({QStringLiteral("horizontal distance along the traverse, %1 in all").arg(distance),
                 QStringLiteral("horizontal distance, %1").arg(distance),
                 QStringLiteral("horizontal %1").arg(distance)}),
        fitting({QStringLiteral("depth, ") + stretch, stretch,
                 QStringLiteral("×%1").arg(exaggeration)})};
}

std::vector<AxisLabel> ProfileDrawing::axisLabels(const ProfileTransform& transform,
                                                  const QRectF& rect,
                                                  const DrawingStyle& style) const {
    const double u = style.unit;
    const QRectF area = plotArea(rect, style);
    const QFontMetricsF metrics = style.metrics();
    const double line = metrics.height();
    const ProfilePoint topLeft = transform.toProfile(area.topLeft());
    const ProfilePoint bottomRight = transform.toProfile(area.bottomRight());
    // Ticks over the section's own range where it is in view (no depths above or below it),
    // as many as that length has room for; a range too short for two takes the whole axis.
    const auto ticked = [](double lo, double hi, double dataLo, double dataHi, double pixelsPer,
                           double room) {
        const double from = std::max(lo, dataLo);
        const double to = std::min(hi, dataHi);
        const double pixels = (to - from) * pixelsPer;
        if (!(to > from) || pixels < 2.0 * room)
            return axisTicks(lo, hi, std::max(2, static_cast<int>((hi - lo) * pixelsPer / room)));
        return axisTicks(from, to, 1 + static_cast<int>(pixels / room));
    };
    const auto stepOf = [](const std::vector<double>& ticks) {
        return ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
    };
    std::vector<AxisLabel> labels;
    const std::vector<double> depths =
        ticked(topLeft.depth, bottomRight.depth, m_minDepth, m_geometry.maxDepth,
               transform.scale * transform.exaggeration, 1.5 * line);
    for (const double d : depths) {
        const double y = transform.toDevice({0.0, d}).y();
        labels.push_back(
            {QString::fromStdString(tickText(d, stepOf(depths))),
             QRectF(rect.left(), y - line / 2, area.left() - rect.left() - 6 * u, line), true, d});
    }
    const double room = metrics.horizontalAdvance(QStringLiteral("0000.00 m")) + 8 * u;
    const std::vector<double> distances =
        ticked(topLeft.distance, bottomRight.distance, 0.0, m_maxDistance, transform.scale, room);
    for (const double x : distances) {
        const QString text = QString::fromStdString(tickText(x, stepOf(distances)));
        const double width = metrics.horizontalAdvance(text) + 2 * u;
        const double at = transform.toDevice({x, 0.0}).x();
        // Centred on its tick, but never cut by the edge: the last one ends at it.
        const double left = std::clamp(at - width / 2, rect.left(), rect.right() - width);
        labels.push_back({text, QRectF(left, area.bottom() + 4 * u, width, line), false, x});
    }
    return labels;
}

void ProfileDrawing::paint(QPainter& painter, const ProfileTransform& transform, const QRectF& rect,
                           const DrawingStyle& style) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(style.font);
    const double u = style.unit;
    const QRectF area = plotArea(rect, style);
    const QFontMetricsF metrics = style.metrics();
    const double line = metrics.height();

    // Axes with ticks at round steps, as many as the labels leave room for.
    painter.setPen(QPen(style.secondary, 1.0 * u));
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    for (const AxisLabel& label : axisLabels(transform, rect, style)) {
        if (label.depth) {
            const double y = label.box.center().y();
            painter.drawLine(QPointF(area.left() - 4 * u, y), QPointF(area.left(), y));
            painter.drawText(label.box, Qt::AlignRight | Qt::AlignVCenter, label.text);
        } else {
            const double at = transform.toDevice({label.value, 0.0}).x();
            painter.drawLine(QPointF(at, area.bottom()), QPointF(at, area.bottom() + 4 * u));
            painter.drawText(label.box, Qt::AlignCenter, label.text);
        }
    }
    painter.setPen(style.text);
    const QStringList texts = captions(rect, style, transform.exaggeration);
    painter.drawText(QRectF(area.left(), area.bottom() + 6 * u + line, area.width(), line),
                     Qt::AlignCenter, texts[0]);
    painter.drawText(QRectF(area.left(), rect.top(), area.width(), line),
                     Qt::AlignRight | Qt::AlignVCenter, texts[1]);

    painter.setClipRect(area.adjusted(-4 * u, -4 * u, 4 * u, 4 * u));
    QPainterPath path;
    for (std::size_t i = 0; i < m_geometry.profile.size(); ++i) {
        const QPointF at = transform.toDevice(m_geometry.profile[i]);
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    // Round joins: a narrow spike to a deep point still reaches it.
    painter.setPen(QPen(style.line, 2.0 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    // Only where the point is in sight: a page or a view that shows another part of the
    // profile does not name it.
    if (const auto box = deepestLabelBox(transform, rect, style)) {
        painter.setBrush(style.deepest);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(transform.toDevice(m_geometry.profile[m_geometry.deepest]), 4 * u,
                            4 * u);
        painter.setPen(style.text);
        painter.drawText(*box, Qt::AlignLeft | Qt::AlignVCenter, deepestLabel());
    }
    painter.restore();
}

std::optional<QRectF> ProfileDrawing::deepestLabelBox(const ProfileTransform& transform,
                                                      const QRectF& rect,
                                                      const DrawingStyle& style) const {
    if (m_geometry.profile.empty())
        return std::nullopt;
    const double u = style.unit;
    const QRectF area = plotArea(rect, style);
    const QPointF deepest = transform.toDevice(m_geometry.profile[m_geometry.deepest]);
    if (!area.adjusted(-4 * u, -4 * u, 4 * u, 4 * u).contains(deepest))
        return std::nullopt;
    const QFontMetricsF metrics = style.metrics();
    const double line = metrics.height();
    const double width = metrics.horizontalAdvance(deepestLabel()) + u;
    const double x = std::clamp(deepest.x() + 6 * u, area.left(), area.right() - width);
    // Nothing of the profile lies deeper than its deepest point: below it the label is clear.
    const double below = deepest.y() + 4 * u;
    const double top = below + line <= area.bottom() ? below
                                                     : std::clamp(deepest.y() - 6 * u - line,
                                                                  area.top(), area.bottom() - line);
    return QRectF(x, top, width, line);
}

} // namespace vexo
