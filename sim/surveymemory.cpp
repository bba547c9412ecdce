/*
 * Builds a random but plausible survey memory and serialises it to the byte stream of a dump.
 * generateSurveyMemory fills sections with shots whose depth, heading and clock each carry on from
 * the shot before, and encodeDump then writes those sections in order, without changing them. Both
 * sides depend on the section version, which decides whether a shot carries temperature and time.
 * Lengths and depths are metres in the records and whole centimetres in the bytes, so the two
 * conversion helpers must stay inverse to each other.
 */
#include "surveymemory.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace vexo {
namespace {

// Writes the high byte first, in two's complement: -5 becomes FF FB. The value must fit 16 signed
// bits, as higher bits are dropped silently.
void put16(std::vector<std::uint8_t>& out, std::int64_t value) {
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Rounds instead of truncating, because a product such as 0.29 * 100.0 can land just below the
// whole number and would lose a centimetre.
std::int64_t centimetres(double metres) {
    return std::llround(metres * 100.0);
}

// The instrument stores whole centimetres; keeping the record in that grid makes a decoded
// dump compare equal to what was generated.
double fromCentimetres(std::int64_t cm) {
    return static_cast<double>(cm) / 100.0;
}

std::string sectionName(std::mt19937& rng, int index) {
    static constexpr char letters[] = "ABCDEFGHJKLMNPRSTUVWXYZ";
    // The bounds are inclusive, so 2 is taken off: one for the terminating zero, one to reach the
    // last index.
    std::uniform_int_distribution<int> letter(0, sizeof letters - 2);
    std::string name;
    name += letters[letter(rng)];
    name += letters[letter(rng)];
    name += static_cast<char>('0' + index % 10);
    return name;
}

} // namespace

std::vector<SimSection> generateSurveyMemory(const SurveyMemoryOptions& options) {
    std::mt19937 rng(options.seed);
    const auto uniform = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };

    // Survey days walk backwards from a few weeks before "now"; never before 2016, the first
    // year the instrument's dump can carry.
    LocalDateTime day = LocalDateTime::fromComponents(options.now.year, options.now.month,
                                                      options.now.day - uniform(3, 40));
    std::vector<SimSection> memory;
    for (int s = 0; s < options.sections; ++s) {
        SimSection sim;
        // The index gives 3, 3, 2 repeating, so three or more sections exercise both record sizes.
        sim.version = s % 3 == 2 ? 2 : 3; // older firmware wrote version 2
        Section& section = sim.section;
        section.name = sectionName(rng, s);
        section.direction =
            uniform(0, 2) == 0 ? SurveyDirection::SURVEY_OUT : SurveyDirection::SURVEY_IN;
        const int startHour = uniform(8, 15);
        const int startMinute = uniform(0, 59);
        section.dateSurvey =
            LocalDateTime::fromComponents(day.year, day.month, day.day, startHour, startMinute);
        if (section.dateSurvey.year < 2016)
            section.dateSurvey = LocalDateTime::fromComponents(2016, 1, 1, startHour, startMinute);

        // The count includes the closing EOC shot. The inner max keeps the range valid when
        // maxShots is below minShots.
        const int shotCount =
            uniform(options.minShots, std::max(options.minShots, options.maxShots));
        std::int64_t heading = uniform(0, 3599);
        std::int64_t depthCm = uniform(150, 900);
        std::int64_t temperature = uniform(120, 240);
        std::int64_t clock = (startHour * 60 + startMinute) * 60 + uniform(0, 59);
        for (int i = 0; i + 1 < shotCount; ++i) {
            Shot shot;
            const int kind = uniform(0, 19);
            shot.typeShot = kind == 0 ? TypeShot::CSA : kind == 1 ? TypeShot::CSB : TypeShot::STD;
            // Tenths of a degree. Adding 3600 keeps the dividend from going negative, since %
            // keeps the sign: 100 - 350 + 3600 gives 3350.
            heading = (heading + uniform(-350, 350) + 3600) % 3600;
            shot.headingIn = heading;
            shot.headingOut = (heading + uniform(-15, 15) + 3600) % 3600;
            const std::int64_t lengthCm = uniform(80, 2500);
            // The depth cannot change by more than the length of the shot.
            const int maxChangeCm =
                static_cast<int>(std::min<std::int64_t>(150, lengthCm * 9 / 10));
            const std::int64_t nextDepthCm =
                std::clamp<std::int64_t>(depthCm + uniform(-maxChangeCm, maxChangeCm), 0, 9000);
            shot.length = fromCentimetres(lengthCm);
            shot.depthIn = fromCentimetres(depthCm);
            shot.depthOut = fromCentimetres(nextDepthCm);
            // Pitch in tenths of a degree, from the depth change along the shot.
            const double rise = static_cast<double>(depthCm - nextDepthCm);
            // Positive when the shot ends shallower than it began. The clamp keeps the argument
            // inside the domain of asin.
            const double ratio = std::clamp(rise / static_cast<double>(lengthCm), -1.0, 1.0);
            // The factor turns radians into tenths of a degree: rising 50 cm over 100 cm gives
            // 0.5, hence 30 degrees, stored as 300.
            shot.pitchIn = std::llround(std::asin(ratio) * 1800.0 / std::numbers::pi);
            shot.pitchOut = shot.pitchIn + uniform(-5, 5);
            // The next shot starts at the depth where this one ended.
            depthCm = nextDepthCm;
            clock += uniform(20, 240);
            if (sim.version == 3) {
                temperature = std::clamp<std::int64_t>(temperature + uniform(-3, 3), 40, 300);
                shot.temperature = temperature;
                // The clock counts seconds from midnight of the survey day and may run past 24
                // hours, so the hour wraps.
                shot.hr = (clock / 3600) % 24;
                shot.min = (clock / 60) % 60;
                shot.sec = clock % 60;
            }
            shot.marker = uniform(0, 9) == 0 ? uniform(1, 9) : 0;
            section.shots.push_back(shot);
        }
        Shot end;
        end.typeShot = TypeShot::EOC;
        section.shots.push_back(end);
        memory.push_back(std::move(sim));

        // The day number can drop to zero or below, so this relies on fromComponents carrying it
        // into earlier months.
        day = LocalDateTime::fromComponents(day.year, day.month, day.day - uniform(0, 60));
    }
    return memory;
}

// Each section is a 10-byte header followed by shots of 16 bytes in version 2 or 21 in version 3.
// No shot count is written, so only the EOC shot marks where a section ends.
std::vector<std::uint8_t> encodeDump(const std::vector<SimSection>& memory,
                                     bool garbageBetweenSections) {
    static constexpr std::uint8_t garbage[] = {0x0D, 0x0A, 0xFF, 0x00, 0x7E, 0x55};
    std::vector<std::uint8_t> out;
    for (std::size_t s = 0; s < memory.size(); ++s) {
        // The run length varies with the index and stays within the array: 2 bytes before section
        // 1, 6 before section 5, 1 before section 6.
        if (garbageBetweenSections && s > 0)
            out.insert(out.end(), std::begin(garbage), std::begin(garbage) + 1 + s % 6);
        const SimSection& sim = memory[s];
        const Section& section = sim.section;
        out.push_back(static_cast<std::uint8_t>(sim.version));
        // One byte holds the offset from 2000, so 2024 is written as 24.
        out.push_back(static_cast<std::uint8_t>(section.dateSurvey.year - 2000));
        out.push_back(static_cast<std::uint8_t>(section.dateSurvey.month));
        out.push_back(static_cast<std::uint8_t>(section.dateSurvey.day));
        out.push_back(static_cast<std::uint8_t>(section.dateSurvey.hour));
        out.push_back(static_cast<std::uint8_t>(section.dateSurvey.minute));
        for (std::size_t i = 0; i < 3; ++i)
            out.push_back(i < section.name.size() ? static_cast<std::uint8_t>(section.name[i]) : 0);
        out.push_back(static_cast<std::uint8_t>(code(section.direction)));
        for (const Shot& shot : section.shots) {
            out.push_back(static_cast<std::uint8_t>(code(shot.typeShot)));
            put16(out, shot.headingIn);
            put16(out, shot.headingOut);
            put16(out, centimetres(shot.length));
            put16(out, centimetres(shot.depthIn));
            put16(out, centimetres(shot.depthOut));
            put16(out, shot.pitchIn);
            put16(out, shot.pitchOut);
            if (sim.version == 3) {
                put16(out, shot.temperature);
                out.push_back(static_cast<std::uint8_t>(shot.hr));
                out.push_back(static_cast<std::uint8_t>(shot.min));
                out.push_back(static_cast<std::uint8_t>(shot.sec));
            }
            out.push_back(static_cast<std::uint8_t>(shot.marker));
        }
    }
    return out;
}

} // namespace vexo
