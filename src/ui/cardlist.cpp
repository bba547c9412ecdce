/*
 * Holds cards in a vertical layout inside a scroll area, above a stretch that takes the spare
 * height.
 */
#include "cardlist.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace vexo {

CardList::CardList(QWidget* parent)
    : QScrollArea(parent) {
    auto* column = new QWidget;
    m_layout = new QVBoxLayout(column);
    m_layout->setContentsMargins(12, 8, 12, 8);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    setWidgetResizable(true);
    setWidget(column);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

// An index equal to the number of cards still lands above the stretch.
void CardList::insertCard(int index, QWidget* card) {
    m_layout->insertWidget(index, card);
    card->show();
}

void CardList::edit(const std::function<void()>& change) {
    QWidget* cards = column();
    const bool visible = cards->isVisible();
    if (visible)
        cards->hide();
    change();
    if (visible)
        cards->show();
    settle();
}

void CardList::settle() {
    // Sent, not posted, so the scroll area handles it before settle() returns and not on a later
    // pass of the event loop.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

} // namespace vexo
