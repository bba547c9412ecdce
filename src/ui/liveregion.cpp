/*
 * Sets the name before raising the events, so that assistive technology asking for it in response
 * to either one finds the new text.
 */
#include "liveregion.h"

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace vexo {

void announceText(QWidget* widget, const QString& text) {
    widget->setAccessibleName(text);
    QAccessibleEvent named(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    if (text.isEmpty())
        return;
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace vexo
