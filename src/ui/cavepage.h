#pragma once

#include "sectiongeometry.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QInputDialog;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vexo {

class CavePlanView;
class CaveStationMenu;
class CaveSession;
class MyHomePageState;
class ProfileView;

// The "Cave" tab: "New cave…" and "Open cave…", and the open cave: its surveys (direction, date,
// length, tied or not, declination), its ties with the two gauges' difference at each, the
// quality of its loops worst first, the whole-cave plan and the depth profile of the survey
// chosen in the list. Ctrl+Z and Ctrl+Shift+Z undo and redo every change of the cave.
class CavePage : public QWidget {
    Q_OBJECT
public:
    explicit CavePage(MyHomePageState& state, QWidget* parent = nullptr);
    ~CavePage() override;

    void refreshFromState();

    QToolButton* newButton() const { return m_new; }
    QToolButton* openButton() const { return m_open; }
    QToolButton* undoButton() const { return m_undo; }
    QToolButton* redoButton() const { return m_redo; }
    QToolButton* exportButton() const { return m_export; }
    QMenu* exportMenu() const { return m_exportMenu; }
    QCheckBox* adjustedSwitch() const { return m_adjusted; }
    QCheckBox* errorColourSwitch() const { return m_errorColours; }
    QLabel* caveLabel() const { return m_caveName; }
    // The read-only file's notice, hidden otherwise.
    QLabel* noticeLabel() const { return m_notice; }
    QTreeWidget* surveyList() const { return m_surveys; }
    QTreeWidget* tieList() const { return m_ties; }
    QTreeWidget* qualityList() const { return m_quality; }
    QLabel* blunderLabel() const { return m_blunder; }
    QToolButton* excludeButton() const { return m_exclude; }
    CavePlanView* planView() const { return m_plan; }
    ProfileView* profileView() const { return m_profile; }
    // What the plan's station menu offers, and its dialogs.
    CaveStationMenu* stations() const { return m_stations; }
    // Asks for the declination of the survey chosen in the list (Enter or a double click).
    void askDeclination();
    void askRename();
    // The surveys list's menu (right click or the menu key): "Declination…", "Rename…" and,
    // for an out-survey, "Resurvey of" each in-survey.
    QMenu* surveyMenu(const QString& survey);
    // The question of askDeclination or askRename while open, else null.
    QInputDialog* textDialog() const;
    // Excludes the likely blunder of the loop chosen in the quality list.
    void excludeBlunder();
    // Unties the tie chosen in the ties list (Delete there).
    void untieChosen();

private:
    // Asks for a line of text without blocking; `chosen` gets it, trimmed, when accepted.
    void askText(const QString& title, const QString& label, const QString& initial,
                 std::function<void(const QString&)> chosen);
    void rebuild();
    void fillSurveys();
    void fillTies();
    void fillQuality();
    // The pairs the cave suggests, after the loops (an out-survey within a day of an in-survey,
    // lengths within 10 %): Enter or a double click pairs them.
    void addSuggestions();
    void qualityActivated(QTreeWidgetItem* item);
    void showProfile();
    void qualityChosen();

    MyHomePageState& m_state;
    CaveSession& m_cave;
    std::uint64_t m_shown = 0;
    QToolButton* m_new;
    QToolButton* m_open;
    QToolButton* m_undo;
    QToolButton* m_redo;
    QToolButton* m_export;
    QMenu* m_exportMenu;
    QCheckBox* m_adjusted;
    QCheckBox* m_errorColours;
    QLabel* m_caveName;
    QLabel* m_notice;
    QStackedWidget* m_stack;
    QLabel* m_empty;
    QTreeWidget* m_surveys;
    QTreeWidget* m_ties;
    QTreeWidget* m_quality;
    QLabel* m_blunder;
    QToolButton* m_exclude;
    CavePlanView* m_plan;
    QWidget* m_profileBox;
    ProfileView* m_profile = nullptr;
    std::unique_ptr<SectionGeometry> m_profileGeometry;
    CaveStationMenu* m_stations;
    QPointer<QInputDialog> m_textDialog;
};

} // namespace vexo
