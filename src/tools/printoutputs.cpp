#include "printoutputs.h"

#include "caveprint.h"
#include "filewriter.h"
#include "planprint.h"
#include "plansvg.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace vexo {
namespace {

// Qt's notes about the session (no runtime folder, no display) are no concern of a converter;
// its real failures come back as exceptions.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "vexo-convert: %s\n", qPrintable(message));
}

// Painting text needs a GUI application; a converter needs no display for it.
std::unique_ptr<QGuiApplication> guiApplication() {
    if (QGuiApplication::instance())
        return nullptr;
    qInstallMessageHandler(quietQt);
    // On Windows the `windows` platform needs no display and has the system's fonts, which the
    // offscreen one lacks there.
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    static int argc = 1;
    static char name[] = "vexo-convert";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// A print of more pages than this is no longer what one expects of a few sections.
constexpr std::size_t kPagesToMention = 50;

} // namespace

std::string writePdfOutput(const SectionList& list, const std::filesystem::path& path,
                           const PrintOptions& options) {
    try {
        const auto app = guiApplication();
        const PrintJob job = planProfileJob(list, options);
        if (job.pageCount() > kPagesToMention)
            std::fprintf(stderr, "vexo-convert: %s: %zu pages\n", path.string().c_str(),
                         job.pageCount());
        writePrintJob(job, path);
        return {};
    } catch (const std::exception& e) {
        return "cannot write " + path.string() + ": " + e.what();
    }
}

std::string cavePdfBytes(const cave::Network& network, const std::vector<cave::Position>& positions,
                         const PrintOptions& options, const std::string& caveName) {
    const auto app = guiApplication();
    const PrintJob job = cavePrintJob(network, positionsByName(network, positions), options,
                                      QString::fromStdString(caveName));
    if (job.pageCount() > kPagesToMention)
        std::fprintf(stderr, "%s: %zu pages\n", caveName.c_str(), job.pageCount());
    const QByteArray pdf = job.pdf();
    if (pdf.isEmpty())
        throw std::runtime_error("the PDF could not be drawn");
    return std::string(pdf.constData(), static_cast<std::size_t>(pdf.size()));
}

std::string writePlanSvgOutputs(const SectionList& list, const std::filesystem::path& dir,
                                int scale, bool force) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return "cannot create " + dir.string() + ": " + ec.message();
    for (std::size_t i = 0; i < list.sections.size(); ++i) {
        char fileName[48];
        std::snprintf(fileName, sizeof fileName, "plan-%03zu.svg", i + 1);
        const std::filesystem::path path = dir / fileName;
        if (!force && std::filesystem::exists(path, ec)) {
            std::fprintf(stderr, "vexo-convert: kept the existing %s; --force replaces it\n",
                         path.string().c_str());
            continue;
        }
        try {
            writePlanSvg(list.sections[i], scale, path);
        } catch (const std::exception& e) {
            return "cannot write " + path.string() + ": " + e.what();
        }
    }
    return {};
}

Paper defaultPaper() {
    return localePaper();
}

} // namespace vexo
