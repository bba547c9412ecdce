#include "plansvg.h"

#include <gtest/gtest.h>

#include <regex>

namespace vexo {
namespace {

Shot leg(double length, std::int64_t headingTenths) {
    Shot s;
    s.typeShot = TypeShot::STD;
    s.length = length;
    s.headingIn = headingTenths;
    s.headingOut = headingTenths;
    return s;
}

Section section(std::vector<Shot> shots, std::string name = "P01") {
    Section s;
    s.name = std::move(name);
    s.shots = std::move(shots);
    return s;
}

std::vector<std::smatch> all(const std::string& text, const std::regex& pattern) {
    return {std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()};
}

// 100 m north then 50 m east at 1:500: 100 mm by 200 mm in whole dots at 1200 per inch (4724.4
// by 9448.8); north up, so the start is at the bottom left and the last station at the top right.
TEST(PlanSvg, IsTheExtentAtScaleNorthUp) {
    const std::string svg = planSvg(section({leg(100, 0), leg(50, 900)}), 500);
    EXPECT_NE(svg.find(R"(width="99.99mm" height="200.00mm" viewBox="0 0 4724.00 9449.00")"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<desc>Plan at 1:500, north up</desc>"), std::string::npos);
    EXPECT_NE(svg.find(R"(<polyline points="0.00,9448.82 0.00,0.00 4724.41,0.00"/>)"),
              std::string::npos)
        << svg;
    // Every station has its number and its dot; the start ring is round station 0.
    EXPECT_EQ(all(svg, std::regex(R"(<circle [^>]*r="31.25"/>)")).size(), 3u);
    EXPECT_EQ(all(svg, std::regex(R"(<text [^>]*>[0-9]+</text>)")).size(), 3u);
    EXPECT_NE(svg.find(R"(<circle cx="0.00" cy="9448.82" r="87.50"/>)"), std::string::npos);
    EXPECT_NE(svg.find(">start</text>"), std::string::npos);
}

TEST(PlanSvg, TitleIsTheShownNameAsPlainText) {
    const struct {
        std::string name, title;
    } cases[] = {
        {std::string("A<&>\0\0", 6), "A&lt;&amp;&gt;"},
        {"Q\x07r", "Q\\x07r"},
        {"\xff"
         "b",
         "\xef\xbf\xbd"
         "b"},
    };
    for (const auto& c : cases) {
        const std::string svg = planSvg(section({leg(1, 0)}, c.name), 200);
        EXPECT_NE(svg.find("<title>" + c.title + "</title>"), std::string::npos) << svg;
    }
}

// Many stations close together: the numbers are thinned, never drawn over one another.
TEST(PlanSvg, NumbersDoNotOverlap) {
    std::vector<Shot> shots(200, leg(0.2, 900));
    const std::string svg = planSvg(section(shots), 500);
    const auto labels = all(svg, std::regex(R"re(<text x="([-0-9.]+)" y="[-0-9.]+">([0-9]+)<)re"));
    ASSERT_GE(labels.size(), 2u);
    EXPECT_LT(labels.size(), 201u);
    for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_LT(std::stod(labels[i - 1][1]), std::stod(labels[i][1]));
    EXPECT_EQ(labels.front()[2], "0");
    EXPECT_EQ(labels.back()[2], "200");
}

} // namespace
} // namespace vexo
