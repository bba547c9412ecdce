#pragma once

#include "cavefile.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QSpinBox;

namespace vexo {

// "This station is…" and "Start another survey here…": a survey of the cave and, for the first,
// one of its stations (k = 0 … its legs, the last called "end"). The window opens it without
// blocking and reads the choice when it is accepted.
class StationChooser : public QDialog {
    Q_OBJECT
public:
    enum class Mode {
        Station, // any station of any survey
        Start,   // a survey, tied at its station 0
    };
    // `station` names the station the choice is tied to ("ENT.5"), for the question.
    StationChooser(const cave::CaveContents& contents, Mode mode, const QString& station,
                   QWidget* parent = nullptr);

    QComboBox* surveyBox() const { return m_survey; }
    // Null in Start mode.
    QSpinBox* stationBox() const { return m_station; }
    // "GAL.3" as chosen.
    QString chosenStation() const;

private:
    void surveyChosen();

    // Each survey's number of legs, as the cave was when asked: it may change meanwhile.
    std::vector<std::size_t> m_legs;
    Mode m_mode;
    QComboBox* m_survey;
    QSpinBox* m_station = nullptr;
    QLabel* m_last = nullptr;
};

} // namespace vexo
