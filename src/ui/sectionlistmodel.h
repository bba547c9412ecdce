#pragma once

#include "sectioncard.h"

#include <QAbstractListModel>

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexo {

struct SectionList;

// The Data tab's list as rows over the page state's sections, one row per section in their
// order. It copies nothing of the sections: the texts are read from them when asked for, and
// the costly part of a card (map, SVG text, picture and its pixels) is made when its row is
// first painted and kept for the rows painted last, so memory and time follow what is on
// screen, not how many sections there are.
class SectionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SubtitleRole = Qt::UserRole, // "#" and the shots minus one
        DateRole,                    // yyyy-MM-dd
        IsNewRole,                   // new since the previous download
    };
    // How many cards are kept once they are off screen: a few screens' worth.
    static constexpr std::size_t keptCards = 96;

    // `sections` and `isNew` (parallel to the sections, possibly shorter) belong to the page
    // state and outlive the model.
    SectionListModel(const SectionList& sections, const std::vector<bool>& isNew,
                     QObject* parent = nullptr);
    ~SectionListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Brings the rows in line with the sections after the page state changed them, and
    // returns how many leading rows still show the sections they showed before. Cheap enough
    // for every repaint: nothing is compared beyond each section's name, date, size and storage.
    std::size_t sync();

    // Whether `row` is a row of the model over a section that exists: a view may ask about a row
    // it still shows while the sections have already changed.
    bool has(int row) const;
    // These need a row for which has() holds.
    const Section& section(int row) const;
    bool isNew(int row) const;
    // The card of `row`, made now if it is not kept or its section changed since.
    const SectionCard& card(int row) const;
    // Cards made so far, for tests and benchmarks: scrolling back to a card shown recently
    // makes none.
    std::size_t cardsMade() const { return m_cardsMade; }
    std::size_t cardsKept() const { return m_cards.size(); }

private:
    // What tells a row's section from another without reading its shots: their storage and
    // count, and a digest of the name, date and direction. Small, as there is one per section.
    struct RowKey {
        const void* shots;
        std::size_t shotCount;
        std::uint64_t header;
        bool operator==(const RowKey&) const = default;
    };
    static RowKey keyOf(const Section& section);
    void forgetCardsFrom(int row) const;

    const SectionList& m_sections;
    const std::vector<bool>& m_isNew;
    std::vector<RowKey> m_keys;
    std::vector<bool> m_shownNew;
    // Least recently painted first.
    mutable std::list<int> m_recent;
    struct Kept {
        std::unique_ptr<SectionCard> card;
        std::list<int>::iterator recent;
    };
    mutable std::unordered_map<int, Kept> m_cards;
    mutable std::size_t m_cardsMade = 0;
};

} // namespace vexo
