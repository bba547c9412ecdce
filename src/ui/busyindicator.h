#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace vexo {

// A small Material-style spinning arc. It animates only while visible.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int extent = 20; // across, in logical pixels

    explicit BusyIndicator(QColor colour, QWidget* parent = nullptr);

    bool isAnimating() const { return m_timer.isActive(); }
    int angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();

    QColor m_colour;
    QTimer m_timer;
    int m_angle = 0; // degrees, where the arc starts
    int m_phase = 0; // frames into the grow/shrink cycle of the arc
};

} // namespace vexo
