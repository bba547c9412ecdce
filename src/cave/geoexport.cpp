#include "geoexport.h"

#include "sectionjson.h"
#include "xlsxencoder.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

namespace vexo::cave {
namespace {

// Nine decimals of a degree are under a millimetre; millimetres for heights.
std::string decimals(double value, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    std::string s = text;
    if (s.starts_with('-') && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}
std::string degrees(double value) {
    return decimals(value, 9);
}
std::string metres(double value) {
    return decimals(value, 3);
}

std::string xmlText(std::string_view text) {
    std::string out;
    appendXmlAttribute(out, text);
    return out;
}

using StationIndex = std::map<std::string, const PlacedStation*, std::less<>>;

StationIndex indexStations(const PlacedCave& cave) {
    StationIndex index;
    for (const PlacedStation& s : cave.stations)
        index.emplace(s.name, &s);
    return index;
}

// Runs of legs of one survey that follow on from each other, as lists of stations.
std::vector<std::vector<const PlacedStation*>>
pathsOf(const PlacedCave& cave, const StationIndex& index, std::string_view survey) {
    std::vector<std::vector<const PlacedStation*>> paths;
    for (const PlacedLeg& leg : cave.legs) {
        if (leg.survey != survey)
            continue;
        const PlacedStation* from = index.at(leg.from);
        const PlacedStation* to = index.at(leg.to);
        if (paths.empty() || paths.back().back() != from)
            paths.push_back({from});
        paths.back().push_back(to);
    }
    return paths;
}

std::string depthText(const PlacedStation& s) {
    return std::string(s.entrance ? "entrance, " : "") + "depth " + metres(s.depth) + " m";
}

} // namespace

std::string toGeoJson(const PlacedCave& cave) {
    const StationIndex index = indexStations(cave);
    const auto position = [](const PlacedStation& s) {
        return "[" + degrees(s.place.longitude) + ", " + degrees(s.place.latitude) + ", " +
               metres(s.altitude) + "]";
    };
    std::string out = "{\n\"type\": \"FeatureCollection\",\n\"features\": [";
    bool first = true;
    const auto feature = [&](const std::string& geometry, const std::string& properties) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"type\": \"Feature\", \"geometry\": " + geometry + ", \"properties\": {" +
               properties + "}}";
    };
    for (const PlacedLeg& leg : cave.legs)
        feature("{\"type\": \"LineString\", \"coordinates\": [" + position(*index.at(leg.from)) +
                    ", " + position(*index.at(leg.to)) + "]}",
                "\"survey\": " + jsonString(leg.survey) + ", \"from\": " + jsonString(leg.from) +
                    ", \"to\": " + jsonString(leg.to) + ", \"fromDepth\": " +
                    metres(leg.fromDepth) + ", \"toDepth\": " + metres(leg.toDepth));
    for (const PlacedStation& s : cave.stations)
        feature("{\"type\": \"Point\", \"coordinates\": " + position(s) + "}",
                "\"name\": " + jsonString(s.name) + ", \"depth\": " + metres(s.depth) +
                    ", \"altitude\": " + metres(s.altitude));
    out += "\n]\n}\n";
    return out;
}

std::string toKml(const PlacedCave& cave) {
    const StationIndex index = indexStations(cave);
    const auto coordinates = [](const PlacedStation& s) {
        return degrees(s.place.longitude) + "," + degrees(s.place.latitude) + "," +
               metres(s.altitude);
    };
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n"
                      "<name>" +
                      xmlText(cave.name) +
                      "</name>\n"
                      "<Style id=\"leg\"><LineStyle><color>ff00aaff</color><width>2</width>"
                      "</LineStyle></Style>\n"
                      "<Style id=\"station\"><IconStyle><scale>0.5</scale></IconStyle>"
                      "<LabelStyle><scale>0.6</scale></LabelStyle></Style>\n"
                      "<Style id=\"entrance\"><IconStyle><scale>1.2</scale><Icon><href>"
                      "http://maps.google.com/mapfiles/kml/shapes/caution.png</href></Icon>"
                      "</IconStyle></Style>\n";
    for (const std::string& survey : cave.surveys) {
        std::string body;
        for (const PlacedLeg& leg : cave.legs) {
            if (leg.survey != survey)
                continue;
            body += "<Placemark><name>" + xmlText(leg.from + " – " + leg.to) +
                    "</name><styleUrl>#leg</styleUrl><LineString><altitudeMode>absolute"
                    "</altitudeMode><coordinates>" +
                    coordinates(*index.at(leg.from)) + " " + coordinates(*index.at(leg.to)) +
                    "</coordinates></LineString></Placemark>\n";
        }
        for (const PlacedStation& s : cave.stations) {
            if (s.survey != survey)
                continue;
            body += "<Placemark><name>" + xmlText(s.name) + "</name><description>" + depthText(s) +
                    "</description><styleUrl>" + (s.entrance ? "#entrance" : "#station") +
                    "</styleUrl><Point><altitudeMode>absolute</altitudeMode><coordinates>" +
                    coordinates(s) + "</coordinates></Point></Placemark>\n";
        }
        if (!body.empty())
            out += "<Folder><name>" + xmlText(survey) + "</name>\n" + body + "</Folder>\n";
    }
    out += "</Document>\n</kml>\n";
    return out;
}

std::string toGpx(const PlacedCave& cave) {
    const StationIndex index = indexStations(cave);
    const auto at = [](const PlacedStation& s) {
        return "lat=\"" + degrees(s.place.latitude) + "\" lon=\"" + degrees(s.place.longitude) +
               "\"><ele>" + metres(s.altitude) + "</ele>";
    };
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"Vexo Link\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<metadata><name>" +
                      xmlText(cave.name) + "</name></metadata>\n";
    for (const PlacedStation& s : cave.stations)
        out += "<wpt " + at(s) + "<name>" + xmlText(s.name) + "</name><desc>" + depthText(s) +
               "</desc><type>" + (s.entrance ? "entrance" : "station") + "</type></wpt>\n";
    for (const std::string& survey : cave.surveys) {
        const auto paths = pathsOf(cave, index, survey);
        if (paths.empty())
            continue;
        out += "<trk><name>" + xmlText(survey) + "</name>\n";
        for (const auto& path : paths) {
            out += "<trkseg>";
            for (const PlacedStation* s : path)
                out += "<trkpt " + at(*s) + "</trkpt>";
            out += "</trkseg>\n";
        }
        out += "</trk>\n";
    }
    out += "</gpx>\n";
    return out;
}

} // namespace vexo::cave
