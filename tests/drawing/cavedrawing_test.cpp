// The whole cave's plan and print from a network made by hand: two surveys tied at ENT.2 and
// a piece of its own 200 m east.

#include "cavedrawing.h"
#include "caveprint.h"
#include "pdfwords.h"
#include "process.h"
#include "style.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

using namespace vexo;
using vexo::test::Outcome;

namespace {

struct Station {
    const char* name;
    cave::Position at;
};

// ENT east 10 m, north 10 m, east 10 m; GAL from ENT.2 north 20 m, west 10 m; FAR alone
// 200 m east of the entrance, 10 m east.
const Station kStations[] = {
    {"ENT.0", {0, 0, 0}},   {"ENT.1", {10, 0, 2}},  {"ENT.2", {10, 10, 4}},
    {"ENT.3", {20, 10, 5}}, {"GAL.0", {10, 10, 4}}, {"GAL.1", {10, 30, 6}},
    {"GAL.2", {0, 30, 6}},  {"FAR.0", {200, 0, 0}}, {"FAR.1", {210, 0, 1}},
};

cave::Network network() {
    cave::Network n;
    std::map<std::string, cave::Position> at;
    for (const Station& s : kStations) {
        n.stations.push_back(s.name);
        at[s.name] = s.at;
    }
    const auto leg = [&](const std::string& survey, std::size_t k) {
        cave::NetworkLeg l;
        l.survey = survey;
        l.index = k;
        l.from = survey + "." + std::to_string(k);
        l.to = survey + "." + std::to_string(k + 1);
        const cave::Position a = at[l.from];
        const cave::Position b = at[l.to];
        l.fromDepth = a.depth;
        l.toDepth = b.depth;
        l.tape = std::sqrt(std::pow(b.east - a.east, 2) + std::pow(b.north - a.north, 2) +
                           std::pow(b.depth - a.depth, 2));
        l.heading =
            std::fmod(std::atan2(b.east - a.east, b.north - a.north) * 180.0 / M_PI + 360.0, 360.0);
        n.legs.push_back(l);
    };
    for (std::size_t k = 0; k < 3; ++k)
        leg("ENT", k);
    leg("GAL", 0);
    leg("GAL", 1);
    leg("FAR", 0);
    n.ties.push_back({"ENT.2", "GAL.0"});
    n.anchors = {{"ENT.0", {0, 0, 0}}, {"FAR.0", {200, 0, 0}}};
    return n;
}

StationPositions positions() {
    std::vector<cave::Position> laidOut;
    for (const Station& s : kStations)
        laidOut.push_back(s.at);
    return positionsByName(network(), laidOut);
}

// Whether a pixel within `reach` of `at` has nearly `colour`.
bool colourNear(const QImage& image, const QPointF& at, const QColor& colour, int reach = 2) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (!image.rect().contains(p))
                continue;
            const QColor c = image.pixelColor(p);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                60)
                return true;
        }
    return false;
}

// Of `colours`, the one the darkest pixel within `reach` of `at` is nearest to, once its
// blend with the white paper is undone: a thin line's antialiased pixels are lighter.
QColor inkNear(const QImage& image, const QPointF& at, const std::vector<QColor>& colours,
               int reach = 2) {
    QColor darkest = Qt::white;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixelColor(p).value() < darkest.value())
                darkest = image.pixelColor(p);
        }
    QColor best;
    double bestDistance = 1e9;
    for (const QColor& c : colours) {
        // ink = white - alpha * (white - colour): the alpha that fits best, then the error.
        const double wr = 255 - c.red(), wg = 255 - c.green(), wb = 255 - c.blue();
        const double pr = 255 - darkest.red(), pg = 255 - darkest.green(),
                     pb = 255 - darkest.blue();
        const double alpha =
            (wr * pr + wg * pg + wb * pb) / std::max(1.0, wr * wr + wg * wg + wb * wb);
        const double distance = std::pow(pr - alpha * wr, 2) + std::pow(pg - alpha * wg, 2) +
                                std::pow(pb - alpha * wb, 2);
        if (alpha > 0.2 && distance < bestDistance) {
            bestDistance = distance;
            best = c;
        }
    }
    return best;
}

} // namespace

// The extent is every placed station's; the legend names each survey once, in the cave's
// order, each in a colour of its own.
TEST(CaveDrawing, ExtentAndLegend) {
    const cave::Network n = network();
    const CaveDrawing plan(n, positions());
    EXPECT_EQ(plan.min().x, 0.0);
    EXPECT_EQ(plan.min().y, 0.0);
    EXPECT_EQ(plan.max().x, 210.0);
    EXPECT_EQ(plan.max().y, 30.0);
    const std::vector<LegendEntry> legend = plan.legend(DrawingStyle{});
    ASSERT_EQ(legend.size(), 3u);
    EXPECT_EQ(legend[0].name, "ENT");
    EXPECT_EQ(legend[1].name, "GAL");
    EXPECT_EQ(legend[2].name, "FAR");
    std::set<QRgb> colours;
    for (const LegendEntry& e : legend) {
        colours.insert(e.colour.rgb());
        EXPECT_EQ(plan.colourOf(e.name.toStdString()), e.colour);
    }
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_EQ(plan.lines().size(), 6u);
    const StationPositions named = positions();
    ASSERT_EQ(named.size(), std::size(kStations));
    for (const Station& s : kStations)
        EXPECT_EQ(named.at(s.name).north, s.at.north) << s.name;
    EXPECT_EQ(positionsByName(n, {{1, 2, 3}}).size(), 1u);

    // A station without a position is not drawn, nor its leg.
    StationPositions missing = positions();
    missing.erase("FAR.1");
    const CaveDrawing partial(n, missing);
    EXPECT_EQ(partial.lines().size(), 5u);
    EXPECT_EQ(partial.max().x, 200.0);
    EXPECT_TRUE(std::isnan(partial.points()[8].x));
}

// Painted north up: each leg in its survey's colour where it is, the tie a square on ENT.2,
// the labels apart from each other, from the lines and from the tie's mark.
TEST(CaveDrawing, EachSurveyInItsColourAndTheTieMarked) {
    const cave::Network n = network();
    const CaveDrawing plan(n, positions());
    test::Canvas canvas(QSize(900, 300));
    const QRectF area(0, 0, 900, 300);
    const MapTransform t = plan.fit(area.adjusted(40, 40, -40, -40));
    {
        QPainter painter(&canvas.image);
        plan.paint(painter, t, area, canvas.style);
    }
    // The plan's scale: 210 m across 820 pixels, north up and east right.
    EXPECT_NEAR(t.scale, 820.0 / 210.0, 1e-9);
    EXPECT_LT(t.toDevice({0, 30}).y(), t.toDevice({0, 0}).y());
    std::vector<QColor> palette{Qt::black};
    for (const LegendEntry& e : plan.legend(canvas.style))
        palette.push_back(e.colour);
    for (const cave::NetworkLeg& leg : n.legs) {
        const cave::Position a = positions().at(leg.from);
        const cave::Position b = positions().at(leg.to);
        const QPointF middle = t.toDevice({(a.east + b.east) / 2, (a.north + b.north) / 2});
        EXPECT_EQ(inkNear(canvas.image, middle, palette), plan.colourOf(leg.survey))
            << leg.from << " to " << leg.to;
    }
    const std::vector<Box> ties = plan.tieMarks(t, canvas.style);
    ASSERT_EQ(ties.size(), 2u); // one on each of the tie's two stations, here one place
    const QPointF tie = t.toDevice({10, 10});
    for (const Box& b : ties) {
        EXPECT_NEAR(b.left + b.width / 2, tie.x(), 1e-9);
        EXPECT_NEAR(b.top + b.height / 2, tie.y(), 1e-9);
    }
    // The square's left side, off the legs through the tie.
    EXPECT_TRUE(colourNear(canvas.image, QPointF(ties[0].left, ties[0].top + 1), Qt::black, 1));

    const std::vector<StationLabel> labels = plan.labels(t, area, canvas.style);
    ASSERT_GE(labels.size(), 2u);
    std::set<std::size_t> named;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        named.insert(labels[i].station);
        const Box& b = labels[i].box;
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(b.overlaps(labels[j].box)) << plan.stations()[labels[i].station];
        for (const Box& mark : ties)
            EXPECT_FALSE(b.overlaps(mark)) << plan.stations()[labels[i].station];
        for (const Segment& s : plan.deviceLines(t))
            EXPECT_FALSE(segmentMeetsRect(s.a.x, s.a.y, s.b.x, s.b.y, b.left, b.top,
                                          b.left + b.width, b.top + b.height))
                << plan.stations()[labels[i].station];
    }
    // Room for every name here, the two at the tie on two sides of their common place.
    EXPECT_EQ(named.size(), 9u);
    // A label's text is its station's name: some ink where it stands.
    const Box& first = labels.front().box;
    EXPECT_GT(canvas.inkIn(QRectF(first.left, first.top, first.width, first.height).toRect()), 0);

    // Far out, the names thin out rather than overlap.
    const MapTransform small{0.4, QPointF(400, 150)};
    const std::vector<StationLabel> few = plan.labels(small, area, canvas.style);
    EXPECT_LT(few.size(), labels.size());
    for (std::size_t i = 0; i < few.size(); ++i)
        for (std::size_t j = i + 1; j < few.size(); ++j)
            EXPECT_FALSE(few[i].box.overlaps(few[j].box));
}

// A station cursor finds the nearest station within reach, nothing beyond.
TEST(CaveDrawing, StationAtFindsTheNearest) {
    const cave::Network n = network();
    const CaveDrawing plan(n, positions());
    const MapTransform t{4.0, QPointF(20, 200)};
    const struct {
        Point near;
        double radius;
        std::optional<std::size_t> station;
    } cases[] = {{{0.5, 0.5}, 5.0, 0u}, {{20, 10}, 1.0, 3u}, {{10, 30.5}, 5.0, 5u},
                 {{100, 0}, 10.0, {}},  {{210, 0}, 1.0, 8u}, {{1.5, 0}, 4.0, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(plan.stationAt(t, t.toDevice(c.near), c.radius), c.station)
            << c.near.x << "," << c.near.y;
}

// A survey's profile: distance along its legs on the level from its station 0, the depths of
// the positions, and the title block's figures.
TEST(CaveDrawing, SurveyProfile) {
    const cave::Network n = network();
    const struct {
        const char* survey;
        std::vector<double> distances;
        std::vector<double> depths;
        std::size_t deepest;
    } cases[] = {{"ENT", {0, 10, 20, 30}, {0, 2, 4, 5}, 3},
                 {"GAL", {0, 20, 30}, {4, 6, 6}, 1},
                 {"FAR", {0, 10}, {0, 1}, 1}};
    for (const auto& c : cases) {
        const SectionGeometry g = surveyProfile(n, positions(), c.survey);
        ASSERT_EQ(g.profile.size(), c.distances.size()) << c.survey;
        for (std::size_t i = 0; i < g.profile.size(); ++i) {
            EXPECT_NEAR(g.profile[i].distance, c.distances[i], 1e-9) << c.survey << " " << i;
            EXPECT_EQ(g.profile[i].depth, c.depths[i]) << c.survey << " " << i;
        }
        EXPECT_EQ(g.deepest, c.deepest) << c.survey;
        EXPECT_EQ(g.shots, c.distances.size() - 1) << c.survey;
        EXPECT_NEAR(g.horizontalLength, c.distances.back(), 1e-9) << c.survey;
        EXPECT_EQ(g.maxDepth, c.depths[c.deepest]) << c.survey;
    }
    EXPECT_TRUE(surveyProfile(n, positions(), "NONE").profile.empty());
}

class CavePrint : public test::ProcessTest {
protected:
    std::string pdfText(const std::string& file) {
        const Outcome r = run("pdftotext", {file, "-"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
    // No text of a page over another: names, grid coordinates, marks, title block, legend.
    void expectNoOverlap(const std::string& file) {
        const Outcome r = run("pdftotext", {"-bbox", file, "-"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const auto& [a, b] : test::overlappingWords(test::words(r.out)))
            ADD_FAILURE() << file << " page " << a.page << ": \"" << a.text << "\" and \"" << b.text
                          << "\"";
    }
    int pdfPages(const std::string& file) {
        const Outcome r = run("pdfinfo", {file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::smatch m;
        return std::regex_search(r.out, m, std::regex("Pages:\\s*([0-9]+)")) ? std::stoi(m[1]) : -1;
    }
};

// Fitted: the plan on one page at a standard scale with every survey in its legend, then one
// profile page for each survey; the count is known before anything is written.
TEST_F(CavePrint, PlanAndProfilesWithLegend) {
    const cave::Network n = network();
    const PrintJob job = cavePrintJob(n, positions(), PrintOptions{}, QStringLiteral("Blue Hole"));
    EXPECT_EQ(job.pageCount(), 4u);
    ASSERT_TRUE(writeCavePdf(n, positions(), PrintOptions{}, QStringLiteral("Blue Hole"),
                             path("cave.pdf")));
    EXPECT_EQ(pdfPages("cave.pdf"), 4);
    expectNoOverlap("cave.pdf");
    const std::string t = pdfText("cave.pdf");
    for (const char* expected :
         {"Blue Hole — plan of the cave", "3 surveys · 1 tie · 2 pieces", "Scale 1:2000",
          "magnetic north", "Blue Hole — profile of ENT", "Blue Hole — profile of GAL",
          "Blue Hole — profile of FAR", "Deepest 6.0 m at GAL.1", "ENT.0", "FAR.1", "50 m E"})
        EXPECT_NE(t.find(expected), std::string::npos) << expected << " in\n" << t;
    // The legend on the plan's page names all three beside the title.
    const std::string first = t.substr(0, t.find('\f'));
    for (const char* survey : {"ENT", "GAL", "FAR"})
        EXPECT_NE(first.find(std::string("\n") + survey + "\n"), std::string::npos)
            << survey << " in\n"
            << first;
}

// At 1:100 the two pieces 200 m apart need a row of pages between them with nothing on them:
// those are left out, and the numbering counts only the pages printed. The declination names
// true north. A stopped job writes nothing.
TEST_F(CavePrint, EmptyPagesAreLeftOutAndAStoppedPrintWritesNothing) {
    const cave::Network n = network();
    PrintOptions options;
    options.scale = 100;
    options.declination = 2.0;
    const PrintJob job = cavePrintJob(n, positions(), options, QStringLiteral("Blue Hole"));
    ASSERT_TRUE(writePrintJob(job, path("big.pdf")));
    const std::string t = pdfText("big.pdf");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        t, m, std::regex("plan page 1 of ([0-9]+) \\(row 1 of ([0-9]+), column 1 of ([0-9]+)\\)")))
        << t;
    const int printed = std::stoi(m[1]);
    const int rows = std::stoi(m[2]);
    const int columns = std::stoi(m[3]);
    // 2116 mm east over pages of 190 mm: 12 columns, of which the entrance's 216 mm need two
    // or three and FAR's 116 mm one or two; 316 mm north: two rows.
    EXPECT_EQ(columns, 12);
    EXPECT_EQ(rows, 2);
    EXPECT_LE(printed, 10);
    EXPECT_GE(printed, 4);
    EXPECT_NE(t.find("true north (declination 2.0°)"), std::string::npos);
    EXPECT_EQ(t.find("plan page " + std::to_string(printed + 1) + " of"), std::string::npos);
    EXPECT_EQ(static_cast<int>(job.pageCount()), pdfPages("big.pdf"));
    expectNoOverlap("big.pdf");

    std::vector<std::size_t> seen;
    const bool done =
        writePrintJob(job, path("stopped.pdf"), [&](std::size_t page, std::size_t total) {
            seen.push_back(page);
            EXPECT_EQ(total, job.pageCount());
            return page < 2;
        });
    EXPECT_FALSE(done);
    EXPECT_FALSE(std::filesystem::exists(path("stopped.pdf")));
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2}));
}
