/*
 * Checks the CSV writer at two levels: the quoting of single fields through csvField, and a whole
 * export through toCsv. The export is built from sections made by sectionNamed, written to a
 * temporary folder and parsed by readWithPython, so the reader that judges the file is Python's
 * and not the project's own. The tests then compare the parsed fields by row and column index.
 */
#include "csvexport.h"

#include "filewriter.h"
#include "xlsxreadback.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace vexo;
using vexo::test::TempFolder;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Parses the file with Python's csv module, a reader of its own, and hands back every field.
Rows readWithPython(const std::filesystem::path& file) {
    // The shell gets this script between double quotes, so it must contain no double quote, dollar
    // sign, backquote or backslash. Each field is printed as x plus its hex, so commas and line
    // breaks inside a field survive, and an empty field still leaves a token. Malformed quoting
    // raises under strict=True and shows up as a non-zero exit status.
    const std::string script = "import csv,sys\n"
                               "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                               "    for row in csv.reader(f, strict=True):\n"
                               "        print(' '.join('x' + v.encode().hex() for v in row))\n";
    const std::string command =
        std::string(VEXO_PYTHON3) + " -c \"" + script + "\" '" + file.string() + "'";
    Rows rows;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return rows;
    std::istringstream lines(vexo::test::readAllFrom(pipe));
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "the csv reader refused the file";
    for (std::string line; std::getline(lines, line);) {
        // Undoes the script's encoding: x4142 becomes AB, and a bare x becomes an empty field.
        std::istringstream fields(line);
        rows.emplace_back();
        for (std::string field; fields >> field;)
            rows.back().push_back(vexo::test::fromHex(field.substr(1)));
    }
    return rows;
}

Section sectionNamed(std::string name) {
    Section s;
    s.name = std::move(name);
    s.direction = SurveyDirection::SURVEY_OUT;
    s.dateSurvey = LocalDateTime::fromComponents(2024, 12, 31, 23, 50);
    Shot first;
    first.typeShot = TypeShot::CSA;
    first.length = 12.34;
    first.headingIn = -5;
    first.headingOut = 3599;
    first.pitchIn = -900;
    first.pitchOut = 900;
    first.temperature = 118;
    first.hr = 23;
    first.min = 59;
    first.sec = 70; // carried into the next day, as the workbook does
    first.marker = 255;
    first.depthIn = -0.01;
    first.depthOut = 327.67;
    Shot last;
    last.typeShot = TypeShot::EOC;
    s.shots = {first, last};
    return s;
}

} // namespace

TEST(CsvExport, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const struct {
        std::string text;
        std::string field;
    } cases[] = {{"AB1", "AB1"},       {"", ""},
                 {"a,b", "\"a,b\""},   {"say \"hi\"", "\"say \"\"hi\"\"\""},
                 {"a\nb", "\"a\nb\""}, {"a\rb", "\"a\rb\""},
                 {"a b;c", "a b;c"}};
    for (const auto& c : cases)
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST(CsvExport, OneRowPerShotReadBackByARealReader) {
    SectionList list;
    // The explicit lengths matter for the third name, whose NUL bytes would otherwise end the
    // string early.
    list.sections = {sectionNamed("AB1"), sectionNamed(std::string("a,\"\n", 4)),
                     sectionNamed(std::string("Z\0\0", 3))};
    TempFolder folder;
    const auto file = folder / "shots.csv";
    const std::string csv = toCsv(list);
    writeFileReplacing(file, csv);
    EXPECT_TRUE(csv.find("note\r\n") != std::string::npos) << "records end in CRLF";

    const Rows rows = readWithPython(file);
    // One header plus three sections of two shots each; the line break inside the second name must
    // not add a row.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{
                           "section", "direction", "date", "typeShot", "length", "headingIn",
                           "headingOut", "pitchIn", "pitchOut", "temperature", "hr", "min", "sec",
                           "marker", "depthIn", "depthOut", "time", "legLength", "note"}));
    // The first shot falls 327.68 m on a length of 12.34 m: its leg goes vertical, as in every
    // survey format, and says so.
    const std::vector<std::string> first(rows[1].begin(), rows[1].end() - 2);
    // The time column is the survey date with the shot's own clock time: 23:59:00 plus 70 seconds
    // passes midnight into 2025.
    EXPECT_EQ(first, (std::vector<std::string>{"AB1", "SURVEY_OUT", "2024-12-31T23:50:00.000",
                                               "CSA", "12.34", "-5", "3599", "-900", "900", "118",
                                               "23", "59", "70", "255", "-0.01", "327.67",
                                               "2025-01-01T00:00:10.000"}));
    EXPECT_DOUBLE_EQ(std::stod(rows[1][17]), 327.68);
    EXPECT_EQ(rows[1][18], "length as sent 12.34 m is less than the depth change 327.68 m: "
                           "written vertical");
    EXPECT_EQ(rows[2][3], "EOC");
    EXPECT_EQ(rows[2][4], "0.0");
    EXPECT_EQ(rows[2][17], "0.0");
    EXPECT_EQ(rows[2][18], "");
    EXPECT_EQ(rows[3][0], "a,\"\n");
    // The two NUL bytes that pad the name are gone from the exported field.
    EXPECT_EQ(rows[5][0], "Z");
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), rows[0].size());
}
