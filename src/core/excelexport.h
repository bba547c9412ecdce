#pragma once

#include "sectionlist.h"
#include "workbook.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace vexo {

// Writes every section to a new .xlsx workbook at `file`, one sheet per section. The file is
// replaced only once the whole workbook is written; failures raise FileWriteError (or another
// std::exception when the workbook cannot be made).
void exportAsExcel(const SectionList& sectionList, const std::filesystem::path& file);

// A1: the name, A2: "Direction: …", B2: "Unit: METRIC", A3: "Date: yyyy-MM-dd".
void writeTitleOnSheet(Sheet& sheet, const Section& section);
// The workbook's eleven column headers, A to K; the section view's shot table uses them too.
const std::array<std::string_view, 11>& shotColumnHeaders();
// The eleven column headers in A to K of `row`.
void writeHeaderOnSheet(Sheet& sheet, int row);
// The eleven values of `shot` in A to K of `row`; the section gives the date of column J.
void writeRowOnSheet(const Section& section, const Shot& shot, Sheet& sheet, int row);

} // namespace vexo
