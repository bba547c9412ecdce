#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <vector>

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace vexo {

class CardList;
class EmptyState;
class MyHomePageState;
class SectionCard;
class SectionView;
struct Section;

// The "Data" tab: a toolbar to open a saved dump, download, save and export, a line saying what
// the last opening came to, and one SectionCard per section of the last download or opened
// dump. Cards are kept across repaints while their section is unchanged; from the first section
// that differs on, they are replaced. While a download runs, the start of the toolbar shows how
// many bytes have come in and how fast.
class DataPage : public QWidget {
    Q_OBJECT
public:
    explicit DataPage(MyHomePageState& state, QWidget* parent = nullptr);

    void refreshFromState();

    QToolButton* openButton() const { return m_open; }
    QToolButton* readButton() const { return m_read; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* exportButton() const { return m_export; }
    QToolButton* surveyExportButton() const { return m_surveyExport; }
    QToolButton* recentButton() const { return m_recent; }
    QLabel* noticeLabel() const { return m_notice; }
    // In the list's place while no section is shown.
    EmptyState* emptyState() const { return m_empty; }
    const std::vector<SectionCard*>& cards() const { return m_cards; }
    // Whether cards are still to be made: a long list is made a block at a time, the event
    // loop running between blocks.
    bool cardsPending() const { return m_cardsPending; }
    CardList* list() const { return m_list; }
    QLabel* progressLabel() const { return m_progress; }
    // The section shown in detail instead of the list, or null.
    SectionView* sectionView() const { return m_sectionView; }
    void showSection(std::size_t index);
    // Back to the list at the scroll position it was left at, the card focused again.
    void showList();

private:
    // Asks for the declination of the survey exports, showing the one in use.
    void askDeclination();
    void syncCards();
    void markNewCards();
    void showProgress();

    MyHomePageState& m_state;
    QToolButton* m_open;
    QToolButton* m_read;
    QToolButton* m_save;
    QToolButton* m_export;
    QLabel* m_progress;
    QTimer m_progressTimer;
    QElapsedTimer m_downloadClock;
    QToolButton* m_surveyExport;
    QToolButton* m_recent;
    QLabel* m_notice;
    CardList* m_list;
    QStackedWidget* m_stack;
    EmptyState* m_empty;
    SectionView* m_sectionView = nullptr;
    std::size_t m_shownSection = 0;
    int m_listScroll = 0;
    // The cards in blocks of kCardsPerBlock, each block one widget of the list: showing a new
    // block shows its cards only, not every card before it.
    std::vector<QWidget*> m_blocks;
    bool m_cardsPending = false;
    std::size_t m_verified = 0; // leading cards known to show the sections at m_verifiedSections
    const Section* m_verifiedSections = nullptr;
    std::vector<SectionCard*> m_cards;
};

} // namespace vexo
