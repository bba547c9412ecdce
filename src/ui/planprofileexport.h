#pragma once

#include "planprint.h"
#include "sectionlist.h"

#include <qcoro/qcorotask.h>

#include <functional>

class QMenu;
class QWidget;

namespace vexo {

class MyHomePageState;

// The menu of the export: "Fit to page" and the survey scales, then the paper (the locale's
// checked first). Choosing a scale calls `chosen` with the scale and the checked paper.
QMenu* makePlanProfileMenu(QWidget* parent, std::function<void(PrintOptions)> chosen);

// Asks where to save and writes the sections' plans and profiles as one PDF, turned to true
// north when the declination is known. The pages are counted first (more than 50 asks) and
// drawn on a worker, a progress dialog over the active window saying how far, its Cancel (or
// Esc) stopping it with nothing written.
QCoro::Task<> exportPlanProfile(MyHomePageState& state, SectionList sections, PrintOptions options);

} // namespace vexo
