/*
 * Draws a turning arc whose length grows and shrinks, stepped by a timer that runs from the show
 * event to the hide event. Each tick advances angle and phase and asks for a repaint; painting
 * only reads the two.
 */
#include "busyindicator.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace vexo {

namespace {
constexpr int frameMs = 16;
constexpr int cycleFrames = 80; // one grow-and-shrink of the arc
constexpr int degreesPerFrame = 6;
} // namespace

BusyIndicator::BusyIndicator(QColor colour, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour) {
    setFixedSize(extent, extent);
    m_timer.setInterval(frameMs);
    connect(&m_timer, &QTimer::timeout, this, &BusyIndicator::advance);
}

void BusyIndicator::advance() {
    m_angle = (m_angle + degreesPerFrame) % 360;
    m_phase = (m_phase + 1) % cycleFrames;
    update();
}

void BusyIndicator::showEvent(QShowEvent*) {
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent*) {
    m_timer.stop();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 2.5;
    QPen pen(m_colour, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The arc's length breathes between 30 and 270 degrees while it turns.
    const double t = static_cast<double>(m_phase) / cycleFrames;
    // Phase 0 gives 30 degrees, phase 40 gives 270, and the last phase is nearly back at 30, so
    // the wrap shows no jump.
    const double span = 30.0 + 240.0 * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * t));
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // drawArc takes sixteenths of a degree, counter-clockwise when positive; the minus signs make
    // it turn clockwise.
    painter.drawArc(r, -m_angle * 16, static_cast<int>(-span * 16));
}

} // namespace vexo
