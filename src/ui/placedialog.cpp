#include "placedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace vexo {
namespace {

// A number as typed, in the C locale or the user's.
std::optional<double> number(const QLineEdit* field) {
    bool ok = false;
    const QString text = field->text().trimmed();
    double value = text.toDouble(&ok);
    if (!ok)
        value = QLocale().toDouble(text, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

QLineEdit* field(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setAccessibleName(name);
    return edit;
}

} // namespace

PlaceDialog::PlaceDialog(const QString& station, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Place this station"));
    auto* question = new QLabel(QStringLiteral("Where is %1 on the Earth?").arg(station), this);
    question->setTextFormat(Qt::PlainText);
    m_system = new QComboBox(this);
    m_system->setAccessibleName(QStringLiteral("Coordinate system"));
    m_system->addItems({QStringLiteral("Latitude and longitude (WGS 84)"),
                        QStringLiteral("Projected system by EPSG code")});
    m_epsg = field(QStringLiteral("EPSG code"), this);
    m_first = field(QStringLiteral("Latitude"), this);
    m_second = field(QStringLiteral("Longitude"), this);
    m_surface = field(QStringLiteral("Surface altitude"), this);
    m_surface->setText(QStringLiteral("0"));
    auto* form = m_form = new QFormLayout;
    form->addRow(QStringLiteral("S&ystem"), m_system);
    form->addRow(QStringLiteral("&EPSG code"), m_epsg);
    form->addRow(QStringLiteral("&First"), m_first);
    form->addRow(QStringLiteral("&Second"), m_second);
    form->addRow(QStringLiteral("Surface &altitude (m)"), m_surface);
    connect(m_system, &QComboBox::currentIndexChanged, this, &PlaceDialog::systemChosen);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addLayout(form);
    layout->addWidget(buttons);
    systemChosen();
}

void PlaceDialog::systemChosen() {
    const bool projected = m_system->currentIndex() == 1;
    m_epsg->setEnabled(projected);
    QFormLayout* form = m_form;
    const QString first =
        projected ? QStringLiteral("&Easting (m)") : QStringLiteral("&Latitude (°)");
    const QString second =
        projected ? QStringLiteral("&Northing (m)") : QStringLiteral("L&ongitude (°)");
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(m_first)))
        label->setText(first);
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(m_second)))
        label->setText(second);
    m_first->setAccessibleName(QString(first).remove(u'&'));
    m_second->setAccessibleName(QString(second).remove(u'&'));
}

std::optional<cave::Fix> PlaceDialog::place() const {
    const auto first = number(m_first);
    const auto second = number(m_second);
    const auto surface = number(m_surface);
    if (!first || !second || !surface)
        return std::nullopt;
    cave::Fix fix;
    fix.surface = *surface;
    if (m_system->currentIndex() == 1) {
        bool ok = false;
        fix.epsg = m_epsg->text().trimmed().toInt(&ok);
        if (!ok || fix.epsg <= 0)
            return std::nullopt;
        fix.easting = *first;
        fix.northing = *second;
    } else {
        fix.latitude = *first;
        fix.longitude = *second;
    }
    return fix;
}

} // namespace vexo
