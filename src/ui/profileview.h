#pragma once

#include "drawingview.h"
#include "profiledrawing.h"
#include "sectiongeometry.h"

#include <QWidget>

namespace vexo {

// Depth (downward) against horizontal distance along the traverse, true to scale unless the
// section is too flat to read (then the stretch is stated), with ticks on both axes and the
// deepest station labelled. From the keyboard + and − zoom, the arrows pan and 0 fits.
class ProfileView : public QWidget, private DrawingKeys {
    Q_OBJECT
public:
    explicit ProfileView(const SectionGeometry& geometry, QWidget* parent = nullptr);

    QPointF toScreen(const ProfilePoint& p) const;
    QString deepestLabel() const;
    double exaggeration() const { return m_transform.exaggeration; }
    double pixelsPerMetre() const { return m_transform.scale; }
    // The axes' captions as drawn, and the width they have.
    QStringList captions() const;
    double plotWidth() const;
    void fit() override;
    void zoomAbout(const QPointF& anchor, double factor) override;
    void panBy(const QPointF& delta) override;

    QSize sizeHint() const override { return {420, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ProfileDrawing m_drawing;
    ProfileTransform m_transform;
    double m_fitScale = 1.0;
    bool m_fitted = false;
};

} // namespace vexo
