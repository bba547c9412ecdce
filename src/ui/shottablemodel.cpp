#include "shottablemodel.h"

#include "excelexport.h"
#include "text.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <type_traits>

namespace vexo {
namespace {

// The station columns come first, then the workbook's.
constexpr int kStationColumns = 2;
constexpr int kTypeColumn = kStationColumns;
// Relies on the time being at index 9 of shotRow()'s cells, which makes it column 11 here; moving
// it there means changing this too.
constexpr int kTimeColumn = kStationColumns + 9;

// Beside the workbook's columns, in their order.
constexpr const char* kHeaders[] = {"Kind",          "Length (m)",     "Depth in (m)",
                                    "Depth out (m)", "Heading in (°)", "Heading out (°)",
                                    "Pitch in (°)",  "Pitch out (°)",  "Temperature (°C)",
                                    "Time",          "Marker"};
static_assert(std::size(kHeaders) ==
              std::tuple_size_v<std::decay_t<decltype(shotColumnHeaders())>>);

QString kindText(TypeShot kind) {
    if (kind == TypeShot::EOC)
        return QStringLiteral("The record that closes the section: no shot");
    return QString::fromLatin1(name(kind)) +
           QStringLiteral(": the kind of shot as the instrument records it");
}

} // namespace

ShotTableModel::ShotTableModel(const Section& section, QObject* parent)
    : QAbstractTableModel(parent)
    , m_section(section)
    , m_date(QString::fromStdString(formatDate(section.dateSurvey))) {}

int ShotTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_section.shots.size());
}

int ShotTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kStationColumns + static_cast<int>(shotColumnHeaders().size());
}

// The row is not checked and must be below rowCount(). Station numbers come from the position
// alone: row 3 runs from 3 to 4, so each shot starts where the one before it ended.
QString ShotTableModel::cellText(int row, int column) const {
    const Shot& shot = m_section.shots[static_cast<std::size_t>(row)];
    if (column < kStationColumns) {
        // The closing record is no leg between stations.
        if (shot.typeShot == TypeShot::EOC)
            return {};
        return QString::number(row + column);
    }
    const ShotCell cell =
        shotRow(m_section, shot).at(static_cast<std::size_t>(column - kStationColumns));
    if (const auto* text = std::get_if<std::string>(&cell)) {
        // The date takes 10 characters and the "T" one, so the time starts at 11 and its 8
        // characters are hours, minutes and seconds. On another day the first 19 characters keep
        // both date and time.
        QString shown = QString::fromStdString(*text);
        // The header gives the date; a row says it only when the time runs past midnight.
        if (column == kTimeColumn && shown.startsWith(m_date + u'T'))
            return shown.mid(m_date.size() + 1, 8);
        return column == kTimeColumn ? shown.left(19).replace(u'T', u' ') : shown;
    }
    if (const auto* number = std::get_if<double>(&cell))
        return QString::fromStdString(formatNumber(*number));
    return QString::number(std::get<std::int64_t>(cell));
}

QVariant ShotTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() != kTypeColumn &&
        index.column() != kTimeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == kTypeColumn)
        return kindText(m_section.shots[static_cast<std::size_t>(index.row())].typeShot);
    return {};
}

QVariant ShotTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section == kTypeColumn)
        return QStringLiteral("The kind of shot as the instrument records it: CSA, CSB, STD, or "
                              "EOC for the record that closes the section");
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section;
    if (section == 0)
        return QStringLiteral("From");
    if (section == 1)
        return QStringLiteral("To");
    const int workbookColumn = section - kStationColumns;
    if (workbookColumn < 0 || workbookColumn >= static_cast<int>(std::size(kHeaders)))
        return {};
    return QString::fromUtf8(kHeaders[workbookColumn]);
}

// The list is a copy, so sorting leaves the caller's order alone. With no rows the result is just
// the header line; a row given twice is written twice.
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
