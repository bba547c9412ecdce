#include "shottablemodel.h"

#include "excelexport.h"
#include "text.h"

#include <algorithm>

namespace vexo {

ShotTableModel::ShotTableModel(const Section& section, QObject* parent)
    : QAbstractTableModel(parent)
    , m_section(section) {}

int ShotTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_section.shots.size());
}

int ShotTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shotColumnHeaders().size());
}

QString ShotTableModel::cellText(int row, int column) const {
    const Shot& shot = m_section.shots[static_cast<std::size_t>(row)];
    const auto number = [](double value) { return QString::fromStdString(formatNumber(value)); };
    const auto tenths = [&](std::int64_t value) {
        return number(static_cast<double>(value) / 10.0);
    };
    switch (column) {
    case 0:
        return QString::fromLatin1(name(shot.typeShot));
    case 1:
        return number(shot.length);
    case 2:
        return number(shot.depthIn);
    case 3:
        return number(shot.depthOut);
    case 4:
        return tenths(shot.headingIn);
    case 5:
        return tenths(shot.headingOut);
    case 6:
        return tenths(shot.pitchIn);
    case 7:
        return tenths(shot.pitchOut);
    case 8:
        return tenths(shot.temperature);
    case 9: {
        const LocalDateTime& d = m_section.dateSurvey;
        return QString::fromStdString(formatIsoMilliseconds(
            LocalDateTime::fromComponents(d.year, d.month, d.day, shot.hr, shot.min, shot.sec)));
    }
    case 10:
        return QString::number(shot.marker);
    }
    return {};
}

QVariant ShotTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() > 0 && index.column() != 9)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ShotTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section;
    const auto& headers = shotColumnHeaders();
    if (section < 0 || section >= static_cast<int>(headers.size()))
        return {};
    return QString::fromLatin1(headers[static_cast<std::size_t>(section)]);
}

QString ShotTableModel::copyText(QList<int> rows) const {
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c)
        cells << headerData(c, Qt::Horizontal).toString();
    lines << cells.join(QLatin1Char('\t'));
    for (const int row : rows) {
        cells.clear();
        for (int c = 0; c < columnCount(); ++c)
            cells << cellText(row, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace vexo
