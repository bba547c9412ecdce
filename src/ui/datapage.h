#pragma once

#include <QWidget>

#include <vector>

class QToolButton;

namespace vexo {

class CardList;
class MyHomePageState;
class SectionCard;

// The "Data" tab: a toolbar to download, save and export, and one SectionCard per section of
// the last download. Cards are kept across repaints while their section is unchanged; from
// the first section that differs on, they are replaced.
class DataPage : public QWidget {
    Q_OBJECT
public:
    explicit DataPage(MyHomePageState& state, QWidget* parent = nullptr);

    void refreshFromState();

    QToolButton* readButton() const { return m_read; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* exportButton() const { return m_export; }
    const std::vector<SectionCard*>& cards() const { return m_cards; }
    CardList* list() const { return m_list; }

private:
    void syncCards();

    MyHomePageState& m_state;
    QToolButton* m_read;
    QToolButton* m_save;
    QToolButton* m_export;
    CardList* m_list;
    std::vector<SectionCard*> m_cards;
};

} // namespace vexo
