#include "caveplanview.h"

#include "theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace vexo {
namespace {

constexpr double kMargin = 32.0;
constexpr double kArrowLength = 30.0;
constexpr double kPickRadius = 8.0;
constexpr double kCursorRadius = 7.0;

bool placed(const Point& p) {
    return !std::isnan(p.x) && !std::isnan(p.y);
}

QPointF northTip(const QWidget& view) {
    return {view.width() - 28.0, 12.0};
}

QPointF scaleBarAt(const QWidget& view) {
    return {16.0, view.height() - 18.0};
}

QString metres(double value) {
    return QString::number(value, 'f', 1);
}

// From the surveys' blue through amber to red as a leg's share of the error grows.
QColor shareColour(double share) {
    const double s = std::clamp(share, 0.0, 1.0);
    const QColor low(0x15, 0x65, 0xC0);
    const QColor high(0xC6, 0x28, 0x28);
    return QColor::fromRgbF(static_cast<float>(low.redF() + (high.redF() - low.redF()) * s),
                            static_cast<float>(low.greenF() + (high.greenF() - low.greenF()) * s),
                            static_cast<float>(low.blueF() + (high.blueF() - low.blueF()) * s));
}

// A picture to assistive technology, its value the station under the cursor.
class CavePlanAccessible final : public QAccessibleWidget {
public:
    explicit CavePlanAccessible(CavePlanView* plan)
        : QAccessibleWidget(plan, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return static_cast<CavePlanView*>(widget())->cursorStation();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* cavePlanAccessible(const QString&, QObject* object) {
    if (auto* plan = qobject_cast<CavePlanView*>(object))
        return new CavePlanAccessible(plan);
    return nullptr;
}

} // namespace

CavePlanView::CavePlanView(QWidget* parent)
    : QWidget(parent) {
    static const bool accessible = [] {
        QAccessible::installFactory(cavePlanAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setAccessibleName(QStringLiteral("Cave plan"));
    setAccessibleDescription(QStringLiteral("Cave plan: no survey yet"));
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 160);
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(120);
    connect(&m_redraw, &QTimer::timeout, this, [this] {
        dropCache();
        update();
    });
}

void CavePlanView::dropCache() {
    m_cache = QPixmap();
}

void CavePlanView::renderCache() {
    const qreal ratio = devicePixelRatioF();
    m_cache = QPixmap(size() * ratio);
    m_cache.setDevicePixelRatio(ratio);
    m_cacheTransform = m_transform;
    QPainter painter(&m_cache);
    const DrawingStyle style = screenStyle(font());
    painter.fillRect(rect(), style.background);
    if (!m_drawing)
        return;
    m_drawing->paint(painter, m_transform, QRectF(rect()), style, 0.0, furniture(style));
    const auto points = m_drawing->points();
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < m_legs.size() && i < m_shares.size(); ++i) {
        const Point& a = points[m_legs[i].first];
        const Point& b = points[m_legs[i].second];
        if (!placed(a) || !placed(b))
            continue;
        painter.setPen(QPen(shareColour(m_shares[i]), 2.5 * style.unit));
        painter.drawLine(m_transform.toDevice(a), m_transform.toDevice(b));
    }
    if (!m_highlight.empty()) {
        painter.setPen(QPen(QColor(0xFF, 0xA0, 0x00), 4.0 * style.unit, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        QPolygonF loop;
        for (const std::size_t s : m_highlight)
            if (s < points.size() && placed(points[s]))
                loop << m_transform.toDevice(points[s]);
        painter.drawPolyline(loop);
    }
    if (m_highlightLeg) {
        painter.setPen(
            QPen(QColor(0xC6, 0x28, 0x28), 5.0 * style.unit, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(m_transform.toDevice(points[m_highlightLeg->first]),
                         m_transform.toDevice(points[m_highlightLeg->second]));
    }
}

void CavePlanView::setCave(const cave::Network& network,
                           const std::vector<cave::Position>& positions) {
    m_drawing = std::make_unique<CaveDrawing>(network, positionsByName(network, positions));
    m_legs.clear();
    m_shares.clear();
    m_highlight.clear();
    m_highlightLeg.reset();
    if (m_cursor && *m_cursor >= network.stations.size())
        m_cursor.reset();
    describe(network);
    dropCache();
    if (!m_moved)
        fit();
    update();
}

void CavePlanView::describe(const cave::Network& network) {
    if (!m_drawing || network.stations.empty()) {
        setAccessibleDescription(QStringLiteral("Cave plan: no survey yet"));
        return;
    }
    const Point lo = m_drawing->min();
    const Point hi = m_drawing->max();
    const auto surveys = m_drawing->surveys().size();
    const auto ties = network.ties.size();
    QString text = QStringLiteral("Cave plan, north up: %1 m east to west by %2 m north to south; "
                                  "%3 surveys, %4 ties, %5 stations")
                       .arg(metres(hi.x - lo.x), metres(hi.y - lo.y))
                       .arg(surveys)
                       .arg(ties)
                       .arg(network.stations.size());
    if (m_cursor)
        text += QStringLiteral("; cursor at %1").arg(cursorStation());
    setAccessibleDescription(text);
}

void CavePlanView::setHighlight(std::vector<std::size_t> stations,
                                std::optional<std::pair<std::size_t, std::size_t>> leg) {
    m_highlight = std::move(stations);
    m_highlightLeg = leg;
    dropCache();
    update();
}

void CavePlanView::setLegShares(std::vector<std::pair<std::size_t, std::size_t>> legs,
                                std::vector<double> shares) {
    m_legs = std::move(legs);
    m_shares = std::move(shares);
    dropCache();
    update();
}

QString CavePlanView::cursorStation() const {
    if (!m_cursor || !m_drawing)
        return {};
    return QString::fromStdString(m_drawing->stations()[*m_cursor]);
}

void CavePlanView::setStationCursor(std::size_t station) {
    if (!m_drawing || station >= m_drawing->stations().size())
        return;
    m_cursor = station;
    keepCursorInView();
    const QString name = cursorStation();
    QString description = accessibleDescription();
    if (const auto at = description.indexOf(QStringLiteral("; cursor at ")); at >= 0)
        description.truncate(at);
    setAccessibleDescription(description + QStringLiteral("; cursor at ") + name);
    if (hasFocus()) {
        QAccessibleValueChangeEvent event(this, name);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

bool CavePlanView::moveCursor(const QPointF& direction) {
    if (!m_drawing || m_drawing->points().empty())
        return false;
    const auto points = m_drawing->points();
    if (!m_cursor) {
        for (std::size_t i = 0; i < points.size(); ++i)
            if (placed(points[i])) {
                setStationCursor(i);
                return true;
            }
        return false;
    }
    const QPointF from = m_transform.toDevice(points[*m_cursor]);
    const double length = std::hypot(direction.x(), direction.y());
    std::optional<std::size_t> best;
    double bestScore = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == *m_cursor || !placed(points[i]))
            continue;
        const QPointF d = m_transform.toDevice(points[i]) - from;
        const double distance = std::hypot(d.x(), d.y());
        if (distance < 1e-9)
            continue;
        const double along = (d.x() * direction.x() + d.y() * direction.y()) / length;
        // Within 45° either side of the direction; nearer along it and less aside wins.
        if (along < distance * std::cos(std::numbers::pi / 4.0))
            continue;
        const double aside = std::sqrt(std::max(0.0, distance * distance - along * along));
        const double score = along + 2.0 * aside;
        if (!best || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (!best)
        return false;
    setStationCursor(*best);
    return true;
}

void CavePlanView::keepCursorInView() {
    if (!m_cursor || !m_drawing)
        return;
    const QPointF at = m_transform.toDevice(m_drawing->points()[*m_cursor]);
    const QRectF inside = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (inside.contains(at))
        return;
    panBy(QPointF(width() / 2.0, height() / 2.0) - at);
}

void CavePlanView::fit() {
    if (!m_drawing)
        return;
    m_transform = m_drawing->fit(QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin));
    m_fitScale = m_transform.scale;
    m_moved = false;
    dropCache();
    update();
}

void CavePlanView::zoomAbout(const QPointF& anchor, double factor) {
    const double scale =
        clampZoom(m_transform.scale * factor, zoomLimits(m_fitScale, logicalDpiX() / 25.4));
    m_transform.origin = zoomedOrigin(anchor, m_transform.origin, scale / m_transform.scale);
    m_transform.scale = scale;
    m_moved = true;
    m_redraw.start();
    update();
}

void CavePlanView::panBy(const QPointF& delta) {
    m_transform.origin += delta;
    m_moved = true;
    m_redraw.start();
    update();
}

double CavePlanView::scaleBarLength() const {
    return scaleBar(width() / m_transform.scale);
}

std::vector<Box> CavePlanView::furniture(const DrawingStyle& style) const {
    return {northArrowBox(northTip(*this), kArrowLength, style),
            scaleBarBox(scaleBarAt(*this), scaleBarLength(), m_transform.scale, style)};
}

std::vector<StationLabel> CavePlanView::stationLabels() const {
    if (!m_drawing)
        return {};
    const DrawingStyle style = screenStyle(font());
    return m_drawing->labels(m_transform, QRectF(rect()), style, furniture(style));
}

void CavePlanView::resizeEvent(QResizeEvent*) {
    dropCache();
    if (!m_moved)
        fit();
}

void CavePlanView::wheelEvent(QWheelEvent* event) {
    zoomAbout(event->position(), std::pow(1.0015, event->angleDelta().y()));
    event->accept();
}

void CavePlanView::mousePressEvent(QMouseEvent* event) {
    m_dragFrom = event->position();
    setFocus(Qt::MouseFocusReason);
    if (m_drawing)
        if (const auto station = m_drawing->stationAt(m_transform, event->position(), kPickRadius))
            setStationCursor(*station);
}

void CavePlanView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    panBy(event->position() - m_dragFrom);
    m_dragFrom = event->position();
}

void CavePlanView::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_drawing)
        return;
    std::optional<std::size_t> station;
    if (event->reason() == QContextMenuEvent::Mouse)
        station = m_drawing->stationAt(m_transform, event->pos(), kPickRadius);
    else
        station = m_cursor;
    if (!station)
        return;
    setStationCursor(*station);
    emit stationMenuRequested(*station, event->globalPos());
}

void CavePlanView::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const std::pair<int, QPointF> arrows[] = {{Qt::Key_Left, {-1.0, 0.0}},
                                              {Qt::Key_Right, {1.0, 0.0}},
                                              {Qt::Key_Up, {0.0, -1.0}},
                                              {Qt::Key_Down, {0.0, 1.0}}};
    if (!control)
        for (const auto& [key, direction] : arrows)
            if (event->key() == key) {
                moveCursor(direction);
                event->accept();
                return;
            }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_cursor) {
        const QPointF at = m_transform.toDevice(m_drawing->points()[*m_cursor]);
        emit stationMenuRequested(*m_cursor, mapToGlobal(at.toPoint()));
        event->accept();
        return;
    }
    if (!handleKey(*this, *event))
        QWidget::keyPressEvent(event);
}

void CavePlanView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const DrawingStyle style = screenStyle(font());
    if (m_cache.isNull() || !m_redraw.isActive())
        if (m_cache.isNull() || m_cacheTransform.scale != m_transform.scale ||
            m_cacheTransform.origin != m_transform.origin)
            renderCache();
    if (m_cacheTransform.scale == m_transform.scale &&
        m_cacheTransform.origin == m_transform.origin) {
        painter.drawPixmap(0, 0, m_cache);
    } else {
        // Moving: the last drawing where the map it shows now stands.
        painter.fillRect(rect(), style.background);
        const double factor = m_transform.scale / m_cacheTransform.scale;
        painter.save();
        painter.translate(m_transform.origin - m_cacheTransform.origin * factor);
        painter.scale(factor, factor);
        painter.drawPixmap(0, 0, m_cache);
        painter.restore();
    }
    if (m_drawing) {
        const auto points = m_drawing->points();
        if (m_cursor && placed(points[*m_cursor])) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Theme::primary, 2.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(m_transform.toDevice(points[*m_cursor]), kCursorRadius,
                                kCursorRadius);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        paintNorthArrow(painter, northTip(*this), kArrowLength, style);
        paintScaleBar(painter, scaleBarAt(*this), scaleBarLength(), m_transform.scale, style);
    }
    paintFocusRing(painter, *this);
}

} // namespace vexo
