#include "cavenetwork.h"

#include "centreline.h"

#include <numeric>

namespace vexo::cave {
namespace {

class UnionFind {
public:
    explicit UnionFind(std::size_t count)
        : m_parent(count) {
        std::iota(m_parent.begin(), m_parent.end(), std::size_t{0});
    }
    std::size_t find(std::size_t s) {
        while (m_parent[s] != s)
            s = m_parent[s] = m_parent[m_parent[s]];
        return s;
    }
    // The lower index stays the root, so a piece's root is its station listed first.
    void join(std::size_t a, std::size_t b) {
        a = find(a);
        b = find(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::size_t> m_parent;
};

// The gauge's reading at station k of a section.
double gaugeAt(const Section& section, std::size_t k) {
    const auto& shots = section.shots;
    if (shots.empty())
        return 0.0;
    return k < shots.size() ? shots[k].depthIn : shots.back().depthOut;
}

} // namespace

Network buildNetwork(const CaveContents& contents) {
    Network network;
    std::vector<std::size_t> firstStation;
    UnionFind pieces([&] {
        std::size_t count = 0;
        for (const CaveSurvey& survey : contents.surveys)
            count += survey.section.shots.size() + 1;
        return count;
    }());
    for (const CaveSurvey& survey : contents.surveys) {
        firstStation.push_back(network.stations.size());
        const auto& shots = survey.section.shots;
        for (std::size_t k = 0; k <= shots.size(); ++k)
            network.stations.push_back(survey.name + "." + std::to_string(k));
        for (std::size_t k = 0; k < shots.size(); ++k) {
            // An excluded leg is left out: the stations after it hang on the next tie or
            // start a piece of their own.
            if (survey.edits.excludedLegs.contains(k))
                continue;
            const Leg leg = legOf(k, shots[k]);
            network.legs.push_back(
                {survey.name + "." + std::to_string(k), survey.name + "." + std::to_string(k + 1),
                 survey.name, k, leg.tape, static_cast<double>(leg.compassTenths) / 10.0,
                 leg.fromDepth, leg.toDepth, leg.vertical, survey.edits.duplicate});
            pieces.join(firstStation.back() + k, firstStation.back() + k + 1);
        }
    }
    for (const CaveTie& tie : contents.ties) {
        network.ties.push_back({stationName(contents, tie.a), stationName(contents, tie.b)});
        pieces.join(firstStation[tie.a.survey] + tie.a.station,
                    firstStation[tie.b.survey] + tie.b.station);
    }
    // Each piece hangs on its station listed first: station 0 of its survey added first.
    for (std::size_t s = 0; s < contents.surveys.size(); ++s)
        for (std::size_t k = 0; k <= contents.surveys[s].section.shots.size(); ++k) {
            const std::size_t i = firstStation[s] + k;
            if (pieces.find(i) == i)
                network.anchors.push_back(
                    {network.stations[i], {0.0, 0.0, gaugeAt(contents.surveys[s].section, k)}});
        }
    return network;
}

} // namespace vexo::cave
