#include "excelexport.h"

#include "filewriter.h"
#include "text.h"
#include "xlsxencoder.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vexo {
namespace {

constexpr std::array<std::string_view, 11> headers = {
    "TypeShot", "Length",    "Depth IN",    "Depth OUT", "Heading IN", "Heading OUT",
    "Pitch IN", "Pitch OUT", "Temperature", "Time",      "Marker"};

// Takes a single letter, so it reaches column Z at most: ('J', 6) gives "J6".
std::string reference(char column, int row) {
    std::string ref(1, column);
    ref += std::to_string(row);
    return ref;
}

bool refusedInSheetName(char32_t c) {
    return c < 0x20 || c == '/' || c == '\\' || c == '*' || c == '[' || c == ']' || !isXmlChar(c);
}

// The section name made fit for a sheet name: ":;<=>?@" and what spreadsheet programs refuse
// ("/\*[]", control characters, an apostrophe at either end) become "_", a space "X".
std::string sheetNameBase(std::string_view sectionName) {
    std::string name;
    name.reserve(sectionName.size());
    // The loop header has no step: nextCodePoint must move i past what it read, which also makes
    // start to i the bytes of one character.
    for (std::size_t i = 0; i < sectionName.size();) {
        const std::size_t start = i;
        const auto c = nextCodePoint(sectionName, i);
        if (!c || refusedInSheetName(*c)) {
            name += '_';
            continue;
        }
        switch (*c) {
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '?':
        case '@':
            name += '_';
            break;
        case ' ':
            name += 'X';
            break;
        default:
            name.append(sectionName.substr(start, i - start));
        }
    }
    // Spreadsheet programs refuse an empty sheet name and one that starts or ends with an
    // apostrophe (it quotes names in formulas).
    if (name.empty())
        return "_";
    if (name.front() == '\'')
        name.front() = '_';
    if (name.back() == '\'')
        name.back() = '_';
    return name;
}

// The base name, followed by "(2)", "(3)", … until the workbook has no sheet of that name.
// `nextSuffix` remembers where each base got to, so that a thousand sections of one name cost
// a thousand looks, not half a million.
std::string chooseSheetName(const Workbook& workbook, std::string_view sectionName,
                            std::unordered_map<std::string, int>& nextSuffix) {
    const std::string base = sheetNameBase(sectionName);
    int& counter = nextSuffix.try_emplace(base, 2).first->second;
    std::string name = base;
    while (workbook.hasSheet(name))
        name = base + "(" + std::to_string(counter++) + ")";
    return name;
}

} // namespace

void writeTitleOnSheet(Sheet& sheet, const Section& section) {
    sheet.setText("A1", section.name);
    sheet.setText("A2", "Direction: " + std::string(name(section.direction)));
    sheet.setText("B2", "Unit: " + std::string(name(UnitType::METRIC)));
    sheet.setText("A3", "Date: " + formatDate(section.dateSurvey));
}

const std::array<std::string_view, 11>& shotColumnHeaders() {
    return headers;
}

void writeHeaderOnSheet(Sheet& sheet, int row) {
    for (std::size_t i = 0; i < headers.size(); ++i)
        sheet.setText(reference(static_cast<char>('A' + i), row), headers[i]);
}

std::array<ShotCell, 11> shotRow(const Section& section, const Shot& shot) {
    // Headings, pitches and temperature are held as whole tenths: 1234 becomes 123.4.
    const auto tenths = [](std::int64_t value) { return static_cast<double>(value) / 10.0; };
    const LocalDateTime& date = section.dateSurvey;
    // The shot gives the time of day and the section the date; fromComponents carries over a value
    // out of range, such as second 60.
    const auto time =
        LocalDateTime::fromComponents(date.year, date.month, date.day, shot.hr, shot.min, shot.sec);
    return {std::string(name(shot.typeShot)),
            shot.length,
            shot.depthIn,
            shot.depthOut,
            tenths(shot.headingIn),
            tenths(shot.headingOut),
            tenths(shot.pitchIn),
            tenths(shot.pitchOut),
            tenths(shot.temperature),
            formatIsoMilliseconds(time),
            std::int64_t{shot.marker}};
}

void writeRowOnSheet(const Section& section, const Shot& shot, Sheet& sheet, int row) {
    const auto cells = shotRow(section, shot);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string ref = reference(static_cast<char>('A' + i), row);
        // The type held in the variant picks the kind of cell; the last branch is left with whole
        // numbers only.
        if (const auto* text = std::get_if<std::string>(&cells[i]))
            sheet.setText(ref, *text);
        else if (const auto* number = std::get_if<double>(&cells[i]))
            sheet.setDouble(ref, *number);
        else
            sheet.setInteger(ref, std::get<std::int64_t>(cells[i]));
    }
}

void exportAsExcel(const SectionList& sectionList, const std::filesystem::path& file,
                   ExportShare* progress) {
    const auto goOn = [progress] {
        if (progress && progress->cancel)
            throw ExportCancelled();
    };
    Workbook workbook;
    std::unordered_map<std::string, int> nextSuffix;
    for (const Section& section : sectionList.sections) {
        goOn();
        Sheet& sheet = workbook.createSheet(chooseSheetName(workbook, section.name, nextSuffix));
        writeTitleOnSheet(sheet, section);
        writeHeaderOnSheet(sheet, 5);
        int row = 6;
        for (const Shot& shot : section.shots)
            writeRowOnSheet(section, shot, sheet, row++);
        if (progress)
            ++progress->done;
    }
    if (workbook.sheetCount() > 1)
        workbook.deleteSheet("Sheet1");
    const auto bytes = workbook.encode();
    // Saying nothing here would pass a lost export off as a saved one.
    if (!bytes)
        throw std::runtime_error("the workbook could not be encoded");
    goOn();
    writeFileReplacing(file, *bytes);
}

} // namespace vexo
