#pragma once

#include <QListView>

namespace vexo {

class SectionFilterModel;
class SectionListModel;

// The Data tab's list of section cards, in as many columns of cards as the width holds,
// scrolling vertically: one Tab stop, the current card moved with the arrows in both
// directions, Page Up and Down, Home and End and kept in view; Enter or a double click opens
// it (activated). Assistive technology hears the current card's name, count and date. It shows
// the section list itself, or while a filter is set the filter over it: a row of the section
// list is a section's index, a row of the view may be another.
class SectionListView : public QListView {
    Q_OBJECT
public:
    explicit SectionListView(QWidget* parent = nullptr);

    void setSections(SectionListModel* sections);
    SectionListModel* sectionModel() const { return m_sections; }
    // Shows the cards that match `text` (see SectionFilterModel), all of them when it is empty.
    void setFilterText(const QString& text);
    // The view's index of the section of `sectionRow`, invalid while it is filtered out.
    QModelIndex indexOfSection(int sectionRow) const;
    // The section a view index shows.
    int sectionRow(const QModelIndex& index) const;
    // Makes the card of the section of `sectionRow` the current one and shows it.
    void setCurrentRow(int sectionRow);
    // Cards side by side at the present width.
    int columns() const;
    // Lays the rows out now rather than at the next turn of the event loop, so that the
    // scroll range already counts every card.
    void settle() { executeDelayedItemsLayout(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    // The view on `model`, the current card kept where it is still shown, else the first.
    void show(QAbstractItemModel* model);

    SectionListModel* m_sections = nullptr;
    SectionFilterModel* m_filter = nullptr;
};

} // namespace vexo
