// vexo-convert's printed outputs read by poppler's own tools (pdfinfo, pdftotext) and the plan
// SVG's size against the section's extent at scale.

#include "clock.h"
#include "decoder.h"
#include "dmpfile.h"
#include "dumpbuilder.h"
#include "pdfwords.h"
#include "process.h"
#include "sectiongeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <tuple>

using namespace vexo;
using vexo::test::Outcome;
using vexo::test::overlappingWords;
using vexo::test::readText;
using vexo::test::Word;
using vexo::test::words;
using vexo::testing::DumpBuilder;
namespace fs = std::filesystem;

namespace {

// "P01": 100 m north then 50 m east, 12 m deeper; "Q\x07" one 7.32 m shot west.
std::vector<std::uint8_t> survey() {
    return DumpBuilder()
        .header(2, 23, 7, 14, 9, 5, "P01", 0)
        .record(
            {.kind = 2, .headingOut = 0, .lengthCm = 10000, .depthInCm = 100, .depthOutCm = 100})
        .record(
            {.kind = 2, .headingOut = 900, .lengthCm = 5000, .depthInCm = 100, .depthOutCm = 1300})
        .eoc()
        .header(3, 24, 1, 9, 16, 0, {"Q\x07r", 3}, 1)
        .record({.kind = 0, .headingOut = 2700, .lengthCm = 732, .temperature = 118, .hr = 16})
        .eoc()
        .data();
}

class VexoConvertPrint : public vexo::test::ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        std::ofstream(path("in.dmp"), std::ios::binary) << toDmpText(survey());
    }

    Outcome convert(std::vector<std::string> args) {
        args.push_back(path("in.dmp").string());
        return run(VEXO_CONVERT, args);
    }

    // pdfinfo's "Name: value" lines.
    std::string info(const std::string& pdf, const std::string& field) {
        const Outcome r = run("pdfinfo", {pdf});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::smatch m;
        const std::regex line("(^|\\n)" + field + ":\\s*([^\\n]*)");
        return std::regex_search(r.out, m, line) ? m[2].str() : std::string();
    }

    std::string text(const std::string& pdf) {
        const Outcome r = run("pdftotext", {pdf, "-"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
};

} // namespace

// One page of plan and one of profile per section at a scale where both plans fit; the title
// block names the section, its facts and the scale as 1:N; the paper is what was asked.
TEST_F(VexoConvertPrint, PdfHasTitleBlockScaleAndPaper) {
    const struct {
        const char* paper;
        const char* size;
    } papers[] = {{"a4", "595 x 842 pts (A4)"}, {"letter", "612 x 792 pts (letter)"}};
    for (const auto& p : papers) {
        const Outcome r = convert({"--pdf", "out.pdf", "--scale", "1000", "--paper", p.paper});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(info("out.pdf", "Pages"), "4");
        EXPECT_EQ(info("out.pdf", "Page size"), p.size);
        const std::string t = text("out.pdf");
        for (const char* expected :
             {"P01 — plan", "P01 — profile", "Q\\x07r — plan", "Date 2023-07-14 09:05",
              "Direction in", "2 shots + closing record", "Direction out", "Length 150.00 m",
              "Deepest 13.0 m at station 2", "Scale 1:1000", "grid 10 m", "N"})
            EXPECT_NE(t.find(expected), std::string::npos) << expected << " in\n" << t;
    }
}

// Without --scale each plan fits its page at a round scale; at 1:100 the 100 m by 50 m plan
// runs over a grid of pages, each saying where it stands and naming its neighbours.
TEST_F(VexoConvertPrint, LargePlanContinuesOnFurtherPages) {
    Outcome r = convert({"--pdf", "fit.pdf"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(info("fit.pdf", "Pages"), "4");
    EXPECT_TRUE(std::regex_search(text("fit.pdf"), std::regex("Scale 1:[0-9]+0 ")));

    r = convert({"--pdf", "big.pdf", "--scale", "100", "--paper", "a4"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string t = text("big.pdf");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(t, m,
                                  std::regex("plan page 1 of ([0-9]+) \\(row 1 of ([0-9]+), "
                                             "column 1 of ([0-9]+)\\)")))
        << t;
    const int pages = std::stoi(m[1]), rows = std::stoi(m[2]), columns = std::stoi(m[3]);
    // The traverse runs up the first column and along the top row: no other page shows any
    // of it, and none is printed.
    EXPECT_EQ(pages, rows + columns - 1);
    // 1000 mm north over pages of 251 mm, 500 mm east over 190 mm, with overlap.
    EXPECT_GE(rows, 5);
    EXPECT_GE(columns, 3);
    EXPECT_LE(rows, 6);
    EXPECT_LE(columns, 4);
    // Every plan page, the first section's profile at the same scale over its own pages, the
    // second's plan and profile.
    ASSERT_TRUE(std::regex_search(t, m, std::regex("profile page 1 of ([0-9]+) ")));
    EXPECT_EQ(info("big.pdf", "Pages"), std::to_string(pages + std::stoi(m[1]) + 2));
    EXPECT_NE(t.find("plan page " + std::to_string(pages) + " of " + std::to_string(pages)),
              std::string::npos);
    EXPECT_NE(t.find("page 2"), std::string::npos); // the first page's neighbour
}

// Each SVG is as large as its section's extent at the scale, in millimetres.
TEST_F(VexoConvertPrint, PlanSvgIsTheExtentAtScaleInMillimetres) {
    SectionList list;
    analyzeTransferBuffer(survey(), list, SystemClock());
    ASSERT_EQ(list.sections.size(), 2u);
    for (const int scale : {200, 500}) {
        const Outcome r = convert({"--plan-svg", "plans", "--scale", std::to_string(scale)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (std::size_t i = 0; i < 2; ++i) {
            const SectionGeometry g = sectionGeometry(list.sections[i]);
            const std::string svg =
                readText(path("plans") / ("plan-00" + std::to_string(i + 1) + ".svg"));
            std::smatch m;
            ASSERT_TRUE(std::regex_search(
                svg, m, std::regex("width=\"([0-9.]+)mm\" height=\"([0-9.]+)mm\"")));
            EXPECT_NEAR(std::stod(m[1]), (g.max.x - g.min.x) * 1000.0 / scale, 1.0) << i;
            EXPECT_NEAR(std::stod(m[2]), std::max((g.max.y - g.min.y) * 1000.0 / scale, 0.0), 1.0)
                << i;
        }
    }
    const std::string first = readText(path("plans") / "plan-001.svg");
    EXPECT_NE(first.find("<title>P01</title>"), std::string::npos);
}

// A bad scale or paper is refused before anything is written.
TEST_F(VexoConvertPrint, BadScaleOrPaperWritesNothing) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--pdf", "out.pdf", "--scale", "0"}, "--scale: '0' is not a scale"},
        {{"--pdf", "out.pdf", "--scale", "-500"}, "--scale: '-500' is not a scale"},
        {{"--plan-svg", "plans", "--scale", "big"}, "--scale: 'big' is not a scale"},
        {{"--pdf", "out.pdf", "--scale", "2.5"}, "--scale: '2.5' is not a scale"},
        {{"--pdf", "out.pdf", "--paper", "a3"}, "--paper: 'a3' is no paper known here"},
        {{"--scale", "500"}, "--scale and --paper go with --pdf or --plan-svg"},
        {{"--pdf"}, "needs a value"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        const Outcome r = c.args.size() == 1 ? run(VEXO_CONVERT, args) : convert(args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(path("out.pdf")));
        EXPECT_FALSE(fs::exists(path("plans")));
    }
}

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// The pages whose title block says `title` ("P01 — profile").
std::set<int> pagesTitled(const std::vector<Word>& all, const std::string& first,
                          const std::string& what) {
    std::set<int> pages;
    for (std::size_t i = 0; i + 2 < all.size(); ++i)
        if (all[i].text == first && all[i + 1].text == "—" && all[i + 2].text == what)
            pages.insert(all[i].page);
    return pages;
}

// The distance axis's labels ("50", "m" side by side, below the plot): metres and the
// centre of the label, in points.
std::vector<std::pair<double, double>> distanceLabels(const std::vector<Word>& all, int page) {
    std::vector<std::pair<double, double>> out;
    double titleBlock = 1e9; // where the line "Date …" is
    for (const Word& w : all)
        if (w.page == page && w.text == "Date")
            titleBlock = std::min(titleBlock, w.yMin);
    // The distance labels: the row of most "N m" pairs (the depth labels stand one a row,
    // the scale bar's alone) above the title.
    std::map<long, int> rows;
    std::vector<std::tuple<double, double, double>> pairs;
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        const Word& a = all[i];
        const Word& b = all[i + 1];
        if (a.page != page || b.page != page || b.text != "m" || std::abs(a.yMin - b.yMin) > 0.5 ||
            a.yMin > titleBlock - 14 * kPointsPerMm)
            continue;
        try {
            std::size_t used = 0;
            const double metres = std::stod(a.text, &used);
            if (used != a.text.size())
                continue;
            pairs.emplace_back(a.yMin, metres, (a.xMin + b.xMax) / 2.0);
            ++rows[std::lround(a.yMin)];
        } catch (const std::exception&) {
        }
    }
    const auto most = std::max_element(
        rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [y, metres, x] : pairs)
        if (most != rows.end() && std::lround(y) == most->first)
            out.emplace_back(metres, x);
    return out;
}

} // namespace

// The profile is drawn at the scale asked for (1:500 printed it at 1:21000 or 1:560): its
// distance labels stand as far apart on paper as their metres at that scale, also when it
// runs over two pages. The plan's grid coordinates are as far apart as their metres too.
TEST_F(VexoConvertPrint, ProfileAndPlanAreDrawnAtTheChosenScale) {
    for (const int scale : {200, 500, 1000}) {
        const Outcome r = convert({"--pdf", "s.pdf", "--scale", std::to_string(scale)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Outcome box = run("pdftotext", {"-bbox", path("s.pdf").string(), "-"});
        ASSERT_EQ(box.exitCode, 0) << box.err;
        const std::vector<Word> all = words(box.out);
        const std::set<int> profilePages = pagesTitled(all, "P01", "profile");
        ASSERT_FALSE(profilePages.empty()) << scale;
        int measured = 0;
        for (const int page : profilePages) {
            const auto labels = distanceLabels(all, page);
            for (std::size_t i = 1; i < labels.size(); ++i) {
                const double metres = labels[i].first - labels[0].first;
                EXPECT_NEAR(labels[i].second - labels[0].second,
                            metres * 1000.0 / scale * kPointsPerMm, 1.0)
                    << "1:" << scale << " page " << page << ", " << labels[i].first << " m";
                ++measured;
            }
        }
        EXPECT_GT(measured, 0) << scale;
        // 148.5 m horizontal: beyond a page's 190 mm from 1:500 down.
        EXPECT_EQ(profilePages.size() > 1, scale <= 500) << scale;

        // The plan's coordinates along its top edge: "10 m E", "20 m E", …
        const std::set<int> planPages = pagesTitled(all, "P01", "plan");
        std::vector<std::pair<double, double>> east;
        for (std::size_t i = 0; i + 2 < all.size(); ++i)
            if (all[i].page == *planPages.begin() && all[i + 1].text == "m" &&
                all[i + 2].text == "E")
                east.emplace_back(std::stod(all[i].text), all[i].xMin);
        ASSERT_GE(east.size(), 2u) << scale;
        for (std::size_t i = 1; i < east.size(); ++i)
            EXPECT_NEAR(east[i].second - east[0].second,
                        (east[i].first - east[0].first) * 1000.0 / scale * kPointsPerMm, 0.5)
                << scale;
    }
}

// Fitted drawings are at standard scales; the north arrow says which north; the legend names
// the section beside its title; the title block says "in" and "out".
TEST_F(VexoConvertPrint, FitNorthAndLegend) {
    const std::set<std::string> standard{"100",  "200",  "250",  "500",  "1000",
                                         "2000", "2500", "5000", "10000"};
    const struct {
        std::vector<std::string> args;
        const char* north;
    } cases[] = {{{}, "magnetic north"},
                 {{"--declination", "2.5"}, "true north (declination 2.5°)"},
                 {{"--declination", "-11"}, "true north (declination -11.0°)"}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--pdf", "f.pdf"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = convert(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string t = text("f.pdf");
        std::smatch m;
        int scales = 0;
        const std::regex scaleText("Scale 1:([0-9]+)");
        for (auto it = std::sregex_iterator(t.begin(), t.end(), scaleText);
             it != std::sregex_iterator(); ++it, ++scales)
            EXPECT_TRUE(standard.count((*it)[1].str())) << (*it)[0].str();
        EXPECT_EQ(scales, 4);
        EXPECT_NE(t.find(c.north), std::string::npos) << c.north << " in\n" << t;
        EXPECT_EQ(t.find("SURVEY_"), std::string::npos);
        const Outcome box = run("pdftotext", {"-bbox", path("f.pdf").string(), "-"});
        std::map<int, int> named; // P01 on each page: the title and the legend
        for (const Word& w : words(box.out))
            named[w.page] += w.text == "P01" ? 1 : 0;
        EXPECT_EQ(named[1], 2);
        EXPECT_EQ(named[2], 2);
    }
}

// A print of more than 50 pages says how many on standard error before it is written; a
// short one says nothing.
TEST_F(VexoConvertPrint, LongPrintSaysItsPageCount) {
    std::ofstream(path("long.dmp"), std::ios::binary)
        << toDmpText(DumpBuilder()
                         .header(2, 23, 7, 14, 9, 5, "LNG", 0)
                         .record({.kind = 2, .headingOut = 900, .lengthCm = 30000})
                         .record({.kind = 2, .headingOut = 900, .lengthCm = 30000})
                         .record({.kind = 2, .headingOut = 900, .lengthCm = 30000})
                         .eoc()
                         .data());
    const Outcome r =
        run(VEXO_CONVERT, {"--pdf", "long.pdf", "--scale", "100", path("long.dmp").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string pages = info("long.pdf", "Pages");
    EXPECT_GT(std::stoi(pages), 50);
    EXPECT_NE(r.err.find("long.pdf: " + pages + " pages"), std::string::npos) << r.err;
}

// The plan goes on after a leg shorter than its depth change, as the exports place every
// station: such a leg is vertical (it stopped the plan before).
TEST_F(VexoConvertPrint, PlanSvgGoesOnAfterAVerticalLeg) {
    std::ofstream(path("vertical.dmp"), std::ios::binary) << toDmpText(
        DumpBuilder()
            .header(2, 23, 7, 14, 9, 5, "VRT", 0)
            .record({.kind = 2, .headingOut = 0, .lengthCm = 1000})
            .record(
                {.kind = 2, .headingOut = 900, .lengthCm = 100, .depthInCm = 0, .depthOutCm = 500})
            .record({.kind = 2,
                     .headingOut = 900,
                     .lengthCm = 4000,
                     .depthInCm = 500,
                     .depthOutCm = 500})
            .eoc()
            .data());
    const Outcome r =
        run(VEXO_CONVERT, {"--plan-svg", "plans", "--scale", "500", path("vertical.dmp").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string svg = readText(path("plans") / "plan-001.svg");
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(svg, m, std::regex("width=\"([0-9.]+)mm\" height=\"([0-9.]+)mm\"")));
    // 40 m east of the shaft, 10 m north: 80 by 20 mm at 1:500.
    EXPECT_NEAR(std::stod(m[1]), 80.0, 1.0);
    EXPECT_NEAR(std::stod(m[2]), 20.0, 1.0);
}

// No two texts of a printed page overlap: station numbers, grid coordinates, page marks, the
// north arrow's words, the scale bar and the title block each stand clear of the others, on the
// test survey tiled at 1:100 and 1:200 and on the simulator's sample dump.
TEST_F(VexoConvertPrint, NoTwoTextsOverlap) {
    fs::copy_file(VEXO_SAMPLE_DUMP, path("demo.dmp"));
    const struct {
        const char* input;
        const char* scale;
    } cases[] = {{"in.dmp", "100"}, {"in.dmp", "200"}, {"demo.dmp", "250"}, {"demo.dmp", "0"}};
    for (const auto& c : cases) {
        std::vector<std::string> args{"--pdf", "o.pdf", "--force"};
        if (std::string(c.scale) != "0")
            args.insert(args.end(), {"--scale", c.scale});
        args.push_back(path(c.input).string());
        const Outcome r = run(VEXO_CONVERT, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Outcome box = run("pdftotext", {"-bbox", path("o.pdf").string(), "-"});
        const std::vector<Word> all = words(box.out);
        ASSERT_GT(all.size(), 20u);
        for (const auto& [a, b] : overlappingWords(all))
            ADD_FAILURE() << c.input << " 1:" << c.scale << " page " << a.page << ": \"" << a.text
                          << "\" and \"" << b.text << "\"";
    }
}
