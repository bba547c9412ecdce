// The adjustment against cavern's on the same network. cavern 1.4.4's covariance of a diving
// leg is exact only on the four cardinal headings (elsewhere its east–north term has the
// heading's part with the wrong sign), so these networks keep to north, east, south and west.
// Their loops close exactly in depth: cavern weighs depths against lengths, we keep the gauge's.

#include "adjustment.h"

#include "loops.h"

#include "networkbuilder.h"
#include "networksvx.h"
#include "process.h"
#include "simnetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace vexo::cave {
namespace {

using testing::addAnchor;
using testing::addSurvey;
using testing::addTie;
using vexo::test::Outcome;

// cavern keeps positions to the centimetre; the network is scaled up by this factor so that
// the comparison sees tenths of a millimetre.
constexpr double kScale = 100.0;

// The σs written into the file and used by our adjustment; the depth's is negligible, as the
// cave's export writes it, since cavern adds it to every diving leg's length.
const ErrorModel kModel{0.05, 0.005, 1.0, 0.01};

class AdjustmentAgainstCavern : public vexo::test::ProcessTest {
protected:
    // cavern's positions, by station name, back in metres.
    std::map<std::string, Position> cavernPositions(const Network& network) {
        std::ofstream(m_dir / "cave.svx") << testing::networkSvx(network, kModel, kScale);
        const Outcome cavern = run("cavern", {"cave.svx"});
        EXPECT_EQ(cavern.exitCode, 0) << cavern.out << cavern.err;
        EXPECT_EQ(cavern.err, "");
        const Outcome dump = run("dump3d", {"cave.3d"});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        std::map<std::string, Position> positions;
        for (const auto& [name, xyz] : vexo::test::dump3dNodes(dump.out))
            positions[name] = {xyz[0] / kScale, xyz[1] / kScale, -xyz[2] / kScale};
        return positions;
    }

    void expectAgreement(const Network& network) {
        const Adjustment ours = adjust(network, kModel);
        const auto theirs = cavernPositions(network);
        ASSERT_EQ(ours.positions.size(), network.stations.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < network.stations.size(); ++i) {
            const std::string& name = network.stations[i];
            const auto it = theirs.find(name);
            ASSERT_NE(it, theirs.end()) << name;
            const double apart = std::hypot(ours.positions[i].east - it->second.east,
                                            ours.positions[i].north - it->second.north);
            worst = std::max(worst, apart);
            EXPECT_LT(apart, 0.01) << name;
            // Ours is the gauge's; cavern lets a leg's horizontal correction move its depth a
            // little, through the gauge's part in the leg's length.
            EXPECT_NEAR(ours.positions[i].depth, it->second.depth, 0.01) << name;
        }
        // The loops were not closed already: the adjustment moved something.
        double moved = 0.0;
        for (double c : ours.legCorrections)
            moved = std::max(moved, c);
        EXPECT_GT(moved, 0.05);
        RecordProperty("worstApartMetres", std::to_string(worst));
    }
};

TEST_F(AdjustmentAgainstCavern, OneLoop) {
    Network n;
    addSurvey(n, "A", {{10, 0, 0, 3}, {12, 90, 3, 3}, {10.4, 180, 3, 6}, {12.5, 270, 6, 0}});
    addTie(n, "A.4", "A.0");
    addAnchor(n, "A.0");
    expectAgreement(n);
}

TEST_F(AdjustmentAgainstCavern, TwoLoopsSharingLegs) {
    Network n;
    addSurvey(n, "A",
              {{6, 0, 2, 2},
               {4.1, 0, 2, 3},
               {10, 90, 3, 3},
               {10, 90, 3, 4},
               {6.2, 180, 4, 4},
               {4, 180, 4, 2},
               {10.3, 270, 2, 2},
               {9.8, 270, 2, 2}});
    addSurvey(n, "B", {{5.5, 180, 3, 3}, {5, 180, 3, 2}});
    addTie(n, "B.0", "A.3");
    addTie(n, "B.2", "A.7");
    addTie(n, "A.8", "A.0");
    addAnchor(n, "A.0", {250.0, -40.0, 2.0});
    expectAgreement(n);
}

TEST_F(AdjustmentAgainstCavern, APair) {
    Network n;
    addSurvey(n, "IN", {{10, 0, 5, 7}, {12, 90, 7, 7}, {8, 0, 7, 9}, {15, 90, 9, 12}});
    addSurvey(n, "OUT",
              {{15.3, 270, 12, 9}, {7.8, 180, 9, 7}, {12.2, 270, 7, 7}, {9.9, 180, 7, 5}});
    addTie(n, "OUT.0", "IN.4");
    addTie(n, "OUT.4", "IN.0");
    addAnchor(n, "IN.0", {0, 0, 5});
    expectAgreement(n);
}

// The simulator's survey, headings brought to the nearest cardinal one, tied into four loops
// (simnetwork.h).
TEST_F(AdjustmentAgainstCavern, TheSimulatorsSurveyTiedIntoLoops) {
    const Network n = testing::simulatorLoops(testing::Headings::Cardinal);
    ASSERT_GE(n.legs.size(), 100u);
    ASSERT_EQ(independentLoops(n).size(), 4u);
    expectAgreement(n);
}

} // namespace
} // namespace vexo::cave
