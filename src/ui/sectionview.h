#pragma once

#include "planprint.h"
#include "section.h"
#include "sectiongeometry.h"

#include <QWidget>

class QLabel;
class QSplitter;
class QShortcut;
class QTableView;
class QToolButton;

namespace vexo {

class PlanView;
class ProfileView;
class ShotTableModel;

// One section in detail, inside the Data page: a back button, the header (name, direction,
// date, shots, length along the shots and horizontal, deepest depth), the plan to scale, the
// depth profile and the shot table, which share the height through splitters: the plan and
// profile never get less than `minimumDrawingsShare` of the view. Esc or the back button asks
// to return to the list; Ctrl+P or the export button offers the plan and profile as PDF. It
// keeps its own copy of the section, as a card does.
class SectionView : public QWidget {
    Q_OBJECT
public:
    static constexpr double minimumDrawingsShare = 0.4;
    // Where the splitters are, as the user left them in the last section view.
    struct SplitterPositions {
        QByteArray drawings;
        QByteArray body;
    };

    explicit SectionView(const Section& section, QWidget* parent = nullptr,
                         const SplitterPositions& positions = {});
    ~SectionView() override;

    const Section& section() const { return m_section; }
    QString headerText() const;
    QToolButton* backButton() const { return m_back; }
    QToolButton* fitButton() const { return m_fit; }
    QToolButton* exportButton() const { return m_print; }
    QLabel* header() const { return m_header; }
    PlanView* planView() const { return m_plan; }
    ProfileView* profileView() const { return m_profile; }
    QTableView* shotTable() const { return m_table; }
    ShotTableModel* shotModel() const { return m_model; }
    // The selected rows as copyText gives them, also put on the clipboard by Ctrl+C.
    QString selectedRowsText() const;
    QSplitter* drawingsSplitter() const { return m_drawings; }
    QSplitter* bodySplitter() const { return m_body; }
    SplitterPositions splitterPositions() const;
    // Esc within the view; off where a page around it answers Esc itself.
    QShortcut* escapeShortcut() const { return m_escape; }

signals:
    void backRequested();
    // Enter on the plan's station cursor, the menu key or a right click on a station.
    void stationMenuRequested(std::size_t station, const QPoint& globalPos);
    void exportRequested(PrintOptions options);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Section m_section;
    SectionGeometry m_geometry;
    QToolButton* m_back;
    QToolButton* m_fit;
    QToolButton* m_print;
    QLabel* m_header;
    PlanView* m_plan;
    ProfileView* m_profile;
    ShotTableModel* m_model;
    QTableView* m_table;
    QSplitter* m_drawings;
    QSplitter* m_body;
    QShortcut* m_escape;
};

} // namespace vexo
