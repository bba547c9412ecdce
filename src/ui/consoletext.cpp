/*
 * Sizes a read-only text edit to its content, so that the surrounding layout gives it room instead
 * of a scroll bar. Setting the text drops the cached heights and asks for a new layout. The layout
 * then asks for the height at a width, which is measured on a scratch document and cached, and a
 * resize that does not match that height asks again.
 */
#include "consoletext.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace vexo {

ConsoleText::ConsoleText(const QString& text, QWidget* parent)
    : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A click gives the keyboard to the entry for copying; Tab passes the console by.
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    setFont(mono);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

void ConsoleText::setText(const QString& text) {
    m_text = text;
    setPlainText(text);
    // The cached heights belong to the old text. A width of -1 matches no real width, so the next
    // request measures afresh.
    for (Measure& measure : m_measures)
        measure = Measure{};
    updateGeometry();
}

int ConsoleText::heightForWidth(int width) const {
    for (const Measure& measure : m_measures)
        if (measure.width == width)
            return measure.height;
    // The layout asks before the width is given; measure on a copy of the text's layout rules.
    QTextDocument copy;
    copy.setDefaultFont(font());
    copy.setDocumentMargin(document()->documentMargin());
    copy.setDefaultTextOption(document()->defaultTextOption());
    copy.setPlainText(toPlainText());
    copy.setTextWidth(std::max(1, width));
    // The older answer moves down and the oldest is dropped: after 400 and 385, both are answered
    // from the cache, and a request for 300 pushes out 400. The height is rounded up so that the
    // last line is not cut.
    m_measures[1] = m_measures[0];
    m_measures[0] = {width, static_cast<int>(std::ceil(copy.size().height()))};
    return m_measures[0].height;
}

QSize ConsoleText::sizeHint() const {
    const int width = std::max(QTextEdit::minimumSizeHint().width(), this->width());
    return {width, heightForWidth(width)};
}

QSize ConsoleText::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 4, fontMetrics().height()};
}

void ConsoleText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // Asking only on a mismatch lets the exchange with the layout end once the height fits.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

QMenu* ConsoleText::createContextMenu(const QPoint& position) {
    QMenu* menu = createStandardContextMenu(position);
    menu->addSeparator();
    menu->addAction(tr("Copy all"), this, &ConsoleText::copyAllRequested);
    return menu;
}

void ConsoleText::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->popup(event->globalPos());
}

} // namespace vexo
