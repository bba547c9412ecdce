#include "excelexport.h"
#include "filewriter.h"
#include "xlsxreadback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace vexo;

namespace {

// Two shots, the second an EOC, fill rows 6 and 7 of the sheet.
Section sectionNamed(std::string name) {
    Section section;
    section.name = std::move(name);
    section.dateSurvey = LocalDateTime::fromComponents(2023, 3, 5, 10, 11);
    section.shots.resize(2);
    section.shots.back().typeShot = TypeShot::EOC;
    return section;
}

SectionList sectionsNamed(const std::vector<std::string>& names) {
    SectionList list;
    for (const auto& name : names)
        list.sections.push_back(sectionNamed(name));
    return list;
}

std::string ref(char column, int row) {
    return column + std::to_string(row);
}

class ExportAsExcel : public ::testing::Test {
protected:
    test::ReadWorkbook exportAndRead(const SectionList& list,
                                     const std::string& name = "out.xlsx") {
        const auto file = m_folder / name;
        exportAsExcel(list, file);
        return test::readWithOpenpyxl(file);
    }

    test::TempFolder m_folder;
};

} // namespace

TEST_F(ExportAsExcel, NamesSheetsSoSpreadsheetProgramsOpenThem) {
    const struct {
        std::vector<std::string> sections;
        std::vector<std::string> sheets;
    } cases[] = {
        {{"A B", "A:B"}, {"AXB", "A_B"}},
        {{"A B", "A B", "A B"}, {"AXB", "AXB(2)", "AXB(3)"}},
        {{"A B", "AXB"}, {"AXB", "AXB(2)"}},
        {{"Sheet1"}, {"Sheet1(2)"}},
        {{"A", "A", "A(2)"}, {"A", "A(2)", "A(2)(2)"}},
        {{":;<=>?@"}, {"_______"}},
        // Signs the spreadsheet programs refuse, even when the eight replacements leave them.
        {{"a/b", "c\\d", "e*f", "[g]"}, {"a_b", "c_d", "e_f", "_g_"}},
        {{"'ab'", "a'b", "'"}, {"_ab_", "a'b", "_"}},
        {{std::string("a\0b", 3), "x\x01\x1F", "\t\n\r"}, {"a_b", "x__", "___"}},
        {{"\xFF\xC3"}, {"__"}},
        {{""}, {"_"}},
        // A sheet name is the same sheet in any letter case.
        {{"abc", "ABC", "sheet1"}, {"abc", "ABC(2)", "sheet1(2)"}},
        {{"\xC3\x84\xC3\x96", "\xC3\xA4\xC3\xB6"}, {"\xC3\x84\xC3\x96", "\xC3\xA4\xC3\xB6(2)"}},
        {{"&\"x", "_x0041_"}, {"&\"x", "_x0041_"}},
        // A counter that goes on where its base left off still skips names taken otherwise,
        // in any letter case; the first sheet, "Sheet1", counts until it goes at the end.
        {{"A", "A(3)", "A", "A", "a", "Sheet1", "sheet1"},
         {"A", "A(3)", "A(2)", "A(4)", "a(5)", "Sheet1(2)", "sheet1(3)"}},
    };
    std::vector<std::filesystem::path> files;
    for (const auto& c : cases) {
        files.push_back(m_folder / ("names" + std::to_string(files.size()) + ".xlsx"));
        exportAsExcel(sectionsNamed(c.sections), files.back());
    }
    const auto books = test::readWithOpenpyxl(files);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        const auto& read = books[k];
        ASSERT_TRUE(read.opened) << c.sheets[0] << ": " << read.error;
        EXPECT_EQ(read.sheetNames(), c.sheets);
        for (std::size_t i = 0; i < c.sections.size() && i < read.sheets.size(); ++i) {
            const auto& a1 = read.sheets[i].cells.at("A1");
            EXPECT_EQ(a1.type, 's');
            // A1 keeps the name as it was, apart from bytes that are not UTF-8.
            if (c.sections[i] != "\xFF\xC3")
                EXPECT_EQ(a1.value, c.sections[i]);
            else
                EXPECT_EQ(a1.value, "\xEF\xBF\xBD\xEF\xBF\xBD");
        }
    }
}

TEST_F(ExportAsExcel, WritesTitleHeaderAndOneRowPerShot) {
    Section section;
    section.name = "K2a";
    section.direction = SurveyDirection::SURVEY_OUT;
    // The 9:30 must not show up in the Time column, which counts from midnight of this day.
    section.dateSurvey = LocalDateTime::fromComponents(2023, 3, 5, 9, 30);
    Shot csa;
    csa.typeShot = TypeShot::CSA;
    // 327.67 and the -327.68 below are the limits of a signed 16-bit number of hundredths.
    csa.length = 327.67;
    csa.depthIn = -0.01;
    csa.depthOut = -327.68;
    csa.headingIn = 3599;
    csa.headingOut = 1234;
    csa.pitchIn = -125;
    csa.pitchOut = 7;
    csa.temperature = 0;
    csa.hr = 14;
    csa.min = 7;
    csa.sec = 9;
    csa.marker = 255;
    Shot csb;
    csb.typeShot = TypeShot::CSB;
    csb.length = 12.34;
    csb.temperature = -45;
    csb.hr = 14;
    csb.min = 7;
    // The full minute is carried: 14:07:60 has to read 14:08:00.
    csb.sec = 60;
    Shot eoc;
    eoc.typeShot = TypeShot::EOC;
    // 255 hours are 10 days and 15 hours; 255 minutes add 4:15:00 and 255 seconds 0:04:15, which
    // together make 19:19:15 on the tenth day after the survey date.
    eoc.hr = 255;
    eoc.min = 255;
    eoc.sec = 255;
    eoc.marker = 1;
    section.shots = {csa, csb, eoc};
    SectionList list;
    list.sections.push_back(section);

    const auto read = exportAndRead(list);
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.sheetNames(), std::vector<std::string>{"K2a"});
    std::map<std::string, test::ReadCell> expected = {
        {"A1", {'s', "K2a"}},
        {"A2", {'s', "Direction: SURVEY_OUT"}},
        {"B2", {'s', "Unit: METRIC"}},
        {"A3", {'s', "Date: 2023-03-05"}},
    };
    const char* headers[] = {"TypeShot",    "Length",      "Depth IN", "Depth OUT",
                             "Heading IN",  "Heading OUT", "Pitch IN", "Pitch OUT",
                             "Temperature", "Time",        "Marker"};
    for (int i = 0; i < 11; ++i)
        expected[ref(static_cast<char>('A' + i), 5)] = {'s', headers[i]};
    // Values as a reader shows them: tenths in whole units, time carried over like a calendar.
    const std::vector<std::vector<test::ReadCell>> rows = {
        {{'s', "CSA"},
         {'f', "327.67"},
         {'f', "-0.01"},
         {'f', "-327.68"},
         {'f', "359.9"},
         {'f', "123.4"},
         {'f', "-12.5"},
         {'f', "0.7"},
         {'f', "0.0"},
         {'s', "2023-03-05T14:07:09.000"},
         {'i', "255"}},
        {{'s', "CSB"},
         {'f', "12.34"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "-4.5"},
         {'s', "2023-03-05T14:08:00.000"},
         {'i', "0"}},
        // 255 h 255 min 255 s after midnight of the 5th: 10 days, 19:19:15.
        {{'s', "EOC"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'f', "0.0"},
         {'s', "2023-03-15T19:19:15.000"},
         {'i', "1"}},
    };
    // rows[0] lands in row 6, so its marker, at index 10, is cell K6.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            expected[ref(static_cast<char>('A' + c), static_cast<int>(6 + r))] = rows[r][c];

    const auto& cells = read.sheets[0].cells;
    for (const auto& [at, cell] : expected) {
        const auto found = cells.find(at);
        ASSERT_NE(found, cells.end()) << at;
        EXPECT_EQ(found->second.type, cell.type) << at;
        EXPECT_EQ(found->second.value, cell.value) << at;
    }
    // Nothing else: B1, the rest of row 3, row 4 and everything after the last shot stay empty.
    for (const auto& [at, cell] : cells)
        EXPECT_TRUE(expected.count(at)) << "unexpected cell " << at;
}

TEST_F(ExportAsExcel, CarriesTheTimeOverTheEndOfTheYear) {
    Section section = sectionNamed("NYE");
    section.dateSurvey = LocalDateTime::fromComponents(2023, 12, 31, 23, 0);
    // 23:59:60 adds up to 24 hours, so the date moves on to 1 January of the next year. The EOC in
    // J7 is left at zero and shows midnight of the survey day rather than its 23:00.
    section.shots[0].hr = 23;
    section.shots[0].min = 59;
    section.shots[0].sec = 60;
    SectionList list;
    list.sections.push_back(section);
    const auto read = exportAndRead(list);
    ASSERT_TRUE(read.opened) << read.error;
    EXPECT_EQ(read.sheets[0].cells.at("J6").value, "2024-01-01T00:00:00.000");
    EXPECT_EQ(read.sheets[0].cells.at("J7").value, "2023-12-31T00:00:00.000");
}

TEST_F(ExportAsExcel, EmptyListGivesOneEmptySheet1) {
    // A workbook needs at least one sheet, so an empty list still yields Sheet1, without even the
    // headers.
    const auto read = exportAndRead(SectionList{});
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.sheetNames(), std::vector<std::string>{"Sheet1"});
    EXPECT_TRUE(read.sheets[0].cells.empty());
}

TEST_F(ExportAsExcel, ManySectionsKeepTheirOwnRows) {
    SectionList list;
    for (int s = 0; s < 12; ++s) {
        Section section = sectionNamed("S" + std::to_string(s));
        // resize keeps the two shots already there, so an EOC sits second in the list; the rows
        // after it are expected all the same.
        section.shots.resize(300 + s);
        // Markers start at the section's number, so rows shifted or mixed up between sheets would
        // show. They wrap at 256: section 11 reaches 11 + 310 = 321, stored as 65.
        for (std::size_t i = 0; i < section.shots.size(); ++i)
            section.shots[i].marker = static_cast<std::uint8_t>(s + static_cast<int>(i));
        list.sections.push_back(section);
    }
    const auto read = exportAndRead(list);
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.sheets.size(), 12u);
    for (int s = 0; s < 12; ++s) {
        const auto& cells = read.sheets[s].cells;
        EXPECT_EQ(read.sheets[s].name, "S" + std::to_string(s));
        // Four title cells, eleven headers and eleven cells per shot: 3315 for S0 with its 300
        // shots.
        EXPECT_EQ(cells.size(), 4u + 11u + 11u * (300 + s));
        for (int i = 0; i < 300 + s; ++i)
            ASSERT_EQ(cells.at(ref('K', 6 + i)).value, std::to_string((s + i) % 256));
    }
}

TEST_F(ExportAsExcel, WritesThePathAsGivenAndCreatesFolders) {
    std::vector<std::filesystem::path> files;
    // No extension is added or changed, and the missing parent folders of the last name are made
    // on the way.
    for (const char* name : {"cave", "cave.XLSX", "cave.xls", "new/folders/cave.xlsx"}) {
        files.push_back(m_folder / name);
        exportAsExcel(sectionsNamed({"A"}), files.back());
        EXPECT_TRUE(std::filesystem::is_regular_file(files.back())) << name;
    }
    const auto books = test::readWithOpenpyxl(files);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(books[i].sheetNames(), std::vector<std::string>{"A"}) << files[i];
}

TEST_F(ExportAsExcel, ExportingAgainReplacesTheFile) {
    const auto file = m_folder / "twice.xlsx";
    // Three sheets come first, so leftovers of the old workbook would show as extra names.
    exportAsExcel(sectionsNamed({"one", "two", "three"}), file);
    exportAsExcel(sectionsNamed({"new"}), file);
    const auto read = test::readWithOpenpyxl(file);
    ASSERT_TRUE(read.opened) << read.error;
    EXPECT_EQ(read.sheetNames(), std::vector<std::string>{"new"});
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Each sheet made is counted for the window's progress; a cancel, whenever it comes, leaves the
// file that was there as it was.
TEST_F(ExportAsExcel, ProgressCountsSheetsAndACancelWritesNothing) {
    const auto file = m_folder / "kept.xlsx";
    exportAsExcel(sectionsNamed({"old"}), file);
    std::ifstream before(file, std::ios::binary);
    const std::string old{std::istreambuf_iterator<char>(before), {}};

    ExportShare counted;
    exportAsExcel(sectionsNamed({"a", "b", "c"}), m_folder / "counted.xlsx", &counted);
    EXPECT_EQ(counted.done, 3u);

    ExportShare cancelled;
    cancelled.cancel = true;
    EXPECT_THROW(exportAsExcel(sectionsNamed({"new", "newer"}), file, &cancelled), ExportCancelled);
    EXPECT_EQ(cancelled.done, 0u);
    std::ifstream after(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(ExportAsExcel, FailureLeavesNoPartialFile) {
    // A folder stands where the file should go: the rename fails after the bytes are written.
    const auto blocked = m_folder / "blocked.xlsx";
    std::filesystem::create_directory(blocked);
    EXPECT_THROW(exportAsExcel(sectionsNamed({"A"}), blocked), FileWriteError);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));

    // A file stands where a parent folder should be.
    const auto notAFolder = m_folder / "plain";
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // export runs.
    std::ofstream(notAFolder) << "keep";
    EXPECT_THROW(exportAsExcel(sectionsNamed({"A"}), notAFolder / "x.xlsx"), FileWriteError);

    // The two entries are the folder blocked.xlsx and the file plain; a temporary left by either
    // failed export would add to them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path()),
                            std::filesystem::directory_iterator()),
              2);
    std::ifstream kept(notAFolder);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
}
