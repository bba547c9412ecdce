#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

namespace vexo {

class SectionListModel;

// The Data tab's cards that match what is typed in the filter field, in their order. Every
// word must match: a part of the survey's name or of its date as yyyy-MM-dd, or "in"/"out" for
// the direction, case ignored. An empty filter shows every card. It filters `sections` once
// that is set as its source model: the view sets it only while a filter is typed.
class SectionFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit SectionFilterModel(SectionListModel& sections, QObject* parent = nullptr);

    SectionListModel& sections() const { return m_sections; }
    void setFilterText(const QString& text);
    QString filterText() const { return m_text; }
    // Whether `section`'s row of the list would be shown.
    bool matches(int sectionRow) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    SectionListModel& m_sections;
    QString m_text;
    QStringList m_words;
};

} // namespace vexo
