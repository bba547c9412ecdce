#pragma once

#include <QListView>

namespace vexo {

class SectionListModel;

// The Data tab's list of section cards: one Tab stop, the current card moved with the arrows,
// Page Up and Down, Home and End and kept in view; Enter or a double click opens it
// (activated). Assistive technology hears the current card's name, count and date.
class SectionListView : public QListView {
    Q_OBJECT
public:
    explicit SectionListView(QWidget* parent = nullptr);

    SectionListModel* sectionModel() const;
    // Makes `row` the current card and shows it.
    void setCurrentRow(int row);
    // Lays the rows out now rather than at the next turn of the event loop, so that the
    // scroll range already counts every card.
    void settle() { executeDelayedItemsLayout(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

} // namespace vexo
