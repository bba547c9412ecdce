#pragma once

#include "cavedrawing.h"
#include "network.h"
#include "planprint.h"

#include <QString>

#include <filesystem>

namespace vexo {

// The whole cave on paper: its plan at the job's scale (or the standard scale at which it fits
// a page), tiled as a section's plan is, the pages without any of it left out, every survey in
// the legend; then each survey's depth profile. The positions are drawn as given:
// `options.declination` names the north they are on ("true north (declination 2.5°)"), it
// turns nothing. Needs a QGuiApplication.
PrintJob cavePrintJob(const cave::Network& network, const StationPositions& positions,
                      const PrintOptions& options, const QString& caveName);

// The same written whole or not at all; false when `progress` stopped it (nothing written).
bool writeCavePdf(const cave::Network& network, const StationPositions& positions,
                  const PrintOptions& options, const QString& caveName,
                  const std::filesystem::path& path, const PrintProgress& progress = {});

} // namespace vexo
