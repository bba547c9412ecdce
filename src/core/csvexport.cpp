/*
 * Turns decoded sections into CSV text with one row for each shot, so a section without shots
 * leaves no row. toCsv builds the first three columns once for a section, then appends the other
 * columns shot by shot, with the section name and the leg note passing through csvField. The order
 * of the appends has to stay that of the header row.
 */
#include "csvexport.h"

#include "centreline.h"
#include "text.h"

namespace vexo {

// Text with none of the four special characters comes back unchanged; otherwise a"b becomes
// "a""b".
std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string toCsv(const SectionList& list) {
    std::string out =
        "section,direction,date,typeShot,length,headingIn,headingOut,pitchIn,pitchOut,"
        "temperature,hr,min,sec,marker,depthIn,depthOut,time,legLength,note\r\n";
    for (const Section& section : list.sections) {
        std::string sectionName;
        for (const char c : section.name)
            if (c != '\0')
                sectionName += c;
        const LocalDateTime& d = section.dateSurvey;
        const std::string prefix = csvField(sectionName) + "," +
                                   std::string(name(section.direction)) + "," +
                                   formatIsoMilliseconds(d) + ",";
        for (std::size_t i = 0; i < section.shots.size(); ++i) {
            const Shot& shot = section.shots[i];
            const Leg leg = legOf(i, shot);
            // The day comes from the section and only the time of day from the shot, so a shot
            // after midnight still carries the section's date.
            const auto time =
                LocalDateTime::fromComponents(d.year, d.month, d.day, shot.hr, shot.min, shot.sec);
            out += prefix;
            out += std::string(name(shot.typeShot)) + ",";
            out += formatNumber(shot.length) + ",";
            // These nine values follow the header from headingIn to marker.
            for (const std::int64_t v : std::initializer_list<std::int64_t>{
                     shot.headingIn, shot.headingOut, shot.pitchIn, shot.pitchOut, shot.temperature,
                     shot.hr, shot.min, shot.sec, shot.marker})
                out += formatNumber(v) + ",";
            out += formatNumber(shot.depthIn) + ",";
            out += formatNumber(shot.depthOut) + ",";
            out += formatIsoMilliseconds(time) + ",";
            out += formatNumber(leg.tape) + "," + csvField(legNote(leg)) + "\r\n";
        }
    }
    return out;
}

} // namespace vexo
