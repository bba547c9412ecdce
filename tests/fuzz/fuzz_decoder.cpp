// Decodes arbitrary bytes and checks what the section list promises, then draws and serialises
// every section the way the card and vexo-convert do. Whatever the names hold, the survey
// exports keep to one statement per line and unique, valid survey names.

#include "centreline.h"
#include "compassexport.h"
#include "csvexport.h"
#include "decoder.h"
#include "mapsurvey.h"
#include "sectionjson.h"
#include "sectionsvg.h"
#include "surveyexport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace {

class FixedClock final : public vexo::Clock {
public:
    vexo::LocalDateTime now() const override {
        return vexo::LocalDateTime::fromComponents(2030, 6, 1);
    }
};

void check(bool ok) {
    if (!ok)
        std::abort();
}

void checkSurveyExports(const vexo::SectionList& list) {
    const auto centrelines = vexo::buildCentrelines(list);
    check(centrelines.size() == list.sections.size());
    std::set<std::string> names;
    for (const vexo::Centreline& c : centrelines) {
        std::string lower;
        for (const char ch : c.surveyName) {
            const bool valid = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                               (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
            check(valid);
            lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        }
        check(!lower.empty() && lower.front() != '-' && names.insert(lower).second);
    }
    // Every line of the Survex file is empty, a comment, a command or a leg.
    std::istringstream svx(vexo::toSvx(centrelines));
    for (std::string line; std::getline(svx, line);)
        check(line.empty() || line[0] == ';' || line[0] == '*' ||
              (line[0] >= '0' && line[0] <= '9'));
    check(!vexo::toTherion(centrelines).empty());
    check(!vexo::toCsv(list).empty());
    // Every Compass line ends in CRLF and each survey in a form feed.
    const std::string dat = vexo::toCompassDat(centrelines);
    std::size_t surveys = 0;
    for (std::size_t start = 0, end; start < dat.size(); start = end + 2) {
        end = dat.find("\r\n", start);
        check(end != std::string::npos);
        const std::string_view line(dat.data() + start, end - start);
        check(line.find('\n') == std::string_view::npos);
        surveys += line == "\f";
    }
    check(surveys == centrelines.size());
    // Compass names fit its 12 characters, the last station's too.
    const auto compass = vexo::compassNames(centrelines);
    for (std::size_t i = 0; i < compass.size(); ++i)
        check(compass[i].survey.size() <= vexo::kCompassNameLength &&
              vexo::compassStation(compass[i], centrelines[i].legs.size()).size() <=
                  vexo::kCompassNameLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexo::SectionList list;
    std::size_t done = 0;
    const auto stop =
        vexo::analyzeTransferBuffer({data, size}, list, FixedClock(), [&] { ++done; });
    check(done >= list.sections.size());
    if (stop)
        check(stop->offset <= size && !stop->message.empty());
    // The walk that builds nothing stops where the decoder stops, and what lies before its
    // resume point decodes whole to the same sections.
    const vexo::DumpScan scan = vexo::scanDump({data, size}, FixedClock());
    check(scan.stop.has_value() == stop.has_value() && scan.resumeAt <= size);
    if (stop)
        check(scan.stop->offset == stop->offset && scan.stop->message == stop->message);
    vexo::SectionList before;
    check(!vexo::analyzeTransferBuffer({data, scan.resumeAt}, before, FixedClock()) &&
          before.sections.size() == list.sections.size());
    for (const vexo::Section& s : list.sections) {
        check(s.shots.size() >= 2 && s.name.size() == 3);
        for (std::size_t i = 0; i + 1 < s.shots.size(); ++i)
            check(s.shots[i].typeShot != vexo::TypeShot::EOC);
        vexo::MapSurvey plan;
        plan.buildMap(s);
        check(plan.points.size() == s.shots.size() + 1);
        check(!vexo::buildSVG(plan.buildDisplayMap()).empty());
    }
    check(!vexo::sectionsToJson(list, stop).empty());
    checkSurveyExports(list);
    return 0;
}
