#pragma once

#include "network.h"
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
// The whole cave's plan and its surveys' profiles at `options`' scale, tiled, as the bytes of a
// PDF; raises std::runtime_error when it cannot be drawn. A PDF of more than 50 pages says its
// page count on standard error.
std::string cavePdfBytes(const cave::Network& network, const std::vector<cave::Position>& positions,
                         const PrintOptions& options, const std::string& caveName);
// The paper of the user's locale.
Paper defaultPaper();

} // namespace vexo
