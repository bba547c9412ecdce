#pragma once

#include "section.h"

#include <QAbstractTableModel>

namespace vexo {

// One row per shot: the stations it joins (From, To; none for the record that closes the
// section), then the workbook's columns in the workbook's units: kind, length and depths in
// metres, headings, pitches and temperature in whole units (tenths divided by 10), the shot's
// time of day (the date is the section's, given once above the table) and the marker. The
// headers say "in"/"out" and name the units, as a caver reads them; the workbook keeps its own.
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
    QString m_date; // yyyy-MM-dd
};

} // namespace vexo
