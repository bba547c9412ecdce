#include "centreline.h"

#include "xlsxencoder.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace vexo {
namespace {

bool isNameCharacter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// The name quoted with C-style escapes, so a comment can never hold a line break.
std::string quoted(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string describe(const Section& section) {
    const LocalDateTime& d = section.dateSurvey;
    char time[16];
    std::snprintf(time, sizeof time, " %02d:%02d", d.hour, d.minute);
    return "section " + quoted(section.name) + ", " + std::string(name(section.direction)) + ", " +
           formatDate(d) + time;
}

Leg makeLeg(std::size_t index, const Shot& shot) {
    Leg leg;
    leg.from = index;
    leg.tape = shot.length < 0.0 ? -shot.length : shot.length;
    leg.lengthWasNegative = shot.length < 0.0;
    leg.compassTenths = ((shot.headingOut % 3600) + 3600) % 3600;
    leg.fromDepth = shot.depthIn;
    leg.toDepth = shot.depthOut;
    // The plan view's own test: its square root of L² − dz² is NaN exactly then.
    const double dz = shot.depthOut - shot.depthIn;
    leg.exceedsLength = shot.length * shot.length - dz * dz < 0.0;
    return leg;
}

} // namespace

std::string surveyNameBase(std::string_view sectionName) {
    while (!sectionName.empty() && sectionName.back() == '\0')
        sectionName.remove_suffix(1);
    std::string name;
    for (std::size_t i = 0; i < sectionName.size();) {
        const auto c = nextCodePoint(sectionName, i);
        name += c && isNameCharacter(*c) ? static_cast<char>(*c) : '_';
    }
    if (name.empty())
        return "section";
    if (name.front() == '-')
        name.front() = '_';
    return name;
}

std::vector<Centreline> buildCentrelines(const SectionList& list) {
    std::vector<Centreline> centrelines;
    centrelines.reserve(list.sections.size());
    std::set<std::string> taken;
    for (const Section& section : list.sections) {
        const std::string base = surveyNameBase(section.name);
        std::string name = base;
        for (int counter = 2; taken.contains(lowerCase(name)); ++counter)
            name = base + "_" + std::to_string(counter);
        taken.insert(lowerCase(name));

        Centreline c{name, describe(section), section.dateSurvey, {}};
        c.legs.reserve(section.shots.size());
        for (std::size_t i = 0; i < section.shots.size(); ++i)
            c.legs.push_back(makeLeg(i, section.shots[i]));
        centrelines.push_back(std::move(c));
    }
    return centrelines;
}

std::string formatTenths(std::int64_t tenths) {
    const bool negative = tenths < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(tenths) : static_cast<std::uint64_t>(tenths);
    return (negative ? "-" : "") + std::to_string(magnitude / 10) + "." +
           std::to_string(magnitude % 10);
}

} // namespace vexo
