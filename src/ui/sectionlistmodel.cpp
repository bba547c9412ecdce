#include "sectionlistmodel.h"

#include "sectionfingerprint.h"
#include "sectionlist.h"

#include <algorithm>

namespace vexo {

SectionListModel::SectionListModel(const SectionList& sections, const std::vector<bool>& isNew,
                                   QObject* parent)
    : QAbstractListModel(parent)
    , m_sections(sections)
    , m_isNew(isNew) {
    sync();
}

SectionListModel::~SectionListModel() = default;

// The shots pointer is only compared, never followed, so a key may outlive the storage it names.
SectionListModel::RowKey SectionListModel::keyOf(const Section& section) {
    return {section.shots.data(), section.shots.size(), headerFingerprint(section)};
}

// Counts the rows last announced by sync(), not the sections there are now, since a view must be
// told before the count changes.
int SectionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_keys.size());
}

bool SectionListModel::has(int row) const {
    return row >= 0 && row < rowCount() &&
           static_cast<std::size_t>(row) < m_sections.sections.size();
}

const Section& SectionListModel::section(int row) const {
    return m_sections.sections[static_cast<std::size_t>(row)];
}

bool SectionListModel::isNew(int row) const {
    const auto at = static_cast<std::size_t>(row);
    // A row beyond the end of the flags counts as not new.
    return at < m_isNew.size() && m_isNew[at];
}

QVariant SectionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !has(index.row()))
        return {};
    const Section& s = section(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return SectionCard::title(s);
    case Qt::AccessibleTextRole:
        return SectionCard::accessibleText(s, isNew(index.row()));
    case SubtitleRole:
        return SectionCard::subtitle(s);
    case DateRole:
        return SectionCard::trailing(s);
    case IsNewRole:
        return isNew(index.row());
    default:
        return {};
    }
}

std::size_t SectionListModel::sync() {
    const std::vector<Section>& sections = m_sections.sections;
    const std::size_t before = m_keys.size();
    const std::size_t common = std::min(before, sections.size());
    std::size_t kept = 0;
    // Only a common start is kept. With keys A B C and sections A B D E, kept is 2: row 2 is
    // removed, then rows 2 to 3 are inserted.
    while (kept < common && m_keys[kept] == keyOf(sections[kept]))
        ++kept;
    const auto appendKeys = [&] {
        m_keys.reserve(sections.size());
        for (std::size_t i = m_keys.size(); i < sections.size(); ++i)
            m_keys.push_back(keyOf(sections[i]));
    };
    // A list that lost all its sections also resets here, while an empty model that gains some
    // takes the insertion further down.
    if (kept == 0 && before > 0) {
        // Another list altogether: the view starts again at its top.
        beginResetModel();
        m_keys.clear();
        forgetCardsFrom(0);
        appendKeys();
        m_shownNew = m_isNew;
        endResetModel();
        return kept;
    }
    if (kept < before) {
        beginRemoveRows(QModelIndex(), static_cast<int>(kept), static_cast<int>(before - 1));
        m_keys.resize(kept);
        // Cards are filed by row number, and these numbers may soon stand for other sections.
        forgetCardsFrom(static_cast<int>(kept));
        endRemoveRows();
    }
    if (m_keys.size() < sections.size()) {
        beginInsertRows(QModelIndex(), static_cast<int>(m_keys.size()),
                        static_cast<int>(sections.size() - 1));
        appendKeys();
        endInsertRows();
    }
    // The flags are not part of the keys, so a change in them alone is noticed only against this
    // copy of what was last shown.
    if (m_shownNew != m_isNew) {
        m_shownNew = m_isNew;
        if (!m_keys.empty())
            emit dataChanged(index(0), index(rowCount() - 1), {IsNewRole, Qt::AccessibleTextRole});
    }
    return kept;
}

// The returned reference lasts only until the card is dropped, by sync(), by a change of its
// section or by newer cards, so use it at once.
const SectionCard& SectionListModel::card(int row) const {
    const Section& s = section(row);
    if (const auto found = m_cards.find(row); found != m_cards.end()) {
        if (found->second.card->shows(s)) {
            // Splicing moves the node to the recent end without invalidating the iterator stored
            // with the card.
            m_recent.splice(m_recent.end(), m_recent, found->second.recent);
            return *found->second.card;
        }
        m_recent.erase(found->second.recent);
        m_cards.erase(found);
    }
    auto made = std::make_unique<SectionCard>(s);
    ++m_cardsMade;
    // Makes room before adding: with 96 cards kept, the least recently used goes and the new one
    // brings the count back to 96.
    while (m_cards.size() >= keptCards) {
        m_cards.erase(m_recent.front());
        m_recent.pop_front();
    }
    m_recent.push_back(row);
    // Taken before the pointer moves into the map; the card itself stays where it is on the heap.
    const SectionCard& result = *made;
    m_cards.emplace(row, Kept{std::move(made), std::prev(m_recent.end())});
    return result;
}

void SectionListModel::forgetCardsFrom(int row) const {
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it->first >= row) {
            // The list node goes first, as its iterator is held by the map entry erased next.
            m_recent.erase(it->second.recent);
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vexo
