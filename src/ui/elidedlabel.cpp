/*
 * Paints a label's text with its middle elided when it is too wide. The cut is worked out from the
 * current width at each paint, so text() keeps the full string.
 */
#include "elidedlabel.h"

#include <QPainter>
#include <QStyle>

namespace vexo {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for a few characters around the ellipsis; the rest may be elided.
    const QMargins m = contentsMargins();
    // QLabel's own minimum width follows the full text and would keep a layout from narrowing the
    // label.
    return {fontMetrics().horizontalAdvance(QStringLiteral("[M…M]")) + m.left() + m.right(),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

} // namespace vexo
