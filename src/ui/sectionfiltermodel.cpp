#include "sectionfiltermodel.h"

#include "sectioncard.h"
#include "sectionlistmodel.h"
#include "sectiontext.h"

namespace vexo {

SectionFilterModel::SectionFilterModel(SectionListModel& sections, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_sections(sections) {
    // Only a change of the filter text filters again: the rows are compared on every repaint,
    // and the source says which ones changed.
    setDynamicSortFilter(false);
}

void SectionFilterModel::setFilterText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_words = text.split(u' ', Qt::SkipEmptyParts);
    invalidateRowsFilter();
}

bool SectionFilterModel::matches(int sectionRow) const {
    if (m_words.isEmpty())
        return true;
    const Section& section = m_sections.section(sectionRow);
    const QString name = SectionCard::title(section);
    const QString date = SectionCard::trailing(section);
    const QString direction = directionText(section.direction);
    for (const QString& word : m_words) {
        const bool isDirection = word.compare(QLatin1String("in"), Qt::CaseInsensitive) == 0 ||
                                 word.compare(QLatin1String("out"), Qt::CaseInsensitive) == 0;
        const bool matched = isDirection
                                 ? word.compare(direction, Qt::CaseInsensitive) == 0
                                 : name.contains(word, Qt::CaseInsensitive) || date.contains(word);
        if (!matched)
            return false;
    }
    return true;
}

bool SectionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    return matches(sourceRow);
}

} // namespace vexo
