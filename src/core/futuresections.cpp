#include "futuresections.h"

#include "decoder.h"

namespace vexo {
namespace {

// A year byte holds at most 255: this clock lets the decoder take every date.
class LastYearClock final : public Clock {
public:
    LocalDateTime now() const override { return LocalDateTime::fromComponents(2255, 12, 31); }
};

} // namespace

std::size_t countSectionsAfterYear(std::span<const std::uint8_t> bytes, const Clock& clock) {
    const int year = clock.now().year;
    SectionList all;
    analyzeTransferBuffer(bytes, all, LastYearClock());
    std::size_t later = 0;
    for (const Section& section : all.sections)
        later += section.dateSurvey.year > year ? 1 : 0;
    return later;
}

std::string sectionsAfterYearNotice(std::size_t count, int year, const CountText& countText) {
    if (count == 0)
        return {};
    return countText(count) + (count == 1 ? " section" : " sections") + " dated after " +
           std::to_string(year) + (count == 1 ? " was" : " were") +
           " left out: check the computer's clock; the bytes are kept";
}

} // namespace vexo
