#include "caveprint.h"

#include "text.h"

#include <algorithm>
#include <memory>

namespace vexo {
namespace {

QString metresFigure(double metres) {
    return QString::number(metres, 'f', 2);
}

// What a survey's profile page draws, kept alive by its pages.
struct SurveySheet {
    SurveySheet(const cave::Network& network, const StationPositions& positions,
                const std::string& survey)
        : geometry(surveyProfile(network, positions, survey))
        , profile(geometry) {}

    SectionGeometry geometry;
    ProfileDrawing profile;
};

} // namespace

PrintJob cavePrintJob(const cave::Network& network, const StationPositions& positions,
                      const PrintOptions& options, const QString& caveName) {
    PrintJob job(options, caveName.isEmpty() ? QStringLiteral("Cave") : caveName);
    const auto plan = std::make_shared<const CaveDrawing>(network, positions);

    double length = 0.0;
    double level = 0.0;
    for (const cave::NetworkLeg& leg : network.legs) {
        if (leg.duplicate)
            continue;
        length += leg.tape;
        const double dz = leg.toDepth - leg.fromDepth;
        level += leg.vertical ? 0.0 : std::sqrt(std::max(0.0, leg.tape * leg.tape - dz * dz));
    }
    std::string deepest;
    double depth = 0.0;
    for (const auto& [name, at] : positions)
        if (deepest.empty() || at.depth > depth) {
            deepest = name;
            depth = at.depth;
        }
    const QString surveys = plan->surveys().size() == 1
                                ? QStringLiteral("1 survey")
                                : QStringLiteral("%1 surveys").arg(plan->surveys().size());
    const QString ties = network.ties.size() == 1
                             ? QStringLiteral("1 tie")
                             : QStringLiteral("%1 ties").arg(network.ties.size());
    const QString pieces = network.anchors.size() == 1
                               ? QStringLiteral("1 piece")
                               : QStringLiteral("%1 pieces").arg(network.anchors.size());
    const QString figures =
        deepest.empty() ? QStringLiteral("Length %1 m (%2 m horizontal)")
                              .arg(metresFigure(length), metresFigure(level))
                        : QStringLiteral("Length %1 m (%2 m horizontal) · Deepest %3 m at %4")
                              .arg(metresFigure(length), metresFigure(level),
                                   QString::fromStdString(formatNumber(depth)),
                                   QString::fromStdString(deepest));
    const QString name = caveName.isEmpty() ? QStringLiteral("Cave") : caveName;
    addPlanPages(job, plan, QStringLiteral("plan"), [=](const QString& scale, const QString& page) {
        return QStringList{name + QStringLiteral(" — plan of the cave"),
                           QStringLiteral("%1 · %2 · %3").arg(surveys, ties, pieces), figures,
                           QStringLiteral("Scale %1 · %2 · Vexo Link").arg(scale, page)};
    });

    const std::vector<LegendEntry> legend = plan->legend(DrawingStyle{});
    for (std::size_t i = 0; i < plan->surveys().size(); ++i) {
        const std::string& survey = plan->surveys()[i];
        const auto sheet = std::make_shared<const SurveySheet>(network, positions, survey);
        const SectionGeometry& g = sheet->geometry;
        if (g.profile.empty())
            continue;
        const QString title = name + QStringLiteral(" — profile of ") + legend[i].name;
        const QString legs =
            g.shots == 1 ? QStringLiteral("1 leg") : QStringLiteral("%1 legs").arg(g.shots);
        const QString surveyFigures =
            QStringLiteral("Length %1 m (%2 m horizontal) · Deepest %3 m at %4.%5")
                .arg(metresFigure(g.totalLength), metresFigure(g.horizontalLength),
                     QString::fromStdString(formatNumber(g.maxDepth)), legend[i].name)
                .arg(g.deepest);
        addProfilePages(job, std::shared_ptr<const ProfileDrawing>(sheet, &sheet->profile),
                        legend[i], [=](const QString& scale, const QString& page) {
                            return QStringList{
                                title, legs, surveyFigures,
                                QStringLiteral("Scale %1 · %2 · Vexo Link").arg(scale, page)};
                        });
    }
    return job;
}

bool writeCavePdf(const cave::Network& network, const StationPositions& positions,
                  const PrintOptions& options, const QString& caveName,
                  const std::filesystem::path& path, const PrintProgress& progress) {
    return writePrintJob(cavePrintJob(network, positions, options, caveName), path, progress);
}

} // namespace vexo
