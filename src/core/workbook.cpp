#include "workbook.h"

#include "xlsxencoder.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace vexo {
namespace {

constexpr std::uint32_t maxRows = 1048576;
constexpr std::uint32_t maxColumns = 16384;

// Lower-case folding as spreadsheet programs apply it to sheet names: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic capitals.
char32_t foldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    // Leaves out the multiplication sign at D7 and the unassigned 3A2, which sit inside the
    // ranges.
    if ((c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c == 0x178)
        return 0xFF;
    // Here capitals and small letters alternate, and the parity of the capital changes between
    // ranges: 0x100 folds to 0x101, 0x139 to 0x13A.
    const bool evenUpper =
        (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenUpper && c % 2 == 0) || (oddUpper && c % 2 == 1))
        return c + 1;
    return c;
}

// A code point, or for a malformed byte a value no code point has, so it only matches itself.
char32_t foldedAt(std::string_view s, std::size_t& pos) {
    const std::size_t start = pos;
    if (auto c = nextCodePoint(s, pos))
        return foldCase(*c);
    // A failed decode may have moved past several bytes; stepping just one compares malformed
    // bytes one by one.
    pos = start + 1;
    return 0x110000 + static_cast<unsigned char>(s[start]);
}

// Whether two sheet names are the same to a spreadsheet program (letter case ignored).
bool sameSheetName(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (foldedAt(a, i) != foldedAt(b, j))
            return false;
    }
    // Both names must be used up, or Data would match Data2.
    return i == a.size() && j == b.size();
}

std::u32string foldedName(std::string_view name) {
    std::u32string folded;
    folded.reserve(name.size());
    for (std::size_t i = 0; i < name.size();)
        folded += foldedAt(name, i);
    return folded;
}

} // namespace

std::optional<CellPosition> parseCellReference(std::string_view reference) {
    std::size_t i = 0;
    std::uint32_t column = 0;
    while (i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z' && i < 3) {
        // Base 26 without a zero digit: AA is 1 * 26 + 1 = 27 and XFD is 16384.
        column = column * 26 + static_cast<std::uint32_t>(reference[i] - 'A' + 1);
        ++i;
    }
    // Refusing a leading 0 excludes row 0 and spellings such as A01.
    if (i == 0 || column > maxColumns || i == reference.size() || reference[i] == '0')
        return std::nullopt;
    std::uint32_t row = 0;
    for (; i < reference.size(); ++i) {
        // Testing the row before it is multiplied keeps it well inside 32 bits however many digits
        // follow.
        if (reference[i] < '0' || reference[i] > '9' || row > maxRows)
            return std::nullopt;
        row = row * 10 + static_cast<std::uint32_t>(reference[i] - '0');
    }
    if (row > maxRows)
        return std::nullopt;
    return CellPosition{row - 1, column - 1};
}

void appendCellReference(std::string& out, CellPosition position) {
    char letters[3];
    int n = 0;
    // Letters come out last first: column 27 starts with c = 28, giving B, then c = 1, giving A,
    // and is written AB. Three places suffice for the columns the parser accepts.
    for (std::uint32_t c = position.column + 1; c > 0; c = (c - 1) / 26)
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0)
        out += letters[--n];
    out += std::to_string(position.row + 1);
}

std::uint32_t StringPool::add(std::string_view text) {
    // Keeps at least half the slots empty, so the probe below meets an empty one and ends. The
    // 33rd text doubles 64 slots to 128.
    if ((size() + 1) * 2 > m_slots.size())
        grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(text)&mask;; slot = (slot + 1) & mask) {
        if (m_slots[slot] == 0) {
            const auto index = static_cast<std::uint32_t>(size());
            // Appending can move m_chars, so views obtained from text() may not outlast an add.
            m_chars.append(text);
            m_starts.push_back(m_chars.size());
            m_slots[slot] = index + 1;
            return index;
        }
        if (this->text(m_slots[slot] - 1) == text)
            return m_slots[slot] - 1;
    }
}

void StringPool::grow() {
    // The size stays a power of two, which the masks here and in add rely on.
    std::vector<std::uint32_t> slots(std::max<std::size_t>(64, m_slots.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t index = 0; index < size(); ++index) {
        // The stored texts differ from one another, so finding a free slot needs no comparison;
        // their indices do not change.
        std::size_t slot = std::hash<std::string_view>{}(text(index)) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = index + 1;
    }
    m_slots = std::move(slots);
}

Sheet::Sheet(std::string name, StringPool& strings)
    : m_name(std::move(name))
    , m_strings(&strings) {}

void Sheet::setText(std::string_view reference, std::string_view text) {
    Cell cell;
    cell.type = CellType::Text;
    // The text enters the pool before the reference is checked, so a reference that fails leaves
    // it there unused.
    cell.text = m_strings->add(text);
    put(reference, cell);
}

void Sheet::setInteger(std::string_view reference, std::int64_t value) {
    Cell cell;
    cell.type = CellType::Integer;
    cell.integer = value;
    put(reference, cell);
}

void Sheet::setDouble(std::string_view reference, double value) {
    Cell cell;
    cell.type = CellType::Double;
    cell.number = value;
    put(reference, cell);
}

void Sheet::put(std::string_view reference, Cell cell) {
    const auto position = parseCellReference(reference);
    if (!position)
        throw std::invalid_argument("not a cell reference: \"" + std::string(reference) + "\"");
    cell.row = position->row;
    cell.column = static_cast<std::uint16_t>(position->column);
    const auto before = [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    // Cells usually arrive in row-major order; keep the list sorted either way.
    if (m_cells.empty() || before(m_cells.back(), cell)) {
        m_cells.push_back(cell);
        return;
    }
    const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), cell, before);
    if (at != m_cells.end() && at->position() == cell.position())
        *at = cell;
    else
        m_cells.insert(at, cell);
}

Workbook::Workbook()
    : m_strings(std::make_unique<StringPool>()) {
    createSheet("Sheet1");
}

std::vector<std::unique_ptr<Sheet>>::const_iterator Workbook::find(std::string_view name) const {
    return std::find_if(m_sheets.begin(), m_sheets.end(),
                        [&](const auto& sheet) { return sameSheetName(sheet->name(), name); });
}

bool Workbook::hasSheet(std::string_view name) const {
    return m_foldedNames.contains(foldedName(name));
}

Sheet& Workbook::createSheet(std::string_view name) {
    if (hasSheet(name))
        throw std::invalid_argument("the workbook already has a sheet named \"" +
                                    std::string(name) + "\"");
    m_sheets.push_back(std::make_unique<Sheet>(std::string(name), *m_strings));
    m_foldedNames.insert(foldedName(name));
    return *m_sheets.back();
}

void Workbook::deleteSheet(std::string_view name) {
    if (m_sheets.size() < 2)
        return;
    if (const auto at = find(name); at != m_sheets.end()) {
        m_foldedNames.erase(foldedName((*at)->name()));
        m_sheets.erase(at);
    }
}

std::optional<std::vector<std::uint8_t>> Workbook::encode() const {
    return encodeXlsx(*this);
}

} // namespace vexo
