// The plan SVG the core writes against the one QSvgGenerator wrote from the plan's painting
// (kept in data/plan-svg for the sections of samples/demo.dmp at 1:200), both drawn by librsvg.

#include "clock.h"
#include "decoder.h"
#include "dmpfile.h"
#include "plansvg.h"
#include "process.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>

namespace vexo {
namespace {

namespace fs = std::filesystem;

// librsvg does not know `vector-effect`: the traverse QSvgGenerator wrote in metres with a
// stroke that does not scale gets its width in metres here, so that it is drawn as Qt meant.
std::string withScaledStroke(std::string svg) {
    std::smatch m;
    const std::regex group(
        "stroke-width=\"([0-9.]+)\"[^>]*transform=\"matrix\\(([0-9.]+),[^>]*>\\s*"
        "<path vector-effect");
    EXPECT_TRUE(std::regex_search(svg, m, group));
    const double width = std::stod(m[1]) / std::stod(m[2]);
    svg.replace(static_cast<std::size_t>(m.position(1)), static_cast<std::size_t>(m.length(1)),
                std::to_string(width));
    return std::regex_replace(svg, std::regex(" vector-effect=\"non-scaling-stroke\""), "");
}

class PlanSvgImage : public test::ProcessTest {
protected:
    QImage draw(const std::string& svg, const std::string& name) {
        std::ofstream(path(name + ".svg"), std::ios::binary) << svg;
        const test::Outcome r = run("rsvg-convert", {"-w", "1000", "-a", "-b", "white", "-o",
                                                     name + ".png", name + ".svg"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return QImage(QString::fromStdString(path(name + ".png").string()))
            .convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(PlanSvgImage, DrawsAsThePaintedPlanDid) {
    const std::string dump = test::readText(VEXO_SAMPLE_DUMP);
    const auto bytes = readSavedDump({dump.begin(), dump.end()});
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes));
    SectionList list;
    analyzeTransferBuffer(std::get<std::vector<std::uint8_t>>(bytes), list, SystemClock());
    ASSERT_EQ(list.sections.size(), 5u);
    for (std::size_t i = 0; i < list.sections.size(); ++i) {
        const std::string name = "plan-00" + std::to_string(i + 1);
        const QImage reference = draw(
            withScaledStroke(test::readText(VEXO_UI_TEST_DATA_DIR "/plan-svg/" + name + ".svg")),
            name + "-qt");
        const QImage image = draw(planSvg(list.sections[i], 200), name);
        ASSERT_EQ(image.size(), reference.size()) << name;
        // librsvg strokes a path under a transform with edges a shade apart from the same
        // polyline in page units: compared over 3 x 3 pixels, the drawings agree closely.
        const auto average = [](const QImage& im, int x, int y, int channel) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb p = im.pixel(x + dx, y + dy);
                    sum += channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
                }
            return sum / 9;
        };
        int largest = 0;
        for (int y = 1; y + 1 < image.height(); ++y)
            for (int x = 1; x + 1 < image.width(); ++x)
                for (int channel = 0; channel < 3; ++channel)
                    largest = std::max(largest, std::abs(average(reference, x, y, channel) -
                                                         average(image, x, y, channel)));
        EXPECT_LE(largest, 8) << name;
    }
}

} // namespace
} // namespace vexo
