#include "profileview.h"

#include "text.h"
#include "theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vexo {

ProfileView::ProfileView(const SectionGeometry& geometry, QWidget* parent)
    : QWidget(parent)
    , m_geometry(geometry) {
    setAccessibleName(QStringLiteral("Depth profile"));
    setMinimumSize(160, 120);
    m_minDepth = geometry.maxDepth;
    for (const ProfilePoint& p : geometry.profile) {
        m_minDepth = std::min(m_minDepth, p.depth);
        m_maxDistance = std::max(m_maxDistance, p.distance);
    }
}

QRectF ProfileView::plotArea() const {
    return QRectF(56, 16, std::max(1, width() - 72), std::max(1, height() - 40));
}

QPointF ProfileView::toScreen(const ProfilePoint& p) const {
    const QRectF area = plotArea();
    const double depthSpan = std::max(m_geometry.maxDepth - m_minDepth, 1e-9);
    const double distanceSpan = std::max(m_maxDistance, 1e-9);
    return {area.left() + p.distance / distanceSpan * area.width(),
            area.top() + (p.depth - m_minDepth) / depthSpan * area.height()};
}

QString ProfileView::deepestLabel() const {
    return QStringLiteral("deepest %1 m, station %2")
        .arg(QString::fromStdString(formatNumber(m_geometry.maxDepth)))
        .arg(m_geometry.deepest);
}

void ProfileView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plotArea();
    QFont small = font();
    small.setPixelSize(Theme::smallTextPixels);
    painter.setFont(small);

    // Depth axis: ticks at a round step in metres, the label beside each.
    painter.setPen(Theme::textSecondary);
    painter.drawLine(area.topLeft(), area.bottomLeft());
    const double span = m_geometry.maxDepth - m_minDepth;
    const double step = span > 0.0 ? scaleBarMetres(span / 3.0) : 1.0;
    for (double d = std::ceil(m_minDepth / step) * step; d <= m_geometry.maxDepth + 1e-9;
         d += step) {
        const double y = toScreen({0.0, d}).y();
        painter.drawLine(QPointF(area.left() - 4, y), QPointF(area.left(), y));
        painter.drawText(QRectF(0, y - 8, area.left() - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 m").arg(d));
    }
    painter.drawText(QRectF(area.left(), area.bottom() + 4, area.width(), 16), Qt::AlignCenter,
                     QStringLiteral("distance along the traverse %1 m")
                         .arg(QString::number(m_maxDistance, 'f', 1)));

    QPainterPath path;
    for (std::size_t i = 0; i < m_geometry.profile.size(); ++i) {
        const QPointF at = toScreen(m_geometry.profile[i]);
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    painter.setPen(QPen(Theme::primaryDark, 2));
    painter.drawPath(path);

    if (!m_geometry.profile.empty()) {
        const QPointF deepest = toScreen(m_geometry.profile[m_geometry.deepest]);
        painter.setBrush(QColor(0xC6, 0x28, 0x28));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(deepest, 4, 4);
        painter.setPen(Theme::textPrimary);
        const QString label = deepestLabel();
        const double textWidth = QFontMetricsF(small).horizontalAdvance(label);
        const double x = std::min(deepest.x() + 6, width() - textWidth - 4);
        painter.drawText(QPointF(x, std::max(deepest.y() - 6, 12.0)), label);
    }
}

} // namespace vexo
