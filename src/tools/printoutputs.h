#pragma once

#include "network.h"
#include "planprint.h"
#include "printlayout.h"
#include "sectionlist.h"

#include <filesystem>
#include <string>

namespace vexo {

// vexo-convert's printed outputs: the PDF drawn by the window's own drawing code on a Qt
// platform without a display, the plan SVGs written by the core. Each returns "" or why it
// failed. A PDF of more than 50 pages says its page count on standard error before it is
// written.
std::string writePdfOutput(const SectionList& list, const std::filesystem::path& path,
                           const PrintOptions& options);
// An existing plan file is kept, and named on standard error, unless `force`.
std::string writePlanSvgOutputs(const SectionList& list, const std::filesystem::path& dir,
                                int scale, bool force);
// The whole cave's plan and its surveys' profiles at `options`' scale, tiled, as the bytes of a
// PDF; raises std::runtime_error when it cannot be drawn. A PDF of more than 50 pages says its
// page count on standard error.
std::string cavePdfBytes(const cave::Network& network, const std::vector<cave::Position>& positions,
                         const PrintOptions& options, const std::string& caveName);
// The paper of the user's locale.
Paper defaultPaper();

} // namespace vexo
