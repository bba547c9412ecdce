#pragma once

#include "planprint.h"
#include "printlayout.h"
#include "sectionlist.h"

#include <filesystem>
#include <string>

namespace vexo {

// vexo-convert's printed outputs, drawn by the window's own drawing code on Qt's offscreen
// platform. Each returns "" or why it failed. A PDF of more than 50 pages says its page count
// on standard error before it is written.
std::string writePdfOutput(const SectionList& list, const std::filesystem::path& path,
                           const PrintOptions& options);
std::string writePlanSvgOutputs(const SectionList& list, const std::filesystem::path& dir,
                                int scale);
// The paper of the user's locale.
Paper defaultPaper();

} // namespace vexo
