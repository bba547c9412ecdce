/*
 * Holds a horizontal row of icon buttons, in the order they are added, and paints its own ground
 * and bottom line.
 */
#include "toolbar.h"

#include "theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace vexo {

ToolBar::ToolBar(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this)) {
    // The bottom margin is one pixel larger than the top one, which leaves room for the divider
    // that paintEvent draws in the last pixel row.
    m_layout->setContentsMargins(16, 4, 8, 5);
    m_layout->setSpacing(4);
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QToolButton* ToolBar::addIconButton(MaterialIcon icon, const QString& name,
                                    const QKeySequence& shortcut) {
    auto* button = new QToolButton(this);
    button->setIcon(materialIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setShortcut(shortcut);
    // Screen readers tell the shortcut themselves; the name stays what the button shows.
    button->setToolTip(shortcut.isEmpty() ? name
                                          : QStringLiteral("%1 (%2)").arg(
                                                name, shortcut.toString(QKeySequence::NativeText)));
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The button belongs to the bar, which deletes it; the caller gets the pointer only to connect
    // or adjust it.
    m_layout->addWidget(button);
    return button;
}

void ToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The ground goes first, since it covers the whole bar and would paint over the divider.
    painter.fillRect(rect(), Theme::surface);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::divider);
}

} // namespace vexo
