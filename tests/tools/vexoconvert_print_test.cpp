// vexo-convert's printed outputs read by poppler's own tools (pdfinfo, pdftotext) and the plan
// SVG's size against the section's extent at scale.

#include "clock.h"
#include "decoder.h"
#include "dmpfile.h"
#include "dumpbuilder.h"
#include "process.h"
#include "sectiongeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

using namespace vexo;
using vexo::test::Outcome;
using vexo::test::readText;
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
              "Direction SURVEY_IN", "2 shots + closing record", "Direction SURVEY_OUT",
              "Length 150.00 m", "Deepest 13.0 m at station 2", "Scale 1:1000", "grid 10 m", "N"})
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
    EXPECT_EQ(pages, rows * columns);
    // 1000 mm north over pages of 251 mm, 500 mm east over 190 mm, with overlap.
    EXPECT_GE(rows, 5);
    EXPECT_GE(columns, 3);
    EXPECT_LE(rows, 6);
    EXPECT_LE(columns, 4);
    // Every plan page, the first section's profile, the second's plan and profile.
    EXPECT_EQ(info("big.pdf", "Pages"), std::to_string(pages + 3));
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
        // The second scale replaces the first one's plans.
        const Outcome r =
            convert({"--force", "--plan-svg", "plans", "--scale", std::to_string(scale)});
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
