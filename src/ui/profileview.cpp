#include "profileview.h"

#include "text.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace vexo {

ProfileView::ProfileView(const SectionGeometry& geometry, QWidget* parent)
    : QWidget(parent)
    , m_drawing(geometry) {
    exposeDrawingsAsGraphics();
    setAccessibleName(QStringLiteral("Depth profile"));
    setAccessibleDescription(
        QStringLiteral("Depth profile: %1 m of horizontal distance, depth from %2 to %3 m; %4")
            .arg(QString::number(geometry.horizontalLength, 'f', 1),
                 QString::fromStdString(formatNumber(geometry.maxDepth - m_drawing.depthSpan())),
                 QString::fromStdString(formatNumber(geometry.maxDepth)),
                 m_drawing.deepestLabel()));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 96);
}

QPointF ProfileView::toScreen(const ProfilePoint& p) const {
    return m_transform.toDevice(p);
}

QString ProfileView::deepestLabel() const {
    return m_drawing.deepestLabel();
}

QStringList ProfileView::captions() const {
    return m_drawing.captions(QRectF(rect()), screenStyle(font()), m_transform.exaggeration);
}

double ProfileView::plotWidth() const {
    return m_drawing.plotArea(QRectF(rect()), screenStyle(font())).width();
}

void ProfileView::fit() {
    m_transform = m_drawing.fit(QRectF(rect()), screenStyle(font()));
    // This scale is the reference for the zoom limits and for the test in resizeEvent.
    m_fitScale = m_transform.scale;
    m_fitted = true;
    update();
}

void ProfileView::zoomAbout(const QPointF& anchor, double factor) {
    // Out to half the fit, in to a hundred times it.
    const double scale =
        std::clamp(m_transform.scale * factor, m_fitScale / 2.0, m_fitScale * 100.0);
    // Uses the ratio left after clamping, and the old scale, so it must come before the new scale
    // is stored.
    m_transform.origin = zoomedOrigin(anchor, m_transform.origin, scale / m_transform.scale);
    m_transform.scale = scale;
    update();
}

void ProfileView::panBy(const QPointF& delta) {
    m_transform.origin += delta;
    update();
}

void ProfileView::resizeEvent(QResizeEvent*) {
    // A view still at the fitted scale follows the window's size. Panning does not change the
    // scale, so a view that was only panned is fitted again too and loses its offset; a zoomed one
    // keeps its place.
    if (!m_fitted || m_transform.scale == m_fitScale)
        fit();
}

void ProfileView::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(*this, *event))
        QWidget::keyPressEvent(event);
}

void ProfileView::mousePressEvent(QMouseEvent*) {
    setFocus(Qt::MouseFocusReason);
}

void ProfileView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const DrawingStyle style = screenStyle(font());
    painter.fillRect(rect(), style.background);
    m_drawing.paint(painter, m_transform, QRectF(rect()), style);
    paintFocusRing(painter, *this);
}

} // namespace vexo
