#include "traversecompare.h"

#include <cmath>

namespace vexo::cave {
namespace {

constexpr double kPartingSigmas = 3.0;

// The survey's legs by index, or nothing if one is missing.
std::optional<std::vector<const NetworkLeg*>> legsOf(const Network& network,
                                                     std::string_view survey) {
    std::vector<const NetworkLeg*> legs;
    for (const NetworkLeg& leg : network.legs)
        if (leg.survey == survey) {
            if (leg.index >= legs.size())
                legs.resize(leg.index + 1, nullptr);
            legs[leg.index] = &leg;
        }
    for (const NetworkLeg* leg : legs)
        if (!leg)
            return std::nullopt;
    // The instrument's closing shot (no length) ends each section at the place of its last
    // station: the line's stations are those before it.
    while (!legs.empty() && legs.back()->tape == 0.0)
        legs.pop_back();
    return legs;
}

} // namespace

std::optional<TraverseComparison> compareTraverses(const Network& network, std::string_view in,
                                                   std::string_view out, const ErrorModel& model) {
    const auto inLegs = legsOf(network, in);
    const auto outLegs = legsOf(network, out);
    if (!inLegs || !outLegs || inLegs->empty() || inLegs->size() != outLegs->size())
        return std::nullopt;
    const std::size_t m = inLegs->size();

    TraverseComparison result;
    double inEast = 0.0, inNorth = 0.0, outEast = 0.0, outNorth = 0.0;
    double worst = 0.0;
    for (std::size_t k = 0;; ++k) {
        const double inDepth = k < m ? (*inLegs)[k]->fromDepth : (*inLegs)[m - 1]->toDepth;
        const double outDepth = k < m ? (*outLegs)[m - 1 - k]->toDepth : (*outLegs)[0]->fromDepth;
        result.stations.push_back({std::string(in) + "." + std::to_string(k),
                                   std::string(out) + "." + std::to_string(m - k),
                                   std::hypot(outEast - inEast, outNorth - inNorth),
                                   outDepth - inDepth});
        if (k == m)
            break;
        // IN walks k → k+1; OUT is walked back from m−k to m−k−1.
        const NetworkLeg& a = *(*inLegs)[k];
        const NetworkLeg& b = *(*outLegs)[m - 1 - k];
        const Position da = displacement(a);
        const Position db = displacement(b);
        inEast += da.east;
        inNorth += da.north;
        outEast -= db.east;
        outNorth -= db.north;
        const double sigma = std::sqrt(horizontalCovariance(a, model).trace() +
                                       horizontalCovariance(b, model).trace());
        const double apart = std::hypot(da.east + db.east, da.north + db.north) / sigma;
        if (apart > kPartingSigmas && apart > worst) {
            worst = apart;
            result.partsAt = k;
        }
    }
    return result;
}

} // namespace vexo::cave
