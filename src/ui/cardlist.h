#pragma once

#include <QScrollArea>

#include <functional>

class QVBoxLayout;

namespace vexo {

// A vertically scrolling column of cards, packed at the top.
class CardList : public QScrollArea {
    Q_OBJECT
public:
    explicit CardList(QWidget* parent = nullptr);

    QWidget* column() const { return widget(); }
    // Puts `card` (a child of column()) at `index` and shows it.
    void insertCard(int index, QWidget* card);
    // Runs `change`, which adds or deletes cards. Showing or removing a card in a visible column
    // lays the whole column out again, so the column is hidden meanwhile: any number of cards
    // costs one layout. The scroll range is settled on return, so the largest offset already
    // counts the new cards.
    void edit(const std::function<void()>& change);
    // Settles the scroll range now, after cards were added without edit().
    void settle();

private:
    QVBoxLayout* m_layout;
};

} // namespace vexo
