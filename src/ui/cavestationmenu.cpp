#include "cavestationmenu.h"

#include "cavesession.h"
#include "myhomepagestate.h"
#include "placedialog.h"
#include "stationchooser.h"

#include <QMenu>

namespace vexo {

CaveStationMenu::CaveStationMenu(MyHomePageState& state, QWidget* parent)
    : QObject(parent)
    , m_state(state)
    , m_parent(parent) {}

StationChooser* CaveStationMenu::chooser() const {
    return m_chooser;
}

PlaceDialog* CaveStationMenu::placeDialog() const {
    return m_placeDialog;
}

QMenu* CaveStationMenu::menu(const QString& station) {
    auto* menu = new QMenu(m_parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Station %1").arg(station));
    const bool writable = m_state.cave().isOpen() && !m_state.cave().readOnly();
    QAction* tie = menu->addAction(QStringLiteral("Tie a station here…"));
    connect(tie, &QAction::triggered, this, [this, station] { askTie(station, false); });
    QAction* start = menu->addAction(QStringLiteral("Start another survey here…"));
    connect(start, &QAction::triggered, this, [this, station] { askTie(station, true); });
    QAction* place = menu->addAction(QStringLiteral("Place this station…"));
    connect(place, &QAction::triggered, this, [this, station] { askPlace(station); });
    for (QAction* a : {tie, start, place})
        a->setEnabled(writable);
    return menu;
}

void CaveStationMenu::askTie(const QString& station, bool startSurvey) {
    delete m_chooser;
    m_chooser = new StationChooser(m_state.cave().contents(),
                                   startSurvey ? StationChooser::Mode::Start
                                               : StationChooser::Mode::Station,
                                   station, m_parent);
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_chooser, &QDialog::accepted, this, [this, station, chooser = m_chooser] {
        m_state.cave().tie(station, chooser->chosenStation());
    });
    m_chooser->open();
}

void CaveStationMenu::askPlace(const QString& station) {
    delete m_placeDialog;
    m_placeDialog = new PlaceDialog(station, m_parent);
    m_placeDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_placeDialog, &QDialog::accepted, this, [this, station, dialog = m_placeDialog] {
        if (const auto place = dialog->place())
            m_state.cave().fixStation(station, *place);
        else
            emit m_state.notice(QStringLiteral("Not placed: a field holds no number"));
    });
    m_placeDialog->open();
}

} // namespace vexo
