#include "svgthumbnail.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

namespace vexo {

namespace {

bool isFiniteNumber(QStringView text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

QString attribute(const QString& element, const QString& name) {
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*\"([^\"]*)\"").arg(name));
    const auto match = re.match(element);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The points attribute cut before the first pair that is not two finite numbers.
QString finitePrefix(const QString& points) {
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList numbers = points.trimmed().split(separators, Qt::SkipEmptyParts);
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2) {
        if (!isFiniteNumber(numbers[i]) || !isFiniteNumber(numbers[i + 1]))
            break;
        pairs << numbers[i] + u',' + numbers[i + 1];
    }
    return pairs.join(u' ');
}

} // namespace

QString renderableSvg(const QString& svg) {
    static const QRegularExpression shape(QStringLiteral("<(circle|polyline)\\b[^>]*>"));
    static const QRegularExpression pointsAttribute(QStringLiteral("\\bpoints\\s*=\\s*\"[^\"]*\""));
    QString out;
    out.reserve(svg.size());
    qsizetype copied = 0;
    for (auto it = shape.globalMatch(svg); it.hasNext();) {
        const auto match = it.next();
        out += QStringView(svg).mid(copied, match.capturedStart() - copied);
        copied = match.capturedEnd();
        const QString element = match.captured(0);
        if (match.captured(1) == u"circle") {
            if (isFiniteNumber(attribute(element, QStringLiteral("cx"))) &&
                isFiniteNumber(attribute(element, QStringLiteral("cy"))))
                out += element;
            continue;
        }
        const QString points = finitePrefix(attribute(element, QStringLiteral("points")));
        if (points.isEmpty())
            continue;
        QString kept = element;
        kept.replace(pointsAttribute, QStringLiteral("points=\"%1\"").arg(points));
        out += kept;
    }
    out += QStringView(svg).mid(copied);
    return out;
}

QPicture renderSvgPicture(const QString& svg, const QSizeF& box) {
    QPicture picture;
    const QRect bounds = QRectF(QPointF(0, 0), box).toAlignedRect();
    picture.setBoundingRect(bounds);
    QSvgRenderer renderer(renderableSvg(svg).toUtf8());
    if (!renderer.isValid())
        return picture;
    QRectF view = renderer.viewBoxF();
    if (view.isEmpty())
        view = QRectF(QPointF(0, 0), renderer.defaultSize());
    if (view.isEmpty())
        return picture;

    const qreal scale = std::min(box.width() / view.width(), box.height() / view.height());
    const QSizeF size = view.size() * scale;
    const QRectF target(
        QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(target);
    renderer.render(&painter, target);
    painter.end();
    picture.setBoundingRect(bounds);
    return picture;
}

} // namespace vexo
