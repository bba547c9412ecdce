#pragma once

#include "georeference.h"

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLineEdit;

namespace vexo {

// "Place this station…": its latitude and longitude in WGS 84, or its easting and northing in
// a projected system by EPSG code, and the altitude of the surface its gauge reads from. The
// window opens it without blocking; place() reads the fields (nothing while one is no number).
class PlaceDialog : public QDialog {
    Q_OBJECT
public:
    PlaceDialog(const QString& station, QWidget* parent = nullptr);

    QComboBox* systemBox() const { return m_system; }
    QLineEdit* firstField() const { return m_first; }
    QLineEdit* secondField() const { return m_second; }
    QLineEdit* epsgField() const { return m_epsg; }
    QLineEdit* surfaceField() const { return m_surface; }
    std::optional<cave::Fix> place() const;

private:
    void systemChosen();

    QFormLayout* m_form;
    QComboBox* m_system;
    QLineEdit* m_epsg;
    QLineEdit* m_first;
    QLineEdit* m_second;
    QLineEdit* m_surface;
};

} // namespace vexo
