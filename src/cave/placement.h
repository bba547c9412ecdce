#pragma once

#include "georeference.h"
#include "network.h"
#include "placedcave.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::cave {

// The cave's fixed pieces on the Earth, all in one projected system so that one survey file can
// hold them: the system of the first fix that places a piece.
struct CavePlaces {
    int epsg = 0;                                    // 0 when no piece is fixed
    std::vector<std::optional<Georeference>> pieces; // per piece: its place, none when unfixed
    std::vector<std::optional<Fix>> fixes;           // per piece: the fix that placed it
    std::vector<std::string>
        unused; // why a fix places nothing: "GAL.3: its piece is fixed at ENT.0"

    bool anyFixed() const { return epsg != 0; }
    std::size_t fixedCount() const;
    const Georeference* of(std::size_t piece) const;
};

// Places each piece by the first of `fixes` (in the order they were made) on one of its
// stations. `positions` and `piece` run parallel to `network.stations` (raw or adjusted
// positions alike). Raises PlaceError when a fix cannot be used at all.
CavePlaces placePieces(const Network& network, const std::vector<Position>& positions,
                       const std::vector<std::size_t>& piece, std::size_t pieces,
                       const std::vector<Fix>& fixes);

// The fixed pieces' stations and legs on the Earth, for the GeoJSON, KML and GPX exports; the
// fixed station of each piece is its entrance.
PlacedCave placedCave(const Network& network, const std::vector<Position>& positions,
                      const std::vector<std::size_t>& piece, const CavePlaces& places,
                      std::string name);

// What the user sets for a survey's declination.
struct DeclinationChoice {
    enum class Kind { Auto, Degrees, Unknown };
    Kind kind = Kind::Auto; // from the magnetic model where the survey's piece is fixed
    double degrees = 0.0;   // east positive, for Kind::Degrees
    friend bool operator==(const DeclinationChoice&, const DeclinationChoice&) = default;
};

// "auto", "unknown" or degrees from -180 to 180; nothing for anything else.
std::optional<DeclinationChoice> parseDeclinationChoice(std::string_view text);
// The choice as typed: "auto", "unknown", "2.5".
std::string choiceText(const DeclinationChoice& choice);

// The magnetic declination a survey is drawn and exported with, and where it comes from.
struct SurveyDeclination {
    std::optional<double> degrees; // east positive; none when unknown
    std::string source;            // "set by hand", "WMM-2025", or why it is unknown
};

// Auto: the model's value for the fix of the survey's piece (`place`, none when unfixed) and
// the survey's day.
SurveyDeclination resolveDeclination(const DeclinationChoice& choice, const Georeference* place,
                                     int year, int month, int day);

// The declination to write where positions are in the projected system: relative to grid
// north, the magnetic declination less the grid convergence.
double gridDeclination(double magnetic, const Georeference& place);
// The comment beside it: "magnetic declination 3.12° (WMM-2025) less grid convergence 1.07°
// (EPSG:32633)".
std::string gridDeclinationComment(const SurveyDeclination& declination, const Georeference& place);

} // namespace vexo::cave
