/*
 * Builds the JSON text by appending to one string, without a document tree. The list is walked
 * section by section and shot by shot, with commas written before each element but the first. Free
 * text, meaning section names and the stop message, goes through jsonString; enum names and dates
 * are inserted directly because they need no escaping.
 */
#include "sectionjson.h"

#include "text.h"

#include <cstdio>
#include <type_traits>

namespace vexo {
namespace {

std::string dateText(const LocalDateTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

void appendShot(std::string& out, const Shot& s) {
    // Integers print plainly, doubles always with a fraction digit (5.0).
    const auto field = [&](const char* key, auto value) {
        // The comma can lead every field because typeShot has already been written before the
        // first one.
        out += ",\"";
        out += key;
        out += "\":";
        if constexpr (std::is_integral_v<decltype(value)>)
            out += formatNumber(static_cast<std::int64_t>(value));
        else
            out += formatNumber(value);
    };
    out += "{\"typeShot\":\"";
    out += name(s.typeShot);
    out += '"';
    field("length", s.length);
    field("headingIn", s.headingIn);
    field("headingOut", s.headingOut);
    field("pitchIn", s.pitchIn);
    field("pitchOut", s.pitchOut);
    field("temperature", s.temperature);
    field("hr", s.hr);
    field("min", s.min);
    field("sec", s.sec);
    field("marker", s.marker);
    field("depthIn", s.depthIn);
    field("depthOut", s.depthOut);
    out += '}';
}

} // namespace

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        // A plain char may be signed, and bytes of multi-byte UTF-8 would then be negative and
        // pass as control characters below 0x20. As unsigned values they reach the last branch and
        // are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string sectionsToJson(const SectionList& list, const std::optional<DecodeStop>& stop) {
    std::string out = "{\"sections\":[";
    for (std::size_t i = 0; i < list.sections.size(); ++i) {
        const Section& section = list.sections[i];
        if (i > 0)
            out += ',';
        out += "{\"name\":" + jsonString(section.name);
        out += ",\"direction\":\"";
        out += name(section.direction);
        out += "\",\"date\":\"" + dateText(section.dateSurvey) + "\",\"shots\":[";
        for (std::size_t k = 0; k < section.shots.size(); ++k) {
            if (k > 0)
                out += ',';
            appendShot(out, section.shots[k]);
        }
        out += "]}";
    }
    out += "],\"error\":";
    // Without a stop, null is written unquoted, so a reader can tell it from a message.
    out += stop ? jsonString(stop->message) : "null";
    out += '}';
    return out;
}

} // namespace vexo
