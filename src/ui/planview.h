#pragma once

#include "sectiongeometry.h"

#include <QPainterPath>
#include <QPointF>
#include <QWidget>

namespace vexo {

// The section's plan drawn to scale as vectors, in the card's orientation (the plan's x to the
// right, y downward), with station numbers, the start marked, a north arrow and a scale bar.
// The wheel zooms about the pointer, dragging pans, fit() shows every station.
class PlanView : public QWidget {
    Q_OBJECT
public:
    explicit PlanView(const SectionGeometry& geometry, QWidget* parent = nullptr);

    // Where a plan position is drawn, in widget pixels.
    QPointF toScreen(const Point& p) const;
    double pixelsPerMetre() const { return m_scale; }
    // Shows every placed station with a margin.
    void fit();
    // Multiplies the scale by `factor`, keeping the plan position under `anchor` in place.
    void zoomAbout(const QPointF& anchor, double factor);
    void panBy(const QPointF& delta);
    // The scale bar's length in metres as last drawn.
    double scaleBarLength() const;

    QSize sizeHint() const override { return {420, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const SectionGeometry& m_geometry;
    QPainterPath m_traverse; // in metres, built once
    double m_scale = 1.0;    // pixels per metre
    QPointF m_offset;        // where the plan's origin is drawn
    QPointF m_dragFrom;
    bool m_fitted = false;
};

} // namespace vexo
