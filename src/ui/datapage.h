#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <vector>

class QLabel;
class QToolButton;

namespace vexo {

class CardList;
class MyHomePageState;
class SectionCard;

// The "Data" tab: a toolbar to download, save and export, and one SectionCard per section of
// the last download. Cards are kept across repaints while their section is unchanged; from
// the first section that differs on, they are replaced. While a download runs, the start of
// the toolbar shows how many bytes have come in and how fast.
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
    QLabel* progressLabel() const { return m_progress; }

private:
    void syncCards();
    void showProgress();

    MyHomePageState& m_state;
    QToolButton* m_read;
    QToolButton* m_save;
    QToolButton* m_export;
    QLabel* m_progress;
    QTimer m_progressTimer;
    QElapsedTimer m_downloadClock;
    CardList* m_list;
    std::vector<SectionCard*> m_cards;
};

} // namespace vexo
