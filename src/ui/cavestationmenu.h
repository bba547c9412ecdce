#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;
class QWidget;

namespace vexo {

class MyHomePageState;
class PlaceDialog;
class StationChooser;

// What can be done at a station of the open cave, from the cave's plan and from a section's:
// "Tie a station here…" (this station is another), "Start another survey here…", "Place this
// station…". The dialogs open without blocking; the change is made when one is accepted.
class CaveStationMenu : public QObject {
    Q_OBJECT
public:
    CaveStationMenu(MyHomePageState& state, QWidget* parent);

    // A menu for `station` ("ENT.5"), deleted when closed.
    QMenu* menu(const QString& station);
    void askTie(const QString& station, bool startSurvey);
    void askPlace(const QString& station);

    // The dialogs while open, else null.
    StationChooser* chooser() const;
    PlaceDialog* placeDialog() const;

private:
    MyHomePageState& m_state;
    QWidget* m_parent;
    QPointer<StationChooser> m_chooser;
    QPointer<PlaceDialog> m_placeDialog;
};

} // namespace vexo
