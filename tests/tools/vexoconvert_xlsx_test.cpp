// vexo-convert --xlsx run as a process: the workbook is the app's export of the same sections.

#include "decoder.h"
#include "dmpfile.h"
#include "dumpbuilder.h"
#include "excelexport.h"
#include "xlsxreadback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <sys/wait.h>

using namespace vexo;
using vexo::testing::DumpBuilder;
namespace fs = std::filesystem;

namespace {

// An exitCode of -1 means the shell gave no normal exit status. No test here expects it, so a
// crash cannot pass for a result of 0, 1 or 2.
struct ConvertResult {
    int exitCode = -1;
    std::string err;
};

// Inside single quotes the shell takes spaces and dollar signs literally. This holds for paths
// without a single quote of their own.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// The shell opens errFile before the converter starts, so its folder must exist already.
// std::system waits for the command to end, so the error text is complete when it is read below.
ConvertResult convertToWorkbook(const fs::path& in, const fs::path& out, const fs::path& errFile) {
    const std::string command = std::string(VEXO_CONVERT) + " --xlsx " + quoted(out) + " " +
                                quoted(in) + " >/dev/null 2>" + quoted(errFile);
    const int status = std::system(command.c_str());
    ConvertResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    // With '\0' as the delimiter, getline takes the text across its line breaks, so a message of
    // several lines arrives whole.
    std::getline(err, r.err, '\0');
    return r;
}

// The numbers are chosen to show the scaling in the workbook: 1234 becomes 12.34, 3599 becomes
// 359.9 and -125 becomes -12.5. The second name starts with a NUL, so it is passed with its length
// of 3; as a plain literal it would be empty.
std::vector<std::uint8_t> sections() {
    return DumpBuilder()
        .header(3, 23, 3, 5, 14, 0, "A B", 1)
        .record({.kind = 0,
                 .headingIn = 3599,
                 .lengthCm = 1234,
                 .pitchIn = -125,
                 .temperature = 187,
                 .hr = 14,
                 .min = 7,
                 .sec = 9,
                 .marker = 200})
        .eoc()
        .header(2, 23, 3, 6, 9, 30, {"\0b/", 3}, 0)
        .record({.kind = 1, .lengthCm = -1})
        .eoc()
        .data();
}

class VexoConvertXlsx : public ::testing::Test {
protected:
    fs::path dmp(const std::vector<std::uint8_t>& bytes) {
        const fs::path in = m_folder / "in.dmp";
        // The stream is a temporary that closes at the end of this statement, so the dump is fully
        // on disk before the converter is given its path.
        std::ofstream(in, std::ios::binary) << toDmpText(bytes);
        return in;
    }

    test::TempFolder m_folder;
};

} // namespace

TEST_F(VexoConvertXlsx, WritesTheAppsWorkbookToThePathAsGiven) {
    const auto bytes = sections();
    // Nothing here creates the folder "new", and the name has an unusual ending: the converter
    // must make the folder and must not add .xlsx to the name.
    const fs::path out = m_folder / "new" / "survey.book";
    const ConvertResult r = convertToWorkbook(dmp(bytes), out, m_folder / "err.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(out));
    EXPECT_FALSE(fs::exists(m_folder / "new" / "survey.book.xlsx"));

    // The app's export of the same decoded sections, as the reference.
    SectionList list;
    // The decoder gets the same bytes that the converter reads from the file, so a difference
    // between the workbooks comes from the tool and not from the input.
    ASSERT_FALSE(analyzeTransferBuffer(bytes, list, SystemClock()));
    const fs::path reference = m_folder / "reference.xlsx";
    exportAsExcel(list, reference);

    const auto books = test::readWithOpenpyxl({out, reference});
    ASSERT_TRUE(books[0].opened) << books[0].error;
    // Sheet names have characters replaced: "A B" becomes "AXB", and the NUL and the slash around
    // b become underscores. Cell A1 keeps the name unchanged, as checked further down.
    ASSERT_EQ(books[0].sheetNames(), (std::vector<std::string>{"AXB", "_b_"}));
    ASSERT_EQ(books[1].sheetNames(), books[0].sheetNames());
    for (std::size_t s = 0; s < 2; ++s) {
        const auto& cells = books[0].sheets[s].cells;
        const auto& expected = books[1].sheets[s].cells;
        // Equal sizes, with each expected cell found below, mean that the sheet has no extra cell
        // either.
        ASSERT_EQ(cells.size(), expected.size());
        for (const auto& [ref, cell] : expected) {
            ASSERT_TRUE(cells.count(ref)) << ref;
            EXPECT_EQ(cells.at(ref).type, cell.type) << ref;
            EXPECT_EQ(cells.at(ref).value, cell.value) << ref;
        }
    }
    // A few values worked out by hand from the dump.
    const auto& first = books[0].sheets[0].cells;
    // The comparison above would miss a mistake shared by both workbooks; these literals do not
    // depend on the export code.
    EXPECT_EQ(first.at("A1").value, "A B");
    EXPECT_EQ(first.at("A2").value, "Direction: SURVEY_OUT");
    EXPECT_EQ(first.at("A6").value, "CSA");
    EXPECT_EQ(first.at("B6").value, "12.34");
    EXPECT_EQ(first.at("E6").value, "359.9");
    EXPECT_EQ(first.at("G6").value, "-12.5");
    EXPECT_EQ(first.at("I6").value, "18.7");
    // The record carries only 14:07:09; the date comes from the section's header, where the year
    // 23 stands for 2023.
    EXPECT_EQ(first.at("J6").value, "2023-03-05T14:07:09.000");
    EXPECT_EQ(first.at("K6").type, 'i');
    EXPECT_EQ(first.at("K6").value, "200");
    EXPECT_EQ(books[0].sheets[1].cells.at("A1").value, std::string("\0b/", 3));
    EXPECT_EQ(books[0].sheets[1].cells.at("B6").value, "-0.01");
}

TEST_F(VexoConvertXlsx, EarlyStopStillWritesTheSectionsBeforeIt) {
    auto bytes = sections();
    // A third section named "cut" begins, but the bytes run out before it is complete. The
    // converter exits with 1 and still writes the two sections before it.
    bytes.insert(bytes.end(), {2, 24, 1, 1, 0, 0, 'c', 'u', 't', 0, 2, 0, 1});
    const fs::path out = m_folder / "part.xlsx";
    const ConvertResult r = convertToWorkbook(dmp(bytes), out, m_folder / "err.txt");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const auto book = test::readWithOpenpyxl(out);
    ASSERT_TRUE(book.opened) << book.error;
    EXPECT_EQ(book.sheetNames(), (std::vector<std::string>{"AXB", "_b_"}));
}

TEST_F(VexoConvertXlsx, UnwritableTargetExitsTwoWithTheReason) {
    // A regular file stands where the target needs a folder, so the system refuses the path, and
    // its reason must reach stderr.
    std::ofstream(m_folder / "plain") << "x";
    const ConvertResult r =
        convertToWorkbook(dmp(sections()), m_folder / "plain" / "out.xlsx", m_folder / "err.txt");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;
}
