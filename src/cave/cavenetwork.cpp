#include "cavenetwork.h"

#include "centreline.h"

#include <numeric>

namespace vexo::cave {
namespace {

// Pieces as sets of surveys: surveys joined by a tie are one piece.
class SurveyPieces {
public:
    explicit SurveyPieces(std::size_t count)
        : m_parent(count) {
        std::iota(m_parent.begin(), m_parent.end(), std::size_t{0});
    }
    std::size_t find(std::size_t s) {
        while (m_parent[s] != s)
            s = m_parent[s] = m_parent[m_parent[s]];
        return s;
    }
    // The lower index stays the root, so a piece's root is its survey added first.
    void join(std::size_t a, std::size_t b) {
        a = find(a);
        b = find(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::size_t> m_parent;
};

} // namespace

Network buildNetwork(const CaveContents& contents) {
    Network network;
    for (const CaveSurvey& survey : contents.surveys) {
        const auto& shots = survey.section.shots;
        for (std::size_t k = 0; k <= shots.size(); ++k)
            network.stations.push_back(survey.name + "." + std::to_string(k));
        for (std::size_t k = 0; k < shots.size(); ++k) {
            const Leg leg = legOf(k, shots[k]);
            network.legs.push_back({survey.name + "." + std::to_string(k),
                                    survey.name + "." + std::to_string(k + 1), survey.name, k,
                                    leg.tape, static_cast<double>(leg.compassTenths) / 10.0,
                                    leg.fromDepth, leg.toDepth, leg.vertical, false});
        }
    }
    SurveyPieces pieces(contents.surveys.size());
    for (const CaveTie& tie : contents.ties) {
        network.ties.push_back({stationName(contents, tie.a), stationName(contents, tie.b)});
        pieces.join(tie.a.survey, tie.b.survey);
    }
    for (std::size_t s = 0; s < contents.surveys.size(); ++s) {
        if (pieces.find(s) != s)
            continue;
        const CaveSurvey& survey = contents.surveys[s];
        const double depth =
            survey.section.shots.empty() ? 0.0 : survey.section.shots.front().depthIn;
        network.anchors.push_back({survey.name + ".0", {0.0, 0.0, depth}});
    }
    return network;
}

} // namespace vexo::cave
