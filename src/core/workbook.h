#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vexo {

// Zero-based position of a cell; "A1" is row 0, column 0.
struct CellPosition {
    std::uint32_t row = 0;
    std::uint32_t column = 0;

    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// Parses an "A1"-style reference (columns A to XFD, rows 1 to 1048576); nothing for anything
// else, lower-case letters and "$" included.
std::optional<CellPosition> parseCellReference(std::string_view reference);
// Appends the "A1"-style reference of `position`.
void appendCellReference(std::string& out, CellPosition position);

enum class CellType : std::uint8_t { Text, Integer, Double };

// One cell, 16 bytes: a sheet of a large survey holds many. Text is an index into the
// workbook's string pool, so repeated texts are kept once.
struct Cell {
    std::uint32_t row = 0;
    std::uint16_t column = 0; // fits: a sheet has 16384 columns
    CellType type = CellType::Integer;
    union {
        std::uint32_t text;
        std::int64_t integer = 0;
        double number;
    };

    CellPosition position() const { return {row, column}; }
};

// Texts of a workbook, each kept once, numbered in order of arrival.
class StringPool {
public:
    std::uint32_t add(std::string_view text);
    std::string_view text(std::uint32_t index) const {
        return std::string_view(m_chars).substr(m_starts[index],
                                                m_starts[index + 1] - m_starts[index]);
    }
    std::size_t size() const { return m_starts.size() - 1; }

private:
    void grow();

    std::string m_chars;                  // every text, one after the other
    std::vector<std::size_t> m_starts{0}; // text i is m_chars[m_starts[i], m_starts[i + 1])
    std::vector<std::uint32_t> m_slots;   // open-addressing index, 0 = empty, else index + 1
};

class Sheet {
public:
    Sheet(std::string name, StringPool& strings);

    const std::string& name() const { return m_name; }

    // Each sets the cell at an "A1"-style reference, replacing what it held; a reference that
    // does not parse raises std::invalid_argument.
    void setText(std::string_view reference, std::string_view text);
    void setInteger(std::string_view reference, std::int64_t value);
    void setDouble(std::string_view reference, double value);

    // Cells in row-major order, one per position.
    const std::vector<Cell>& cells() const { return m_cells; }

private:
    void put(std::string_view reference, Cell cell);

    std::string m_name;
    StringPool* m_strings;
    std::vector<Cell> m_cells;
};

// A workbook as spreadsheet programs see it: an ordered list of sheets whose names are unique
// without regard to letter case.
class Workbook {
public:
    // A new workbook holds one empty sheet named "Sheet1".
    Workbook();

    // Spreadsheet programs treat "abc" and "ABC" as the same sheet, so this ignores letter case.
    bool hasSheet(std::string_view name) const;
    // Raises std::invalid_argument when a sheet of that name exists.
    Sheet& createSheet(std::string_view name);
    // Does nothing when the workbook has only one sheet or no sheet of that name.
    void deleteSheet(std::string_view name);
    // The bytes of an .xlsx package, or nothing when it could not be made.
    std::optional<std::vector<std::uint8_t>> encode() const;

    std::size_t sheetCount() const { return m_sheets.size(); }
    const Sheet& sheet(std::size_t index) const { return *m_sheets[index]; }
    const StringPool& strings() const { return *m_strings; }

private:
    std::vector<std::unique_ptr<Sheet>>::const_iterator find(std::string_view name) const;

    std::unique_ptr<StringPool> m_strings;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    // The sheets' names with letter case folded, so that a name is checked in constant time
    // however many sheets there are.
    std::unordered_set<std::u32string> m_foldedNames;
};

} // namespace vexo
