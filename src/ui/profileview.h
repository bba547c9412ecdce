#pragma once

#include "sectiongeometry.h"

#include <QWidget>

namespace vexo {

// Depth (downward) against horizontal distance along the traverse, with a depth axis in
// metres and the deepest station labelled.
class ProfileView : public QWidget {
    Q_OBJECT
public:
    explicit ProfileView(const SectionGeometry& geometry, QWidget* parent = nullptr);

    QPointF toScreen(const ProfilePoint& p) const;
    QString deepestLabel() const;

    QSize sizeHint() const override { return {420, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF plotArea() const;

    const SectionGeometry& m_geometry;
    double m_minDepth = 0.0;
    double m_maxDistance = 0.0;
};

} // namespace vexo
