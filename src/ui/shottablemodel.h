#pragma once

#include "section.h"

#include <QAbstractTableModel>

namespace vexo {

// One row per shot with the workbook's columns and units: type, length and depths in metres,
// headings, pitches and temperature in whole units (tenths divided by 10), the shot's time on
// the section's day, and the marker.
class ShotTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ShotTableModel(const Section& section, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QString cellText(int row, int column) const;
    // The header row, then the given rows in ascending order: cells split by tabs, lines
    // ended by a line feed.
    QString copyText(QList<int> rows) const;

private:
    const Section& m_section;
};

} // namespace vexo
