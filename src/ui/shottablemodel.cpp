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
    const ShotCell cell = shotRow(m_section, shot).at(static_cast<std::size_t>(column));
    if (const auto* text = std::get_if<std::string>(&cell))
        return QString::fromStdString(*text);
    if (const auto* number = std::get_if<double>(&cell))
        return QString::fromStdString(formatNumber(*number));
    return QString::number(std::get<std::int64_t>(cell));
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
