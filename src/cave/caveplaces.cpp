#include "caveplaces.h"

#include "adjustment.h"
#include "caveexport.h"
#include "cavenetwork.h"
#include "loops.h"

#include <cmath>
#include <map>

namespace vexo::cave {
namespace {

std::map<std::int64_t, std::size_t> surveyIndexOf(const CaveContents& contents) {
    std::map<std::int64_t, std::size_t> index;
    for (std::size_t i = 0; i < contents.surveys.size(); ++i)
        index.emplace(contents.surveys[i].id, i);
    return index;
}

struct FixRow {
    std::int64_t id;
    Fix fix;
};

// The live fixes in the order made, their stations named as they are now; a fix whose survey
// an undo took away is left out.
std::vector<FixRow> liveFixes(const Database& db, const CaveContents& contents) {
    const auto surveyIndex = surveyIndexOf(contents);
    Statement s = db.prepare("SELECT id, survey_id, station, epsg, latitude, longitude, easting, "
                             "northing, surface FROM live_fixes ORDER BY id");
    std::vector<FixRow> rows;
    while (s.step()) {
        const auto survey = surveyIndex.find(s.integer(1));
        if (survey == surveyIndex.end())
            continue;
        const std::string station =
            stationName(contents, {survey->second, static_cast<std::size_t>(s.integer(2))});
        rows.push_back({s.integer(0), Fix{station, static_cast<int>(s.integer(3)), s.real(4),
                                          s.real(5), s.real(6), s.real(7), s.real(8)}});
    }
    return rows;
}

} // namespace

StoredPlaces storedPlaces(const CaveFile& file, const CaveContents& contents) {
    StoredPlaces stored;
    for (FixRow& row : liveFixes(file.database(), contents))
        stored.fixes.push_back(std::move(row.fix));
    const auto surveyIndex = surveyIndexOf(contents);
    stored.declinations.resize(contents.surveys.size());
    Statement d =
        file.database().prepare("SELECT survey_id, unknown, degrees FROM live_declinations");
    while (d.step()) {
        const auto s = surveyIndex.find(d.integer(0));
        if (s == surveyIndex.end())
            continue;
        stored.declinations[s->second] =
            d.integer(1) ? DeclinationChoice{DeclinationChoice::Kind::Unknown}
                         : DeclinationChoice{DeclinationChoice::Kind::Degrees, d.real(2)};
    }
    return stored;
}

std::string fixStation(CaveFile& file, std::string_view station, const Fix& place) {
    if (file.readOnly())
        throw CaveError(file.notice() + "; nothing was changed");
    const CaveContents contents = file.contents();
    const StationRef ref = stationOrThrow(contents, station);
    Fix fix = place;
    fix.station = stationName(contents, ref);
    checkFix(fix);

    // One fix per piece: the earlier fixes of this one give way.
    const Network network = buildNetwork(contents);
    const Layout layout = layOut(network);
    const auto index = stationIndex(network);
    const std::size_t piece = layout.piece[index.at(fix.station)];
    std::vector<FixRow> replaced;
    for (FixRow& row : liveFixes(file.database(), contents))
        if (layout.piece[index.at(row.fix.station)] == piece)
            replaced.push_back(std::move(row));

    file.change("fix " + fix.station, [&](const Database& db, std::int64_t id) {
        for (const FixRow& row : replaced)
            db.prepare("UPDATE fixes SET removed_by = ? WHERE id = ?")
                .bind(1, id)
                .bind(2, row.id)
                .run();
        db.prepare("INSERT INTO fixes (survey_id, station, epsg, latitude, longitude, easting, "
                   "northing, surface, added_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, contents.surveys[ref.survey].id)
            .bind(2, static_cast<std::int64_t>(ref.station))
            .bind(3, static_cast<std::int64_t>(fix.epsg))
            .bind(4, fix.latitude)
            .bind(5, fix.longitude)
            .bind(6, fix.easting)
            .bind(7, fix.northing)
            .bind(8, fix.surface)
            .bind(9, id)
            .run();
    });
    std::string told = fix.station + " fixed at " + describeFix(fix);
    for (const FixRow& row : replaced)
        told += row.fix.station == fix.station ? "; its earlier fix is replaced"
                                               : "; the fix of " + row.fix.station + " is replaced";
    return told;
}

std::string setDeclination(CaveFile& file, std::string_view survey,
                           const DeclinationChoice& choice) {
    if (file.readOnly())
        throw CaveError(file.notice() + "; nothing was changed");
    const CaveContents contents = file.contents();
    std::vector<std::size_t> surveys;
    if (survey.empty()) {
        if (contents.surveys.empty())
            throw CaveError("the cave has no surveys yet");
        for (std::size_t i = 0; i < contents.surveys.size(); ++i)
            surveys.push_back(i);
    } else if (const auto found = findSurvey(contents, survey)) {
        surveys.push_back(*found);
    } else {
        throw CaveError("there is no survey " + std::string(survey) + " in the cave");
    }
    const std::string whose =
        survey.empty() ? std::string("every survey") : contents.surveys[surveys.front()].name;
    file.change("declination of " + whose + ": " + choiceText(choice),
                [&](const Database& db, std::int64_t id) {
                    for (const std::size_t s : surveys) {
                        const std::int64_t surveyId = contents.surveys[s].id;
                        db.prepare("UPDATE declinations SET removed_by = ? WHERE id IN (SELECT "
                                   "id FROM live_declinations WHERE survey_id = ?)")
                            .bind(1, id)
                            .bind(2, surveyId)
                            .run();
                        if (choice.kind == DeclinationChoice::Kind::Auto)
                            continue;
                        db.prepare("INSERT INTO declinations (survey_id, unknown, degrees, "
                                   "added_by) VALUES (?, ?, ?, ?)")
                            .bind(1, surveyId)
                            .bind(2, std::int64_t{choice.kind == DeclinationChoice::Kind::Unknown})
                            .bind(3, choice.degrees)
                            .bind(4, id)
                            .run();
                    }
                });
    return "declination of " + whose + " set to " + choiceText(choice);
}

CaveMap mapCave(const CaveContents& contents, const StoredPlaces& stored) {
    CaveMap map;
    map.network = buildNetwork(contents);
    const auto index = stationIndex(map.network);
    // The pieces, which headings do not change; without a fix no survey needs its piece.
    const Layout unturned = stored.fixes.empty() ? Layout{} : layOut(map.network);

    // The place of each piece, for its surveys' declinations: the first fix on it, in the
    // cave's one system (the first fix's), as placePieces gives it.
    std::vector<std::optional<Georeference>> pieceFix(unturned.pieces);
    int epsg = 0;
    for (const Fix& fix : stored.fixes) {
        const auto i = index.find(fix.station);
        if (i == index.end() || pieceFix[unturned.piece[i->second]])
            continue;
        epsg = pieceFix[unturned.piece[i->second]].emplace(fix, Position{}, epsg).epsg();
    }
    // Bearings to true north by a known declination. In a fixed piece, a survey whose
    // declination is unknown has its bearings taken from grid north, as a reader of the survey
    // files given no declination takes them.
    std::map<std::string, double, std::less<>> turn;
    for (std::size_t s = 0; s < contents.surveys.size(); ++s) {
        const CaveSurvey& survey = contents.surveys[s];
        const Georeference* place = nullptr;
        if (!stored.fixes.empty())
            if (const auto& fixed = pieceFix[unturned.piece[index.at(survey.name + ".0")]])
                place = &*fixed;
        const LocalDateTime& date = survey.section.dateSurvey;
        const DeclinationChoice choice =
            s < stored.declinations.size() ? stored.declinations[s] : DeclinationChoice{};
        map.declinations.push_back(
            resolveDeclination(choice, place, date.year, date.month, date.day));
        if (map.declinations.back().degrees)
            turn.emplace(survey.name, *map.declinations.back().degrees);
        else if (place)
            turn.emplace(survey.name, place->convergence());
    }
    for (NetworkLeg& leg : map.network.legs)
        if (const auto t = turn.find(leg.survey); t != turn.end())
            leg.heading = std::fmod(leg.heading + t->second + 360.0, 360.0);

    map.layout = layOut(map.network);
    map.adjusted = !map.layout.loops.empty();
    map.positions =
        map.adjusted ? adjust(map.network, contents.errors).positions : map.layout.positions;
    map.places =
        placePieces(map.network, map.positions, map.layout.piece, map.layout.pieces, stored.fixes);
    return map;
}

GeoExport geoExportOf(const CaveMap& map, std::string name) {
    if (!map.places.anyFixed())
        throw CaveError("no station of the cave is fixed: place one with \"vexo-cave fix\" "
                        "first; nothing was written");
    GeoExport out{
        placedCave(map.network, map.positions, map.layout.piece, map.places, std::move(name)), {}};
    const auto surveys = pieceSurveys(map.network, map.layout);
    std::string left;
    for (std::size_t p = 0; p < surveys.size(); ++p) {
        if (map.places.of(p))
            continue;
        for (const std::string& survey : surveys[p])
            left += (left.empty() ? "" : ", ") + survey;
    }
    if (!left.empty()) {
        const std::size_t fixed = map.places.fixedCount();
        out.notice = std::to_string(fixed) + " of " + std::to_string(surveys.size()) + " pieces " +
                     (fixed == 1 ? "is" : "are") + " fixed: " + left + " left out (not fixed)";
    }
    return out;
}

SurveyJoins placedJoins(const CaveContents& contents, const CaveMap& map) {
    SurveyJoins joins = caveJoins(contents, map.network);
    const auto index = stationIndex(map.network);
    const Layout& layout = map.layout;
    const Georeference* first = nullptr;
    for (std::size_t p = 0; p < layout.pieces && !first; ++p)
        first = map.places.of(p);
    if (first) {
        joins.epsg = map.places.epsg;
        joins.fixes.clear();
        const auto fixOf = [&](const std::string& station, const Georeference& place,
                               std::string note) {
            const auto ref = findStation(contents, station);
            const Position& at = map.positions[index.at(station)];
            const GridPoint g = place.grid(at);
            return StationFix{{ref->survey, ref->station},
                              g.easting,
                              g.northing,
                              at.depth - place.fix().surface,
                              std::move(note)};
        };
        for (std::size_t p = 0; p < layout.pieces; ++p)
            if (const Georeference* place = map.places.of(p))
                joins.fixes.push_back(
                    fixOf(place->fix().station, *place,
                          place->fix().station + ": " + describeFix(place->fix())));
        for (const Anchor& anchor : map.network.anchors)
            if (!map.places.of(layout.piece[index.at(anchor.station)]))
                joins.fixes.push_back(fixOf(anchor.station, *first,
                                            anchor.station +
                                                ": not fixed on the map, held where the cave's "
                                                "own frame puts it beside " +
                                                first->fix().station));
        joins.convergence = first->convergence();
    }

    const bool anyChosen = std::any_of(map.declinations.begin(), map.declinations.end(),
                                       [](const SurveyDeclination& d) { return d.degrees; });
    if (!first && !anyChosen)
        return joins;
    for (std::size_t s = 0; s < contents.surveys.size(); ++s) {
        const SurveyDeclination& d = map.declinations[s];
        const std::string said = "declination " + d.source;
        CentrelineDeclination out;
        // A piece not fixed keeps its own frame beside the fixed ones: no grid convergence.
        if (const Georeference* place =
                map.places.of(layout.piece[index.at(contents.surveys[s].name + ".0")])) {
            if (d.degrees) {
                out = {gridDeclination(*d.degrees, *place), d.degrees,
                       gridDeclinationComment(d, *place),
                       "magnetic declination (" + d.source + "); therion turns it to grid north"};
            } else {
                out = {std::nullopt, place->convergence(),
                       said + "; the bearings are taken from grid north",
                       said + "; the grid convergence, so that therion too takes the bearings "
                              "from grid north"};
            }
        } else if (d.degrees) {
            out = {d.degrees, d.degrees, "magnetic declination (" + d.source + ")",
                   "magnetic declination (" + d.source + ")"};
        } else if (first) {
            out = {std::nullopt, 0.0, said, said + "; 0 keeps therion from computing one"};
        } else {
            out = {std::nullopt, std::nullopt, said, said};
        }
        joins.declinations.push_back(std::move(out));
    }
    return joins;
}

} // namespace vexo::cave
