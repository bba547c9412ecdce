#pragma once

#include "cavedrawing.h"
#include "drawingview.h"
#include "maplayout.h"
#include "network.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace vexo {

// The whole cave's plan, north up: each survey in its colour, pieces apart, the ties marked,
// station names thinned so that none overlap, a north arrow and a scale bar. The wheel zooms
// about the pointer and dragging pans, as in a section's plan; from the keyboard + and − zoom,
// 0 fits and Ctrl+arrows pan, while the arrows move a station cursor to the nearest station
// that way (the view follows it) and Enter or the menu key asks for what to do at it.
class CavePlanView : public QWidget, private DrawingKeys {
    Q_OBJECT
public:
    explicit CavePlanView(QWidget* parent = nullptr);

    // The cave to draw: its network, each station's position (per Network::stations) and the
    // number of ties; fits the view the first time.
    void setCave(const cave::Network& network, const std::vector<cave::Position>& positions);
    const CaveDrawing* drawing() const { return m_drawing.get(); }

    // Stations shown stronger (a loop chosen in the quality list), and one leg (its likely
    // blunder) by its two stations; empty for none.
    void setHighlight(std::vector<std::size_t> stations,
                      std::optional<std::pair<std::size_t, std::size_t>> leg = std::nullopt);
    // Legs, by their two stations, coloured by their share of the loops' error (0 … 1, one
    // per leg); none draws the surveys' colours.
    void setLegShares(std::vector<std::pair<std::size_t, std::size_t>> legs,
                      std::vector<double> shares);

    std::optional<std::size_t> stationCursor() const { return m_cursor; }
    // The cursor's station name, or "".
    QString cursorStation() const;
    void setStationCursor(std::size_t station);
    // Moves the cursor to the nearest station whose direction from it lies within 45° of
    // `direction` (screen pixels); false where there is none.
    bool moveCursor(const QPointF& direction);

    QPointF toScreen(const Point& map) const { return m_transform.toDevice(map); }
    double pixelsPerMetre() const { return m_transform.scale; }
    void fit() override;
    void zoomAbout(const QPointF& anchor, double factor) override;
    void panBy(const QPointF& delta) override;
    double scaleBarLength() const;
    std::vector<StationLabel> stationLabels() const;

    QSize sizeHint() const override { return {560, 420}; }

signals:
    // Enter, the menu key or a right click on a station: what to do at it.
    void stationMenuRequested(std::size_t station, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::vector<Box> furniture(const DrawingStyle& style) const;
    // The drawing (lines, ties, labels, highlights) at the current transform, into m_cache.
    void renderCache();
    void dropCache();
    void describe(const cave::Network& network);
    void keepCursorInView();

    std::unique_ptr<CaveDrawing> m_drawing;
    std::vector<std::pair<std::size_t, std::size_t>> m_legs; // stations of each leg
    std::vector<double> m_shares;
    std::vector<std::size_t> m_highlight;
    std::optional<std::pair<std::size_t, std::size_t>> m_highlightLeg;
    std::optional<std::size_t> m_cursor;
    MapTransform m_transform;
    double m_fitScale = 1.0;
    QPointF m_dragFrom;
    // A whole cave takes tens of milliseconds to draw: while it is panned or zoomed, each frame
    // moves or scales the last drawing, which is drawn anew once the movement pauses.
    QPixmap m_cache;
    MapTransform m_cacheTransform;
    QTimer m_redraw;
    // Until the user zooms or pans, the plan keeps fitting the view as it is resized.
    bool m_moved = false;
};

} // namespace vexo
