// Decodes arbitrary bytes and checks what the section list promises, then draws and serialises
// every section the way the card and vexo-convert do.

#include "decoder.h"
#include "mapsurvey.h"
#include "sectionjson.h"
#include "sectionsvg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexo::SectionList list;
    std::size_t done = 0;
    const auto stop =
        vexo::analyzeTransferBuffer({data, size}, list, FixedClock(), [&] { ++done; });
    check(done >= list.sections.size());
    if (stop)
        check(stop->offset <= size && !stop->message.empty());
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
    return 0;
}
