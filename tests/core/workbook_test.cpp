/*
 * Tests the workbook from cell references up to the finished xlsx bytes. Sheets keep sorted cells,
 * and text cells hold an index into a string pool that belongs to the workbook, so a text is
 * looked up through the book. Encoding turns this into a zip package, which is checked twice:
 * openpyxl reads the values back, and libzip lists the parts.
 */
#include "workbook.h"
#include "xlsxencoder.h"
#include "xlsxreadback.h"

#include "filewriter.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <limits>

using namespace vexo;

TEST(CellReference, ParsesTheSpreadsheetRange) {
    // Rows and columns count from zero. Letters have no zero digit, so AA follows Z as 26, ZZ is
    // 26 * 26 + 25 = 701 and AAA is 702.
    const struct {
        const char* ref;
        std::uint32_t row;
        std::uint32_t column;
    } good[] = {
        {"A1", 0, 0},    {"K5", 4, 10},    {"Z9", 8, 25},      {"AA10", 9, 26},
        {"ZZ1", 0, 701}, {"AAA1", 0, 702}, {"XFD1", 0, 16383}, {"A1048576", 1048575, 0},
    };
    for (const auto& c : good) {
        const auto position = parseCellReference(c.ref);
        ASSERT_TRUE(position) << c.ref;
        EXPECT_EQ(*position, (CellPosition{c.row, c.column})) << c.ref;
        std::string back;
        appendCellReference(back, *position);
        EXPECT_EQ(back, c.ref);
    }
    // XFE and row 1048577 lie one past the limits, and the long row number would overflow 32 bits.
    // A01 is refused although its meaning is clear, since it would not format back to the same
    // text.
    for (const char* bad : {"", "A", "1", "A0", "a1", "A01", "$A$1", "A1B", "1A", "XFE1", "AAAA1",
                            "A1048577", "A99999999999", "A-1", " A1"})
        EXPECT_FALSE(parseCellReference(bad)) << '"' << bad << '"';
}

TEST(Workbook, StartsWithSheet1AndTellsNamesApartWithoutLetterCase) {
    Workbook book;
    ASSERT_EQ(book.sheetCount(), 1u);
    EXPECT_EQ(book.sheet(0).name(), "Sheet1");
    EXPECT_TRUE(book.sheet(0).cells().empty());

    book.createSheet("Cave");
    book.createSheet("\xC3\x84rger");             // Ärger
    book.createSheet("\xD0\x9F\xD0\xB5\xD1\x89"); // Пещ
    // Letter case is ignored beyond ASCII too: the last two names differ from the created ones in
    // the case of an umlaut and of Cyrillic letters.
    for (const char* same :
         {"Sheet1", "SHEET1", "sheet1", "cave", "CAVE", "\xC3\xA4RGER", "\xD0\xBF\xD0\x95\xD0\xA9"})
        EXPECT_TRUE(book.hasSheet(same)) << same;
    for (const char* other : {"Sheet", "Sheet1 ", "Caves", "Arger", ""})
        EXPECT_FALSE(book.hasSheet(other)) << other;
    EXPECT_THROW(book.createSheet("CAVE"), std::invalid_argument);
    EXPECT_EQ(book.sheetCount(), 4u);
}

TEST(Workbook, DeletesByNameButNeverTheLastSheet) {
    Workbook book;
    // Deleting the last sheet, like deleting an unknown name below, is silently ignored and does
    // not throw.
    book.deleteSheet("Sheet1");
    ASSERT_EQ(book.sheetCount(), 1u);

    book.createSheet("A");
    book.createSheet("B");
    book.deleteSheet("missing");
    EXPECT_EQ(book.sheetCount(), 3u);
    book.deleteSheet("sheet1");
    ASSERT_EQ(book.sheetCount(), 2u);
    EXPECT_EQ(book.sheet(0).name(), "A");
    EXPECT_EQ(book.sheet(1).name(), "B");
    book.deleteSheet("A");
    book.deleteSheet("B");
    ASSERT_EQ(book.sheetCount(), 1u);
    EXPECT_EQ(book.sheet(0).name(), "B");
}

TEST(Sheet, KeepsOneCellPerPositionInRowMajorOrder) {
    static_assert(sizeof(Cell) == 16);
    Workbook book;
    Sheet& sheet = book.createSheet("S");
    sheet.setInteger("B2", 1);
    sheet.setText("A2", "left");
    sheet.setDouble("A1", 0.5);
    // The second write to B2 replaces both the value and the type, so five successful writes leave
    // four cells.
    sheet.setText("B2", "replaced");
    sheet.setInteger("AA1", 7);
    EXPECT_THROW(sheet.setInteger("2B", 0), std::invalid_argument);

    const auto& cells = sheet.cells();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].position(), (CellPosition{0, 0}));
    EXPECT_EQ(cells[0].type, CellType::Double);
    EXPECT_EQ(cells[0].number, 0.5);
    // AA1 was written last but sorts before A2, because the row is compared before the column.
    EXPECT_EQ(cells[1].position(), (CellPosition{0, 26}));
    EXPECT_EQ(cells[2].position(), (CellPosition{1, 0}));
    EXPECT_EQ(book.strings().text(cells[2].text), "left");
    EXPECT_EQ(cells[3].position(), (CellPosition{1, 1}));
    ASSERT_EQ(cells[3].type, CellType::Text);
    EXPECT_EQ(book.strings().text(cells[3].text), "replaced");
}

TEST(StringPool, KeepsEachTextOnceThroughGrowth) {
    StringPool pool;
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 5000; ++i)
        first.push_back(pool.add("t" + std::to_string(i)));
    const std::string withNul("a\0b", 3);
    const auto nulIndex = pool.add(withNul);
    // This check adds "a" to the pool as well. With the 5000 numbered texts and the text with the
    // NUL inside, that makes the 5002 expected at the end.
    EXPECT_NE(pool.add(std::string_view("a", 1)), nulIndex);
    for (int i = 0; i < 5000; ++i) {
        // Adding a text again must return its first index even after the pool has grown, or cells
        // written earlier would point to the wrong text.
        EXPECT_EQ(pool.add("t" + std::to_string(i)), first[i]);
        EXPECT_EQ(pool.text(first[i]), "t" + std::to_string(i));
    }
    EXPECT_EQ(pool.text(nulIndex), withNul);
    EXPECT_EQ(pool.size(), 5002u);
}

TEST(XmlStringText, EscapesWhatXmlCannotHoldTheSpreadsheetWay) {
    // Characters that XML cannot carry become _xHHHH_. A carriage return is escaped too, since XML
    // parsers turn it into a line feed. Text that already looks like an escape gets its first
    // underscore escaped, so _x0041_ does not come back as A; _x00G1_ is no hex number and stays
    // as it is.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text", "plain text"},
        {"a&b<c>d\"e'", "a&amp;b&lt;c&gt;d\"e'"},
        {"tab\tline\n", "tab\tline\n"},
        {"cr\r", "cr_x000D_"},
        {std::string("nul\0", 4), "nul_x0000_"},
        {"\x01\x1F", "_x0001__x001F_"},
        {"_x0041_", "_x005F_x0041_"},
        {"_xbeef_ and _x00A0_", "_x005F_xbeef_ and _x005F_x00A0_"},
        {"_x00G1_ _x004_ x0041_ _", "_x00G1_ _x004_ x0041_ _"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "_xFFFE__xFFFF_"},
        {"bad\xC3", "bad\xEF\xBF\xBD"},
        {"\xFF!", "\xEF\xBF\xBD!"},
        // An encoded surrogate is no character: each byte is replaced.
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out;
        appendXmlStringText(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

// Cells of every kind go through the encoder and come back from a reader of its own.
TEST(WorkbookEncoding, CellsReadBackWithTheirValuesAndTypes) {
    Workbook book;
    Sheet& sheet = book.createSheet("Values & <more>");
    // The length of 19 is needed because the text has a NUL as its second byte; without it the
    // string would end after "a".
    const std::string awkward = std::string("a\0b\r\n\x01_x0041_&<>\xEF\xBF\xBF", 19);
    sheet.setText("A1", awkward);
    sheet.setText("B1", " padded ");
    sheet.setText("C1", "");
    // This value needs 63 bits, more than a double holds exactly, so a detour through floating
    // point would show in the last digits.
    sheet.setInteger("A2", std::numeric_limits<std::int64_t>::max());
    sheet.setInteger("B2", -17);
    // A whole double must come back as floating point and not as an integer.
    sheet.setDouble("C2", 123.0);
    sheet.setDouble("D2", -0.01);
    sheet.setDouble("E2", 50.999999999999986);
    // A cell has no number for NaN, so it is stored as an error and reads back as #NUM!.
    sheet.setDouble("F2", std::nan(""));
    sheet.setText("XFD1048576", "corner");
    book.createSheet("Empty");
    book.deleteSheet("Sheet1");

    const auto bytes = book.encode();
    ASSERT_TRUE(bytes);
    test::TempFolder folder;
    const auto file = folder / "values.xlsx";
    writeFileReplacing(file, *bytes);
    const auto read = test::readWithOpenpyxl(file);
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.sheetNames(), (std::vector<std::string>{"Values & <more>", "Empty"}));
    EXPECT_TRUE(read.sheets[1].cells.empty());

    const auto& cells = read.sheets[0].cells;
    // A failed ASSERT leaves just this lambda, so the remaining cells are still compared.
    const auto expect = [&](const char* ref, char type, const std::string& value) {
        const auto at = cells.find(ref);
        ASSERT_NE(at, cells.end()) << ref;
        EXPECT_EQ(at->second.type, type) << ref;
        EXPECT_EQ(at->second.value, value) << ref;
    };
    expect("A1", 's', awkward);
    expect("B1", 's', " padded ");
    expect("A2", 'i', "9223372036854775807");
    expect("B2", 'i', "-17");
    expect("C2", 'f', "123.0");
    expect("D2", 'f', "-0.01");
    expect("E2", 'f', "50.999999999999986");
    expect("F2", 'e', "#NUM!");
    expect("XFD1048576", 's', "corner");
}

TEST(WorkbookEncoding, UsesOnlyThePartsOfAPlainPackage) {
    Workbook book;
    book.createSheet("One").setText("A1", "x");
    const auto bytes = book.encode();
    ASSERT_TRUE(bytes);

    zip_error_t error;
    zip_error_init(&error);
    // The zero tells libzip not to free the data. The buffer still belongs to `bytes`, which has
    // to outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
    ASSERT_NE(source, nullptr);
    // On success the archive takes over the source, so zip_close releases both. ZIP_CHECKCONS
    // makes opening fail if the zip directory and the entry headers disagree.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << zip_error_strerror(&error);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.push_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
    zip_close(archive);
    zip_error_fini(&error);
    // The order of the parts is compared as well. There are two sheets because the initial Sheet1
    // was not deleted.
    EXPECT_EQ(names,
              (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                        "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
                                        "xl/worksheets/sheet2.xml", "xl/sharedStrings.xml"}));
}
