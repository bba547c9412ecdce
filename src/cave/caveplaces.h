#pragma once

#include "cavefile.h"
#include "layout.h"
#include "placement.h"
#include "surveyjoins.h"

#include <string>
#include <string_view>
#include <vector>

namespace vexo::cave {

// The places kept in the cave file beside the raw data: fixed stations and declinations set by
// hand, each change one transaction and one step of undo like every other.
struct StoredPlaces {
    std::vector<Fix> fixes; // in the order they were made, stations named as they are now
    std::vector<DeclinationChoice> declinations; // per CaveContents::surveys
};

StoredPlaces storedPlaces(const CaveFile& file, const CaveContents& contents);

// Fixes `station` ("SURVEY.k" or "SURVEY.end") at `place` (its own station field is not read),
// replacing the fix of any station of the same piece. Returns what the user is told. Raises
// CaveError (no such station, a read-only file) or PlaceError (a place that cannot be used),
// with nothing changed.
std::string fixStation(CaveFile& file, std::string_view station, const Fix& place);

// Sets the declination of one survey, or of every survey of the cave when `survey` is empty.
// Returns what the user is told; raises CaveError with nothing changed.
std::string setDeclination(CaveFile& file, std::string_view survey,
                           const DeclinationChoice& choice);

// The cave on the map: what `list`, the exports and the window's cave page draw from.
struct CaveMap {
    Network network; // headings from true north where a survey's declination is known
    Layout layout;   // unadjusted positions, pieces, loops
    // What the places are laid from: the least-squares adjustment's where the cave has loops,
    // else the layout's. One per Network::stations.
    std::vector<Position> positions;
    bool adjusted = false;
    std::vector<SurveyDeclination> declinations; // per CaveContents::surveys
    CavePlaces places;
};

// Raises PlaceError when a stored fix cannot be used by this build's PROJ.
CaveMap mapCave(const CaveContents& contents, const StoredPlaces& stored);

// The joins of the survey exports on the map: with a fixed piece, every fix in the cave's
// projected system (a piece not fixed held where the cave's own frame puts it beside the first
// fixed one, and said so) and each survey's declination, magnetic and to grid north; without,
// the pieces' anchors in the cave's own frame and the declinations set by hand.
SurveyJoins placedJoins(const CaveContents& contents, const CaveMap& map);

// The fixed pieces for the GeoJSON, KML and GPX exports, and what the user is told about the
// rest: "" when every piece is fixed, else "1 of 2 pieces is fixed: GAL, SUMP are left out (not
// fixed)". Raises CaveError when no piece is fixed.
struct GeoExport {
    PlacedCave cave;
    std::string notice;
};
GeoExport geoExportOf(const CaveMap& map, std::string name);

} // namespace vexo::cave
