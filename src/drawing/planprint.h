#pragma once

#include "drawingstyle.h"
#include "mapdrawing.h"
#include "printlayout.h"
#include "profiledrawing.h"
#include "section.h"
#include "sectionlist.h"

#include <QByteArray>
#include <QRectF>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QPainter;

namespace vexo {

struct PrintOptions {
    int scale = 0; // the denominator (500 for 1:500); 0 fits each drawing to its page
    Paper paper = Paper::A4;
    // Degrees east of true north: the plans are turned to true north and say so. None: they
    // stay on magnetic north.
    std::optional<double> declination;
};

// The paper the user's locale prints on: Letter where measures are American, else A4.
Paper localePaper();

// What a progress report gets: pages drawn so far and in all. Returning false stops.
using PrintProgress = std::function<bool(std::size_t done, std::size_t total)>;

// A document of pages laid out before any is drawn, so that its page count is known before a
// byte is written. Its pages share what they draw; a job may be written on a worker thread
// (QPdfWriter and QPainter on a QPdfWriter need no GUI thread), one thread at a time. Needs a
// QGuiApplication.
class PrintJob {
public:
    // One page's drawing into the printable rectangle `page` (device units).
    using Page =
        std::function<void(QPainter& painter, const QRectF& page, const DrawingStyle& style)>;

    PrintJob(PrintOptions options, QString title);

    const PrintOptions& options() const { return m_options; }
    std::size_t pageCount() const { return m_pages.size(); }
    // The printable rectangle of every page, in device units, its top left at (0, 0).
    QRectF pageRect() const;
    void add(Page page);

    // Draws every page as PDF into `out`; false when `progress` stopped it (`out` then holds
    // part of a document).
    bool write(QIODevice& out, const PrintProgress& progress = {}) const;
    QByteArray pdf() const;

private:
    PrintOptions m_options;
    QString m_title;
    std::vector<Page> m_pages;
};

// The title block's lines for a page: given the scale ("1:500") and the page's own text (the
// grid, where the page stands among the others).
using TitleLines = std::function<QStringList(const QString& scale, const QString& page)>;

// A plan's pages: at the job's scale (or the standard scale at which it fits one page), on as
// many overlapping pages as it needs, each marked with its printed neighbours; pages with
// nothing of the drawing on them are left out. Each page has the grid with its coordinates,
// the north arrow, a scale bar, the title block and the legend. `what` ("plan") names the
// drawing in the page text.
void addPlanPages(PrintJob& job, std::shared_ptr<const MapDrawing> plan, const QString& what,
                  TitleLines title);

// A profile's pages at the job's scale (or the one that fits a page), depths exaggerated only
// where it would be a line, tiled as a plan is.
void addProfilePages(PrintJob& job, std::shared_ptr<const ProfileDrawing> profile,
                     LegendEntry legend, TitleLines title);

// Every section's plan, then its profile.
PrintJob planProfileJob(const SectionList& list, const PrintOptions& options);
QByteArray planProfilePdf(const SectionList& list, const PrintOptions& options);

// One section's plan as SVG at 1:`scale`, its size in millimetres the stations' extent at that
// scale. Needs a QGuiApplication.
QByteArray planSvg(const Section& section, int scale);

// Write them whole or not at all (FileWriteError on failure). A job stopped by `progress`
// writes nothing and returns false.
bool writePrintJob(const PrintJob& job, const std::filesystem::path& path,
                   const PrintProgress& progress = {});
void writePlanProfilePdf(const SectionList& list, const PrintOptions& options,
                         const std::filesystem::path& path);
void writePlanSvg(const Section& section, int scale, const std::filesystem::path& path);

} // namespace vexo
