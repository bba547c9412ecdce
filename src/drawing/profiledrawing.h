#pragma once

#include "drawingstyle.h"
#include "sectiongeometry.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

class QPainter;

namespace vexo {

// Where the profile is drawn: `scale` device units per metre of distance, depths stretched by
// `exaggeration`, `origin` the device position of distance 0 at depth 0 (depth grows down).
struct ProfileTransform {
    double scale = 1.0;
    double exaggeration = 1.0;
    QPointF origin;

    QPointF toDevice(const ProfilePoint& p) const;
    ProfilePoint toProfile(const QPointF& device) const;
};

// A tick's label on one of the profile's axes, where it is written.
struct AxisLabel {
    QString text;
    QRectF box;
    bool depth = false; // on the depth axis, else on the distance axis
    double value = 0.0; // the tick's depth or distance, metres
};

// The depth profile of one section: depth against horizontal distance, with ticks and labels
// on both axes, the deepest station marked and the vertical exaggeration stated.
class ProfileDrawing {
public:
    explicit ProfileDrawing(const SectionGeometry& geometry);

    // The plot area inside `rect` once the axes' labels have their room.
    QRectF plotArea(const QRectF& rect, const DrawingStyle& style) const;
    // True to scale, unless that would flatten the section into a line; fits the plot area.
    ProfileTransform fit(const QRectF& rect, const DrawingStyle& style) const;
    // The profile centred in the plot area at `scale` device units per metre.
    ProfileTransform centred(const QRectF& rect, const DrawingStyle& style, double scale,
                             double exaggeration) const;
    double depthSpan() const { return m_geometry.maxDepth - m_minDepth; }
    double minDepth() const { return m_minDepth; }
    std::span<const ProfilePoint> points() const { return m_geometry.profile; }
    double distanceSpan() const { return m_maxDistance; }
    QString deepestLabel() const;
    // "vertical ×1 (true to scale)" or "vertical ×20".
    static QString exaggerationText(double exaggeration);
    // The distance axis's caption and the depth axis's, each the longest wording that fits.
    QStringList captions(const QRectF& rect, const DrawingStyle& style, double exaggeration) const;
    // The ticks' labels `paint` writes: as many decimals as their step needs, all inside
    // `rect`.
    std::vector<AxisLabel> axisLabels(const ProfileTransform& transform, const QRectF& rect,
                                      const DrawingStyle& style) const;
    // Where `paint` writes deepestLabel(): under the deepest point, where no part of the line
    // can be, unless the plot area has no room there; none when the point is out of view.
    std::optional<QRectF> deepestLabelBox(const ProfileTransform& transform, const QRectF& rect,
                                          const DrawingStyle& style) const;
    void paint(QPainter& painter, const ProfileTransform& transform, const QRectF& rect,
               const DrawingStyle& style) const;

private:
    const SectionGeometry& m_geometry;
    double m_minDepth = 0.0;
    double m_maxDistance = 0.0;
};

} // namespace vexo
