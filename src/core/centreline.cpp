/*
 * Turns downloaded sections into named traverses that the survey exporters write out.
 * buildCentrelines drives the work: it derives a restricted name for each section, makes it unique
 * within the list, and passes each shot through legOf, which settles length, bearing and whether
 * the leg is vertical. The remaining functions produce the wording and numbers that go with those
 * legs, and they rely on the flags legOf sets rather than judging a shot again.
 */
#include "centreline.h"

#include "namebook.h"
#include "text.h"
#include "xlsxencoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vexo {
namespace {

bool isNameCharacter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// The name quoted with C-style escapes, so a comment can never hold a line break.
std::string quoted(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20;
        // the cast lets UTF-8 text through unescaped.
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

// Only NULs at the end go. One inside the name stays, to be escaped by quoted or turned into '_'
// by surveyNameBase.
std::string withoutPadding(std::string_view name) {
    while (!name.empty() && name.back() == '\0')
        name.remove_suffix(1);
    return std::string(name);
}

// To the millimetre, for reading: 327.68, not 327.68000000000006.
std::string millimetreText(double metres) {
    // Adding 0.0 turns a negative zero into plain zero: -0.0004 rounds to -0.0 and would otherwise
    // keep its sign.
    return formatNumber(std::round(metres * 1000.0) / 1000.0 + 0.0);
}

} // namespace

std::string surveyNameBase(std::string_view sectionName) {
    const std::string text = withoutPadding(sectionName);
    std::string name;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = nextCodePoint(text, i);
        // The call must advance i, as the loop has no step of its own. An empty result also
        // becomes '_'.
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
    // One book serves the whole list; a book per section would let two sections share a name.
    NameBook names;
    for (const Section& section : list.sections) {
        const std::string name = names.claim(surveyNameBase(section.name));

        Centreline c{name, withoutPadding(section.name), describe(section), section.dateSurvey, {}};
        c.legs.reserve(section.shots.size());
        for (std::size_t i = 0; i < section.shots.size(); ++i)
            c.legs.push_back(legOf(i, section.shots[i]));
        centrelines.push_back(std::move(c));
    }
    return centrelines;
}

Leg legOf(std::size_t index, const Shot& shot) {
    Leg leg;
    leg.from = index;
    leg.measuredLength = shot.length;
    // In C++ the remainder keeps the sign of the dividend, so -10 gives -10, then 3590; 3600 gives
    // 0.
    leg.compassTenths = ((shot.headingOut % 3600) + 3600) % 3600;
    leg.fromDepth = shot.depthIn;
    leg.toDepth = shot.depthOut;
    const double dz = shot.depthOut - shot.depthIn;
    const double length = std::fabs(shot.length);
    const double change = std::fabs(dz);
    // Lengths and depth changes equal to the last bits count as equal: readers parse the
    // numbers each their own way, and cavern warns where its depth change comes out a hair
    // longer than its tape.
    const double slack = length * 1e-12;
    leg.raised = change > length + slack;
    // A raised leg is always vertical too. With length 5.0, a depth change of 5.2 is raised and
    // vertical with tape 5.2, 5.0 is vertical only, and 3.0 is neither. A zero depth change is
    // excluded because it has no up or down. Exporters that take the square root of tape² - dz²
    // for other legs depend on this split.
    leg.vertical = dz != 0.0 && change >= length - slack;
    leg.tape = leg.vertical ? std::max(length, change) : length;
    return leg;
}

std::size_t countRaisedLegs(const SectionList& list) {
    std::size_t count = 0;
    for (const Section& section : list.sections)
        for (std::size_t i = 0; i < section.shots.size(); ++i)
            count += legOf(i, section.shots[i]).raised ? 1 : 0;
    return count;
}

std::string verticalLegsNotice(std::size_t count) {
    if (count == 0)
        return {};
    if (count == 1)
        return "1 leg shorter than its depth change was written vertical";
    return std::to_string(count) + " legs shorter than their depth change were written vertical";
}

std::string legNote(const Leg& leg) {
    const std::string sent = "length as sent " + millimetreText(leg.measuredLength) + " m";
    // Tested before the sign, so a leg both negative and raised gets the fuller note.
    if (leg.raised)
        return sent + " is less than the depth change " +
               millimetreText(std::fabs(leg.toDepth - leg.fromDepth)) + " m: written vertical";
    if (leg.measuredLength < 0.0)
        return sent;
    return {};
}

std::string instrumentText(const SurveyMetadata& metadata) {
    // Within one line and one quoted string of every format.
    const auto plain = [](std::string_view text) {
        std::string out;
        for (const char c : trim(text)) {
            const auto u = static_cast<unsigned char>(c);
            out += u < 0x20 || u == 0x7F ? ' ' : c == '"' ? '\'' : c == '\\' ? '/' : c;
        }
        return out;
    };
    const std::string name = plain(metadata.instrumentName);
    const std::string serial = plain(metadata.serialNumber);
    if (name.empty() && serial.empty())
        return {};
    std::string text = "Vexo";
    if (!name.empty())
        text += " " + name;
    if (!serial.empty())
        text += ", serial " + serial;
    return text;
}

std::optional<double> parseDeclination(std::string_view text) {
    text = trim(text);
    // from_chars accepts a leading '-' but not '+', so one '+' is dropped here. "+-5" keeps its
    // '+' and fails to parse.
    if (text.starts_with('+') && !text.substr(1).starts_with('-'))
        text.remove_prefix(1);
    double degrees = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), degrees);
    // The end check refuses trailing text such as "12abc". The finite check is needed for "nan",
    // which from_chars parses and which passes both range comparisons.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(degrees) || degrees < -180.0 || degrees > 180.0)
        return std::nullopt;
    return degrees + 0.0;
}

std::string formatTenths(std::int64_t tenths) {
    const bool negative = tenths < 0;
    // Negating in unsigned arithmetic stays defined for the smallest int64, whose magnitude has no
    // signed counterpart. The sign is written separately, so -5 gives "-0.5" although -5 / 10 is
    // 0.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(tenths) : static_cast<std::uint64_t>(tenths);
    return (negative ? "-" : "") + std::to_string(magnitude / 10) + "." +
           std::to_string(magnitude % 10);
}

} // namespace vexo
