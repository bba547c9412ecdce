#include "decoder.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace vexo {
namespace {

constexpr std::size_t kHeaderAfterYear = 8; // month, day, hour, minute, three name bytes, direction
constexpr std::size_t kRecordSizeV2 = 16;
constexpr std::size_t kRecordSizeV3 = 21;

std::int64_t int16At(const std::uint8_t* b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((b[0] << 8) | b[1]));
}

std::string hexByte(std::uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

DecodeStop ranOut(std::size_t n, std::size_t sectionStart) {
    return {n, "The dump ends inside the section that starts at byte " +
                   std::to_string(sectionStart) + " (" + std::to_string(n) + " bytes in all)"};
}

// Shot records from `p` up to and including the one that closes the section, so the shot list
// is allocated once at its final size. Touches one byte per record.
std::size_t countRecords(std::span<const std::uint8_t> bytes, std::size_t p, std::size_t size) {
    std::size_t count = 0;
    while (p < bytes.size()) {
        const std::uint8_t kind = bytes[p];
        if (kind > code(TypeShot::EOC))
            break;
        ++count;
        if (kind == code(TypeShot::EOC))
            break;
        p += size;
    }
    return count;
}

// Fills the shot in place: the result is several times the dump's size, so copying each shot
// through a temporary costs measurably.
void decodeRecord(const std::uint8_t* r, bool version3, Shot& s) {
    s.typeShot = static_cast<TypeShot>(r[0]);
    s.headingIn = int16At(r + 1);
    s.headingOut = int16At(r + 3);
    s.length = static_cast<double>(int16At(r + 5)) / 100.0;
    s.depthIn = static_cast<double>(int16At(r + 7)) / 100.0;
    s.depthOut = static_cast<double>(int16At(r + 9)) / 100.0;
    s.pitchIn = int16At(r + 11);
    s.pitchOut = int16At(r + 13);
    if (version3) {
        s.temperature = int16At(r + 15);
        s.hr = r[17];
        s.min = r[18];
        s.sec = r[19];
        s.marker = r[20];
    } else {
        s.marker = r[15];
    }
}

// The shot records from `p` up to the one that closes the section, appended to `shots` when
// kBuild; `p` ends past them. False when the data runs out first.
template <bool kBuild>
bool readRecords(std::span<const std::uint8_t> bytes, std::size_t& p, bool version3,
                 std::vector<Shot>* shots) {
    const std::size_t n = bytes.size();
    const std::size_t recordSize = version3 ? kRecordSizeV3 : kRecordSizeV2;
    for (;;) {
        if (p == n)
            return false;
        const std::uint8_t kind = bytes[p];
        if (kind > code(TypeShot::EOC)) {
            ++p;
            return true;
        }
        if (n - p < recordSize)
            return false;
        if constexpr (kBuild)
            decodeRecord(bytes.data() + p, version3, shots->emplace_back());
        p += recordSize;
        if (kind == code(TypeShot::EOC))
            return true;
    }
}

// The decoder's walk through the dump. Building the records is what costs; without them
// (kBuild false) it touches the headers and one byte per record, to tell where a dump that is
// still arriving can be decoded to.
template <bool kBuild>
DumpScan walkDump(std::span<const std::uint8_t> bytes, SectionList* list, const Clock& clock,
                  const std::function<void()>* sectionDone) {
    const std::size_t n = bytes.size();
    const std::uint8_t* b = bytes.data();
    // A default Section reads the clock for its date; every decoded section overwrites the
    // date, so one blank is made and copied instead of asking the clock once per section.
    std::optional<Section> blank;
    if constexpr (kBuild)
        blank.emplace();
    std::size_t p = 0;

    while (p + 2 < n) {
        const std::size_t start = p;
        const auto stop = [&](DecodeStop why) { return DumpScan{std::move(why), start}; };

        while (p < n && b[p] != 2 && b[p] != 3)
            ++p;
        if (p == n)
            return stop(ranOut(n, start));
        const bool version3 = b[p++] == 3;
        const std::size_t recordSize = version3 ? kRecordSizeV3 : kRecordSizeV2;

        std::uint8_t year = 0;
        for (;;) {
            if (p == n)
                return stop(ranOut(n, start));
            year = b[p++];
            if (year >= 16 && year <= clock.now().year - 2000)
                break;
        }

        // Name bytes in reading order: a bad one is reported even when the data ends after it.
        for (std::size_t i = p + 4; i < n && i < p + 7; ++i) {
            if (b[i] > 0x7F)
                return stop({i, "Name byte " + hexByte(b[i]) + " at byte " + std::to_string(i) +
                                    " is not a character"});
        }
        if (n - p < kHeaderAfterYear)
            return stop(ranOut(n, start));
        const std::uint8_t* h = b + p;
        const auto direction = surveyDirectionFromCode(h[7]);
        if (!direction)
            return {std::nullopt, start};

        p += kHeaderAfterYear;
        if constexpr (kBuild) {
            Section section = *blank;
            section.dateSurvey = LocalDateTime::fromComponents(2000 + year, h[0], h[1], h[2], h[3]);
            section.name.assign(reinterpret_cast<const char*>(h + 4), 3);
            section.direction = *direction;
            section.shots.reserve(countRecords(bytes, p, recordSize));
            if (!readRecords<true>(bytes, p, version3, &section.shots))
                return stop(ranOut(n, start));
            if (section.shots.size() > 1)
                list->sections.push_back(std::move(section));
            if (*sectionDone)
                (*sectionDone)();
        } else if (!readRecords<false>(bytes, p, version3, nullptr)) {
            return stop(ranOut(n, start));
        }
    }
    return {std::nullopt, p};
}

} // namespace

std::optional<DecodeStop> analyzeTransferBuffer(std::span<const std::uint8_t> bytes,
                                                SectionList& list, const Clock& clock,
                                                const std::function<void()>& sectionDone) {
    return walkDump<true>(bytes, &list, clock, &sectionDone).stop;
}

DumpScan scanDump(std::span<const std::uint8_t> bytes, const Clock& clock) {
    return walkDump<false>(bytes, nullptr, clock, nullptr);
}

} // namespace vexo
