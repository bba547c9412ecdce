#pragma once

#include "sectionview.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QShortcut;
class QStackedWidget;
class QToolButton;

namespace vexo {

class CancelKey;

class CaveStationMenu;
class EmptyState;
class MyHomePageState;
class SectionListModel;
class SectionListView;
class SectionView;

// The "Data" tab: a toolbar to open a saved dump, download, save and export, a line saying what
// the last opening came to, and a card per section of the last download or opened dump, in one
// list view over the page state's sections, in columns. The start of the toolbar holds the
// filter of the list and the count of what it shows, or while a download runs how many bytes
// have come in and how fast.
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
    // Adds the shown sections, with the dump's bytes, to the open cave (asking for one first).
    QToolButton* addToCaveButton() const { return m_addToCave; }
    CaveStationMenu* caveStations() const { return m_caveStations; }
    // The section view's station menu: the cave's station actions when the section is in the
    // open cave, else why not.
    QMenu* sectionStationMenu(std::size_t station);
    QLabel* noticeLabel() const { return m_notice; }
    // In the list's place while no section is shown.
    EmptyState* emptyState() const { return m_empty; }
    SectionListView* list() const { return m_list; }
    SectionListModel* sectionModel() const { return m_model; }
    // Above the list: what to show of it, and how many cards that is ("12 of 600 sections").
    QLineEdit* filterField() const { return m_filter; }
    QLabel* countLabel() const { return m_count; }
    QLabel* progressLabel() const { return m_progress; }
    // Shown while a download, a command or an export runs.
    QToolButton* cancelButton() const { return m_cancel; }
    // The section shown in detail instead of the list, or null.
    SectionView* sectionView() const { return m_sectionView; }
    void showSection(std::size_t index);
    // Back to the list at the scroll position it was left at, the card focused again.
    void showList();

protected:
    // Down or Enter in the filter field goes on to the cards it left.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Brings the list in line with the page state's sections, and leaves a section shown in
    // detail that is no longer among them.
    void syncSections();

    // Asks for the declination of the survey exports, showing the one in use.
    void askDeclination();
    void addToCave();
    void showProgress();
    void showCount();

    MyHomePageState& m_state;
    QToolButton* m_open;
    QToolButton* m_read;
    QToolButton* m_save;
    QToolButton* m_export;
    QLabel* m_progress;
    QToolButton* m_cancel;
    CancelKey* m_cancelKey;
    // Esc while a section is shown, wherever the focus is on the page.
    QShortcut* m_backKey;
    SectionView::SplitterPositions m_splitters;
    QTimer m_progressTimer;
    QElapsedTimer m_downloadClock;
    QToolButton* m_surveyExport;
    QToolButton* m_recent;
    QToolButton* m_addToCave;
    CaveStationMenu* m_caveStations;
    QLabel* m_notice;
    SectionListModel* m_model;
    QLineEdit* m_filter;
    QLabel* m_count;
    SectionListView* m_list;
    QStackedWidget* m_stack;
    EmptyState* m_empty;
    SectionView* m_sectionView = nullptr;
    std::size_t m_shownSection = 0;
    int m_listScroll = 0;
};

} // namespace vexo
