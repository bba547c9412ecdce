#include "caveexport.h"

#include "adjustment.h"
#include "cavenetwork.h"
#include "caveplaces.h"
#include "compassexport.h"
#include "csvexport.h"
#include "loops.h"
#include "sectionjson.h"
#include "surveyexport.h"
#include "text.h"

#include <cmath>

namespace vexo::cave {
namespace {

CentrelineStation centrelineStation(const StationRef& station) {
    return {station.survey, station.station};
}

std::string number(double value) {
    return formatNumber(value + 0.0);
}

// To the millimetre, for reading: 10.0, not 10.000000000000002.
std::string millimetres(double metres) {
    return number(std::round(metres * 1000.0) / 1000.0);
}

template <typename Items, typename Each>
std::string jsonList(const Items& items, const Each& each) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + each(items[i]);
    return out + "]";
}

std::string jsonNames(const std::vector<std::string>& names) {
    return jsonList(names, [](const std::string& s) { return jsonString(s); });
}

std::string jsonPosition(const Position& p) {
    return "\"east\": " + number(p.east) + ", \"north\": " + number(p.north) +
           ", \"depth\": " + number(p.depth);
}

} // namespace

std::vector<Centreline> caveCentrelines(const CaveContents& contents) {
    SectionList list;
    for (const CaveSurvey& survey : contents.surveys)
        list.sections.push_back(survey.section);
    std::vector<Centreline> centrelines = buildCentrelines(list);
    for (std::size_t i = 0; i < centrelines.size(); ++i)
        centrelines[i].surveyName = contents.surveys[i].name;
    return centrelines;
}

SurveyJoins caveJoins(const CaveContents& contents, const Network& network) {
    // A station whose legs are all excluded is written nowhere: the tools warn of a station
    // named only in an equate or a fix. Its ties and fix go to the first station tied to it
    // that has a leg, so that what it joined stays joined.
    const auto hasLeg = [&](const StationRef& r) {
        const SurveyEdits& edits = contents.surveys[r.survey].edits;
        const std::size_t legs = contents.surveys[r.survey].section.shots.size();
        return (r.station < legs && !edits.excludedLegs.contains(r.station)) ||
               (r.station > 0 && !edits.excludedLegs.contains(r.station - 1));
    };
    std::vector<std::pair<StationRef, StationRef>> stand; // legless station, one tied to it
    for (const CaveTie& tie : contents.ties) {
        if (!hasLeg(tie.a) && hasLeg(tie.b))
            stand.push_back({tie.a, tie.b});
        if (!hasLeg(tie.b) && hasLeg(tie.a))
            stand.push_back({tie.b, tie.a});
    }
    const auto written = [&](const StationRef& r) -> std::optional<StationRef> {
        if (hasLeg(r))
            return r;
        for (const auto& [legless, other] : stand)
            if (legless == r)
                return other;
        return std::nullopt;
    };
    SurveyJoins joins;
    for (const CaveTie& tie : contents.ties) {
        const auto a = written(tie.a), b = written(tie.b);
        if (a && b && !(*a == *b))
            joins.equates.push_back({centrelineStation(*a), centrelineStation(*b)});
    }
    for (const Anchor& anchor : network.anchors)
        if (const auto station = findStation(contents, anchor.station))
            if (const auto at = written(*station))
                joins.fixes.push_back(
                    {centrelineStation(*at), anchor.at.east, anchor.at.north, anchor.at.depth, {}});
    for (std::size_t s = 0; s < contents.surveys.size(); ++s) {
        const SurveyEdits& edits = contents.surveys[s].edits;
        for (const auto& [leg, reason] : edits.excludedLegs)
            joins.excluded.push_back({{s, leg}, reason});
        if (edits.duplicate)
            joins.duplicates.push_back(s);
    }
    joins.errors = contents.errors;
    return joins;
}

std::string caveSurveyName(const std::filesystem::path& caveFile) {
    return surveyNameBase(caveFile.stem().string());
}

std::vector<SurveyFile> caveFiles(CaveFormat format, const std::filesystem::path& path,
                                  const CaveContents& contents, std::string_view caveName,
                                  const SurveyMetadata& metadata, const StoredPlaces& places) {
    const auto sibling = [&](const char* extension) {
        return std::filesystem::path(path).replace_extension(extension);
    };
    if (format == CaveFormat::Csv)
        return {{path, caveToCsv(contents, places)}};
    if (format == CaveFormat::Json)
        return {{path, caveToJson(contents, places) + "\n"}};
    const auto centrelines = caveCentrelines(contents);
    const SurveyJoins joins = placedJoins(contents, mapCave(contents, places));
    switch (format) {
    case CaveFormat::Survex:
        return {{path, toSvx(centrelines, metadata, joins)}};
    case CaveFormat::Therion:
        return {
            {path, toTherion(centrelines, metadata, joins, caveName)},
            {sibling(".thconfig"), toThconfig(path.filename().string(),
                                              sibling(".lox").filename().string(), joins.epsg)}};
    case CaveFormat::Compass:
        return {{path, toCompassDat(centrelines, metadata, joins)},
                {sibling(".mak"), toCompassMak(path.filename().string(), centrelines, joins)}};
    case CaveFormat::Csv:
    case CaveFormat::Json:
        break;
    }
    return {};
}

std::string caveToCsv(const CaveContents& contents, const StoredPlaces& places) {
    const CaveMap map = mapCave(contents, places);
    const Network& network = map.network;
    const Layout& layout = map.layout;
    const auto index = stationIndex(network);
    std::string out = "survey,from,to,length,heading,fromDepth,toDepth,fromEast,fromNorth,"
                      "toEast,toNorth,note\r\n";
    const auto centrelines = caveCentrelines(contents);
    for (const Centreline& c : centrelines)
        for (const Leg& leg : c.legs) {
            const std::string from = c.surveyName + "." + std::to_string(leg.from);
            const std::string to = c.surveyName + "." + std::to_string(leg.from + 1);
            const Position& a = layout.positions[index.at(from)];
            const Position& b = layout.positions[index.at(to)];
            out += csvField(c.surveyName) + "," + from + "," + to + "," + number(leg.tape) + "," +
                   formatTenths(leg.compassTenths) + "," + number(leg.fromDepth) + "," +
                   number(leg.toDepth) + "," + millimetres(a.east) + "," + millimetres(a.north) +
                   "," + millimetres(b.east) + "," + millimetres(b.north) + "," +
                   csvField(legNote(leg)) + "\r\n";
        }
    return out;
}

std::string loopsToJson(const Layout& layout) {
    return jsonList(layout.loops, [](const LoopClosure& l) {
        return "{\"stations\": " + jsonNames(l.loop.stations) + ", \"misclosure\": {" +
               jsonPosition(l.misclosure) + "}, \"length\": " + number(l.length) + "}";
    });
}

std::string caveToJson(const CaveContents& contents, const StoredPlaces& places) {
    const CaveMap map = mapCave(contents, places);
    const Network& network = map.network;
    const Layout& layout = map.layout;
    const Adjustment adjusted = adjust(network, contents.errors);
    std::string out = "{\"stations\": [";
    for (std::size_t i = 0; i < network.stations.size(); ++i)
        out += std::string(i ? ", " : "") + "{\"name\": " + jsonString(network.stations[i]) + ", " +
               jsonPosition(layout.positions[i]) + ", \"adjusted\": {" +
               jsonPosition(adjusted.positions[i]) + "}}";
    out += "], \"ties\": " + jsonList(network.ties, [](const Tie& t) {
               return jsonNames({t.a, t.b});
           });
    out += ", \"loops\": " + loopsToJson(layout);
    out += ", \"pieces\": " + jsonList(pieceSurveys(network, layout), jsonNames);
    return out + "}";
}

} // namespace vexo::cave
