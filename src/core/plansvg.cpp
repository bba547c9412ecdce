#include "plansvg.h"

#include "filewriter.h"
#include "printlayout.h"
#include "sectiongeometry.h"
#include "stationlabels.h"
#include "text.h"
#include "xlsxencoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace vexo {
namespace {

// Drawing units: dots at 1200 per inch, as the printed plan uses; `kUnit` is one screen pixel.
constexpr double kDotsPerMm = 1200.0 / 25.4;
constexpr double kUnit = 1200.0 / 96.0;
constexpr double kSpareMm = 50.0; // numbers may stand this far outside the stations' extent
constexpr double kStartRing = 7.0 * kUnit;
constexpr double kDot = 2.5 * kUnit;
constexpr double kLabelGap = 4.0 * kUnit;

// DejaVu Sans at 7 pt in dots, as Qt measures it: the advance of a digit and of "start", and
// the ascent and descent.
constexpr double kFontSize = 7.0 / 72.0 * 1200.0;
constexpr double kDigitAdvance = 74.4375;
constexpr double kStartAdvance = 272.453;
constexpr double kAscent = 108.609;
constexpr double kDescent = 27.5938;
constexpr double kLineHeight = kAscent + kDescent;
constexpr std::string_view kFont = "DejaVu Sans, Verdana, sans-serif";

bool placed(const Point& p) {
    return !std::isnan(p.x) && !std::isnan(p.y);
}

// Two decimals are a hundredth of a dot: far finer than any printer.
void appendNumber(std::string& out, double value) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2).ptr;
    out.append(buf, end);
}

// The name as the window shows it: without the NUL padding at its end, any other control
// character as a visible escape such as "\x07".
std::string shownName(std::string_view name) {
    while (!name.empty() && name.back() == '\0')
        name.remove_suffix(1);
    const std::string text = decodeUtf8Lenient(
        std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const auto c = nextCodePoint(text, i);
        if (c && (*c < 0x20 || (*c >= 0x7F && *c <= 0x9F))) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(*c));
            shown += escape;
        } else {
            shown.append(text, start, i - start);
        }
    }
    return shown;
}

void appendText(std::string& out, double x, double y, std::string_view text) {
    out += "<text x=\"";
    appendNumber(out, x);
    out += "\" y=\"";
    appendNumber(out, y);
    out += "\">";
    out += text;
    out += "</text>\n";
}

void appendCircle(std::string& out, double x, double y, double r) {
    out += "<circle cx=\"";
    appendNumber(out, x);
    out += "\" cy=\"";
    appendNumber(out, y);
    out += "\" r=\"";
    appendNumber(out, r);
    out += "\"/>\n";
}

} // namespace

std::string planSvg(const Section& section, int scale) {
    const SectionGeometry g = sectionGeometry(section);
    const double perMetre = 1000.0 / scale * kDotsPerMm;
    const double width = std::max(1.0, std::round((g.max.x - g.min.x) * perMetre));
    const double height = std::max(1.0, std::round((g.max.y - g.min.y) * perMetre));
    const auto toDevice = [&](const Point& p) {
        return Point{(p.x - g.min.x) * perMetre, (g.max.y - p.y) * perMetre};
    };
    std::vector<Point> at;
    at.reserve(g.stations.size());
    for (const Point& p : g.stations)
        at.push_back(placed(p) ? toDevice(p) : Point{NAN, NAN});

    // The start ring, and its word below left of it, where a station number seldom goes first.
    std::vector<Box> reserved;
    if (!at.empty() && placed(at.front())) {
        const Point s = at.front();
        reserved = {
            Box{s.x - kStartRing, s.y - kStartRing, 2 * kStartRing, 2 * kStartRing},
            Box{s.x - kStartRing - kStartAdvance, s.y + kStartRing, kStartAdvance, kLineHeight}};
    }
    std::vector<double> widths;
    widths.reserve(at.size());
    for (std::size_t i = 0; i < at.size(); ++i)
        widths.push_back(kDigitAdvance * static_cast<double>(std::to_string(i).size()));
    const double spare = kSpareMm * kDotsPerMm;
    const std::vector<StationLabel> labels =
        placeStationLabels(at, widths, kLineHeight, kLabelGap, reserved,
                           Box{-spare, -spare, width + 2 * spare, height + 2 * spare});

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    appendNumber(svg, width / kDotsPerMm);
    svg += "mm\" height=\"";
    appendNumber(svg, height / kDotsPerMm);
    svg += "mm\" viewBox=\"0 0 ";
    appendNumber(svg, width);
    svg += ' ';
    appendNumber(svg, height);
    svg += "\">\n<title>";
    appendXmlAttribute(svg, shownName(section.name));
    svg += "</title>\n<desc>Plan at " + scaleText(scale) + ", north up</desc>\n";

    // The traverse, broken where the plan cannot place a station.
    svg += "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"";
    appendNumber(svg, kUnit);
    svg += "\" stroke-linecap=\"square\" stroke-linejoin=\"bevel\">\n";
    for (std::size_t i = 0; i < at.size();) {
        std::size_t end = i;
        while (end < at.size() && placed(at[end]))
            ++end;
        if (end - i >= 2) {
            svg += "<polyline points=\"";
            for (std::size_t k = i; k < end; ++k) {
                if (k > i)
                    svg += ' ';
                appendNumber(svg, at[k].x);
                svg += ',';
                appendNumber(svg, at[k].y);
            }
            svg += "\"/>\n";
        }
        i = std::max(end, i + 1);
    }
    svg += "</g>\n<g fill=\"#000000\" stroke=\"none\">\n";
    for (const StationLabel& label : labels)
        appendCircle(svg, at[label.station].x, at[label.station].y, kDot);
    svg += "</g>\n<g fill=\"#555555\" stroke=\"none\" font-family=\"";
    svg += kFont;
    svg += "\" font-size=\"";
    appendNumber(svg, kFontSize);
    svg += "\">\n";
    for (const StationLabel& label : labels)
        appendText(svg, label.box.left, label.box.top + kAscent, std::to_string(label.station));
    svg += "</g>\n";
    if (!reserved.empty()) {
        svg += "<g fill=\"none\" stroke=\"#1b5e20\" stroke-width=\"";
        appendNumber(svg, 2 * kUnit);
        svg += "\">\n";
        appendCircle(svg, at.front().x, at.front().y, kStartRing);
        svg += "</g>\n<g fill=\"#1b5e20\" stroke=\"none\" font-family=\"";
        svg += kFont;
        svg += "\" font-size=\"";
        appendNumber(svg, kFontSize);
        svg += "\">\n";
        appendText(svg, reserved[1].left, reserved[1].top + kAscent, "start");
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

void writePlanSvg(const Section& section, int scale, const std::filesystem::path& path) {
    writeFileReplacing(path, planSvg(section, scale));
}

} // namespace vexo
