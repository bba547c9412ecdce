#pragma once

#include "printlayout.h"
#include "section.h"
#include "sectionlist.h"

#include <QByteArray>

#include <filesystem>

namespace vexo {

struct PrintOptions {
    int scale = 0; // the denominator (500 for 1:500); 0 fits each drawing to its page
    Paper paper = Paper::A4;
};

// The paper the user's locale prints on: Letter where measures are American, else A4.
Paper localePaper();

// Every section's plan, to scale on as many pages as it needs (overlapping, each marked with
// its neighbours), then its profile; each page with a title block, the north arrow, a scale bar
// and a 10 m grid. Needs a QGuiApplication.
QByteArray planProfilePdf(const SectionList& list, const PrintOptions& options);

// Writes it whole or not at all (FileWriteError on failure).
void writePlanProfilePdf(const SectionList& list, const PrintOptions& options,
                         const std::filesystem::path& path);

} // namespace vexo
