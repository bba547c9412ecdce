#include "stationchooser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vexo {

StationChooser::StationChooser(const cave::CaveContents& contents, Mode mode,
                               const QString& station, QWidget* parent)
    : QDialog(parent)
    , m_mode(mode) {
    const bool start = mode == Mode::Start;
    setWindowTitle(start ? QStringLiteral("Start another survey here")
                         : QStringLiteral("This station is"));
    auto* question = new QLabel(start ? QStringLiteral("Which survey starts at %1?").arg(station)
                                      : QStringLiteral("%1 is which station?").arg(station),
                                this);
    question->setTextFormat(Qt::PlainText);
    m_survey = new QComboBox(this);
    m_survey->setAccessibleName(QStringLiteral("Survey"));
    for (const cave::CaveSurvey& survey : contents.surveys) {
        m_survey->addItem(QString::fromStdString(survey.name));
        m_legs.push_back(survey.section.shots.size());
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Survey"), m_survey);
    if (!start) {
        m_station = new QSpinBox(this);
        m_station->setAccessibleName(QStringLiteral("Station"));
        m_last = new QLabel(this);
        form->addRow(QStringLiteral("S&tation"), m_station);
        form->addRow(QString(), m_last);
        connect(m_survey, &QComboBox::currentIndexChanged, this, &StationChooser::surveyChosen);
        surveyChosen();
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tie"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!contents.surveys.empty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void StationChooser::surveyChosen() {
    const int i = m_survey->currentIndex();
    const std::size_t legs = i < 0 ? 0 : m_legs[static_cast<std::size_t>(i)];
    m_station->setRange(0, static_cast<int>(legs));
    m_last->setText(QStringLiteral("Stations 0 to %1 (the last is its end)").arg(legs));
}

QString StationChooser::chosenStation() const {
    const QString survey = m_survey->currentText();
    if (m_mode == Mode::Start)
        return survey + QStringLiteral(".0");
    return survey + u'.' + QString::number(m_station->value());
}

} // namespace vexo
