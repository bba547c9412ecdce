#pragma once

#include "printlayout.h"
#include "sectionlist.h"

#include <filesystem>
#include <string>

namespace vexo {

// vexo-convert's printed outputs, drawn by the window's own drawing code on Qt's offscreen
// platform. Each returns "" or why it failed.
std::string writePdfOutput(const SectionList& list, const std::filesystem::path& path, int scale,
                           Paper paper);
// An existing plan file is kept, and named on standard error, unless `force`.
std::string writePlanSvgOutputs(const SectionList& list, const std::filesystem::path& dir,
                                int scale, bool force);
// The paper of the user's locale.
Paper defaultPaper();

} // namespace vexo
