#pragma once

#include "clock.h"
#include "savedialog.h"
#include "serialbackend.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QTabBar;

namespace vexo {

class CavePage;
class CliPage;
class DataPage;
class EmptyState;
class MyHomePageState;
class SettingsPage;
class Snackbar;
class TitleBar;

// The main window. It creates the page state, which runs the start-up before the first
// drawing, and is drawn from the state's fields alone: every refresh the state asks for is
// coalesced into at most one repaint per frame. Of its own it keeps only the selected tab.
class MyHomePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameMs = 16;
    // Below this the pages no longer fit; the window opens at most at its preferred size and
    // never larger than the screen's free area.
    static constexpr QSize minimumWindowSize{640, 400};
    static constexpr QSize preferredWindowSize{960, 720};

    // Without a save dialog, the platform's dialog is used.
    MyHomePage(std::unique_ptr<SerialBackend> serial, std::unique_ptr<Clock> clock,
               std::unique_ptr<SaveDialog> saveDialog = nullptr, QWidget* parent = nullptr);
    ~MyHomePage() override;

    const QString title = QStringLiteral("Vexo Link");

    MyHomePageState& state() const { return *m_state; }
    int selectedTab() const { return m_selectedTab; }

    // Redraws everything from the page state now.
    void updateFromState();
    bool repaintPending() const { return m_repaintTimer.isActive(); }
    int repaintCount() const { return m_repaints; }

    // Opens a saved dump as the "Open DMP" button does, without asking: a file named on the
    // command line or dropped on the window. A cave file (.vxcave) opens on the Cave tab.
    void openFile(const QString& path);

    TitleBar* titleBar() const { return m_titleBar; }
    QLabel* notConnectedLabel() const { return m_notConnected; }
    QPushButton* openSavedButton() const { return m_openSaved; }
    QPushButton* recentDownloadsButton() const { return m_recentDownloads; }
    QLabel* notConnectedNotice() const { return m_notConnectedNotice; }
    // The tabs and their pages are shown only while the instrument is connected, or, with the
    // Data tab alone, while a saved dump is shown without it; null while not shown. Once made
    // they are kept, hidden, for when the instrument comes back. A bar of one tab is hidden.
    QTabBar* tabBar() const { return m_tabsShown ? m_tabBar : nullptr; }
    DataPage* dataPage() const { return m_tabsShown ? m_data : nullptr; }
    SettingsPage* settingsPage() const { return instrumentTabsShown() ? m_settings : nullptr; }
    CliPage* cliPage() const { return instrumentTabsShown() ? m_cli : nullptr; }
    // The last tab, there whenever the tabs are (and they are while a cave is open).
    CavePage* cavePage() const { return m_tabsShown ? m_cavePage : nullptr; }
    // "Open cave…" where no tab is shown.
    QPushButton* openCaveButton() const { return m_openCave; }
    Snackbar* snackbar() const { return m_snackbar; }
    // Over the body while files are dragged over the window.
    QLabel* dropOverlay() const { return m_dropOverlay; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // During a download the window asks first, and closes once what arrived is kept.
    void closeEvent(QCloseEvent* event) override;

private:
    QCoro::Task<> askToStopDownload();
    void scheduleRepaint();
    bool instrumentTabsShown() const { return m_tabsShown && m_tabsWithInstrument; }
    void buildTabs(bool withInstrument);
    void showTabs();
    // The request to connect the instrument in the tabs' place; the pages stay as they are.
    void hideTabs();
    // Adds or takes away the Settings and CLI tabs; the Data tab, with what it shows (a section
    // open, the list scrolled), stays as it is when the instrument comes or goes.
    void setInstrumentTabs(bool withInstrument);
    void dropTabs();
    // Tab `index` showing `page` of the stack; the stack keeps pages whose tabs are gone.
    void addPageTab(int index, const QString& text, QWidget* page);
    QWidget* pageOfTab(int index) const;
    void selectTab(int index);
    void stepTab(int step);
    void fitToScreen();
    void openFromAnyTab();
    // Why a drop of `files` files would open nothing, or "" when it opens.
    QString dropOutcome(qsizetype files) const;
    void noteFocusBeforeCommand();
    void restoreFocusAfterCommand();

    std::unique_ptr<MyHomePageState> m_state;
    bool m_askingToClose = false;
    bool m_closeWhenDownloadEnds = false;
    int m_selectedTab = 0;

    QTimer m_repaintTimer;
    QElapsedTimer m_sinceRepaint;
    int m_repaints = 0;
    bool m_drawnBusy = false;

    QWidget* m_header;
    QWidget* m_headerShadow;
    TitleBar* m_titleBar;
    EmptyState* m_notConnectedArea;
    QLabel* m_notConnected;
    QPushButton* m_openSaved;
    QPushButton* m_recentDownloads;
    QLabel* m_notConnectedNotice;
    QTabBar* m_tabBar = nullptr;
    bool m_tabsWithInstrument = false;
    bool m_tabsShown = false;
    QStackedWidget* m_pages = nullptr;
    DataPage* m_data = nullptr;
    SettingsPage* m_settings = nullptr;
    CliPage* m_cli = nullptr;
    CavePage* m_cavePage = nullptr;
    QPushButton* m_openCave;
    Snackbar* m_snackbar;
    QLabel* m_dropOverlay;
    // Ctrl+O where the Data toolbar's own shortcut is hidden: on the other tabs.
    QShortcut* m_openShortcut;

    // Disabling the control that started a command moves the focus on; it goes back when the
    // command ends unless the user has put it elsewhere meanwhile.
    bool m_commandShown = false;
    QPointer<QWidget> m_focusBeforeCommand;
    QPointer<QWidget> m_focusDuringCommand;
};

} // namespace vexo
