#pragma once

#include "drawingview.h"
#include "maplayout.h"
#include "plandrawing.h"
#include "sectiongeometry.h"

#include <QPointF>
#include <QWidget>
#include <optional>

namespace vexo {

// The section's plan to scale as a map, north up and east right, with station numbers (fewer
// where they would crowd), the start marked, a north arrow and a scale bar. The wheel zooms
// about the pointer, dragging pans, fit() shows every station; from the keyboard + and −
// zoom, the arrows pan and 0 fits. Zoom stops at half the fit and at 1 mm on the screen per
// centimetre.
class PlanView : public QWidget, private DrawingKeys {
    Q_OBJECT
public:
    explicit PlanView(const SectionGeometry& geometry, QWidget* parent = nullptr);

    // Where a map position (east, north) is drawn, in widget pixels.
    QPointF toScreen(const Point& map) const;
    double pixelsPerMetre() const { return m_transform.scale; }
    ZoomLimits zoomLimits() const;
    // Shows every placed station with a margin.
    void fit() override;
    // Multiplies the scale by `factor` within the limits, keeping the map position under
    // `anchor` in place.
    void zoomAbout(const QPointF& anchor, double factor) override;
    void panBy(const QPointF& delta) override;
    // The scale bar's length in metres as drawn.
    double scaleBarLength() const;
    // The station numbers as drawn.
    std::vector<StationLabel> stationLabels() const;
    // The start ring and its word as drawn.
    std::vector<Box> startMark() const;

    QSize sizeHint() const override { return {420, 360}; }

    // The station cursor: Page Down and Page Up step it along the traverse, a click puts it on
    // a station; Enter, the menu key or a right click on a station ask what to do there.
    std::optional<std::size_t> stationCursor() const { return m_cursor; }
    void setStationCursor(std::size_t station);

signals:
    void stationMenuRequested(std::size_t station, const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF drawingArea() const;
    std::optional<std::size_t> stationNear(const QPointF& at) const;
    // The north arrow's and the scale bar's boxes.
    std::vector<Box> furniture(const DrawingStyle& style) const;

    const SectionGeometry& m_geometry;
    PlanDrawing m_drawing;
    MapTransform m_transform;
    double m_fitScale = 1.0;
    QPointF m_dragFrom;
    // Fitted and not zoomed or panned since.
    bool m_fitted = true;
    std::optional<std::size_t> m_cursor;
};

} // namespace vexo
