#include "planview.h"

#include "theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace vexo {
namespace {

constexpr double kMargin = 32.0;
// Station numbers closer together than this on screen would overlap: only every n-th is drawn.
constexpr double kLabelSpacing = 28.0;

bool placed(const Point& p) {
    return !std::isnan(p.x) && !std::isnan(p.y);
}

} // namespace

PlanView::PlanView(const SectionGeometry& geometry, QWidget* parent)
    : QWidget(parent)
    , m_geometry(geometry) {
    setAccessibleName(QStringLiteral("Plan view"));
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(160, 160);
    bool drawing = false;
    for (const Point& p : geometry.plan.points) {
        if (!placed(p)) {
            drawing = false;
            continue;
        }
        if (drawing)
            m_traverse.lineTo(p.x, p.y);
        else
            m_traverse.moveTo(p.x, p.y);
        drawing = true;
    }
}

QPointF PlanView::toScreen(const Point& p) const {
    return {m_offset.x() + p.x * m_scale, m_offset.y() + p.y * m_scale};
}

void PlanView::fit() {
    const double dx = m_geometry.max.x - m_geometry.min.x;
    const double dy = m_geometry.max.y - m_geometry.min.y;
    const double w = std::max(1.0, width() - 2 * kMargin);
    const double h = std::max(1.0, height() - 2 * kMargin);
    const double extent = std::max(dx / w, dy / h);
    m_scale = extent > 0.0 ? 1.0 / extent : 10.0;
    const QPointF centre((m_geometry.min.x + m_geometry.max.x) / 2.0,
                         (m_geometry.min.y + m_geometry.max.y) / 2.0);
    m_offset = QPointF(width() / 2.0, height() / 2.0) - centre * m_scale;
    m_fitted = true;
    update();
}

void PlanView::zoomAbout(const QPointF& anchor, double factor) {
    m_offset = anchor - (anchor - m_offset) * factor;
    m_scale *= factor;
    update();
}

void PlanView::panBy(const QPointF& delta) {
    m_offset += delta;
    update();
}

double PlanView::scaleBarLength() const {
    return scaleBarMetres(width() / 4.0 / m_scale);
}

void PlanView::resizeEvent(QResizeEvent*) {
    if (!m_fitted)
        fit();
}

void PlanView::wheelEvent(QWheelEvent* event) {
    zoomAbout(event->position(), std::pow(1.0015, event->angleDelta().y()));
    event->accept();
}

void PlanView::mousePressEvent(QMouseEvent* event) {
    m_dragFrom = event->position();
}

void PlanView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    panBy(event->position() - m_dragFrom);
    m_dragFrom = event->position();
}

void PlanView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface);
    painter.setRenderHint(QPainter::Antialiasing);

    // The traverse as one path under the view's transform, with a pen one pixel wide at any zoom.
    painter.save();
    painter.translate(m_offset);
    painter.scale(m_scale, m_scale);
    QPen line(Theme::primaryDark, 1.0);
    line.setCosmetic(true);
    painter.setPen(line);
    painter.drawPath(m_traverse);
    painter.restore();

    const auto& points = m_geometry.plan.points;
    const double legPixels =
        m_geometry.plan.points.size() > 1
            ? m_scale * m_geometry.totalLength / static_cast<double>(points.size() - 1)
            : kLabelSpacing;
    const std::size_t every =
        static_cast<std::size_t>(std::ceil(kLabelSpacing / std::max(legPixels, 1e-9)));
    const QRectF visible = QRectF(rect()).adjusted(-20, -20, 20, 20);
    painter.setPen(Theme::textSecondary);
    QFont small = font();
    small.setPixelSize(Theme::smallTextPixels);
    painter.setFont(small);
    for (std::size_t i = 0; i < points.size(); i += std::max<std::size_t>(every, 1)) {
        if (!placed(points[i]))
            continue;
        const QPointF at = toScreen(points[i]);
        if (!visible.contains(at))
            continue;
        painter.setBrush(Theme::primaryDark);
        painter.drawEllipse(at, 2.5, 2.5);
        painter.drawText(at + QPointF(5, -5), QString::number(i));
    }

    // The start: a ring around station 0.
    if (!points.empty()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 2.5));
        painter.drawEllipse(toScreen(points.front()), 7.0, 7.0);
        painter.drawText(toScreen(points.front()) + QPointF(10, 14), QStringLiteral("start"));
    }

    // North is the plan's +y, which this view draws downward.
    const QPointF base(width() - 28.0, 24.0);
    const QPointF tip = base + QPointF(0, 28);
    painter.setPen(QPen(Theme::textPrimary, 2));
    painter.drawLine(base, tip);
    painter.setBrush(Theme::textPrimary);
    painter.drawPolygon(QPolygonF({tip, tip + QPointF(-5, -9), tip + QPointF(5, -9)}));
    painter.drawText(QRectF(base.x() - 10, tip.y() + 2, 20, 16), Qt::AlignCenter,
                     QStringLiteral("N"));

    const double bar = scaleBarLength();
    if (bar > 0.0) {
        const double pixels = bar * m_scale;
        const QPointF left(16.0, height() - 18.0);
        painter.setPen(QPen(Theme::textPrimary, 2));
        painter.drawLine(left, left + QPointF(pixels, 0));
        painter.drawLine(left + QPointF(0, -5), left + QPointF(0, 5));
        painter.drawLine(left + QPointF(pixels, -5), left + QPointF(pixels, 5));
        painter.drawText(left + QPointF(0, -8), QStringLiteral("%1 m").arg(bar));
    }
}

} // namespace vexo
