#pragma once

#include "exportshare.h"
#include "sectionlist.h"
#include "workbook.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace vexo {

// An export stopped by the user; nothing was written.
class ExportCancelled : public std::runtime_error {
public:
    ExportCancelled()
        : std::runtime_error("the export was cancelled") {}
};

// Writes every section to a new .xlsx workbook at `file`, one sheet per section, in time linear
// in the sheets and cells. The file is replaced only once the whole workbook is written;
// failures raise FileWriteError (or another std::exception when the workbook cannot be made).
// With `progress`, each sheet made is counted there, and a cancel raises ExportCancelled before
// anything is written.
void exportAsExcel(const SectionList& sectionList, const std::filesystem::path& file,
                   ExportShare* progress = nullptr);

// A1: the name, A2: "Direction: …", B2: "Unit: METRIC", A3: "Date: yyyy-MM-dd".
void writeTitleOnSheet(Sheet& sheet, const Section& section);
// The workbook's eleven column headers, A to K; the section view's shot table uses them too.
const std::array<std::string_view, 11>& shotColumnHeaders();
// The eleven column headers in A to K of `row`.
void writeHeaderOnSheet(Sheet& sheet, int row);
// One cell of a shot's row: text, a number, or a whole number.
using ShotCell = std::variant<std::string, double, std::int64_t>;
// The eleven values of `shot` under the headers, in the workbook's units; the section gives the
// date of column J. The section view's shot table shows the same values.
std::array<ShotCell, 11> shotRow(const Section& section, const Shot& shot);
// The eleven values of `shot` in A to K of `row`.
void writeRowOnSheet(const Section& section, const Shot& shot, Sheet& sheet, int row);

} // namespace vexo
