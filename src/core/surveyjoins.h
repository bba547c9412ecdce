#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexo {

// A station of a list of centrelines: the centreline's index and the station's number.
struct CentrelineStation {
    std::size_t centreline = 0;
    std::size_t station = 0;
    friend bool operator==(const CentrelineStation&, const CentrelineStation&) = default;
};

// A station held at a place: east, north and depth (positive down) in metres.
struct StationFix {
    CentrelineStation station;
    double east = 0.0;
    double north = 0.0;
    double depth = 0.0;
    std::string note; // what the fix is, for a comment beside it; "" for none
};

// A centreline's declination where the cave sets it, for each kind of reader: cavern and
// Compass turn bearings to the grid of the fixes' system only by the value given, Therion turns
// them from true to grid north itself. Each value comes with a comment saying what it is.
struct CentrelineDeclination {
    std::optional<double> cavern; // degrees east; none: no statement
    std::optional<double> therion;
    std::string cavernNote;
    std::string therionNote;
};

// A leg the user left out (a blunder), by its first station, and why ("" when not said).
struct ExcludedLeg {
    CentrelineStation from;
    std::string reason;
};

// How far the readings can be trusted (one standard deviation each): a tape reading's σ is
// `lengthFixed` + `lengthPerMetre` × its length.
struct ReadingErrors {
    double lengthFixed = 0.05;     // metres
    double lengthPerMetre = 0.005; // of the length
    double headingDegrees = 1.0;
    double depth = 0.10; // metres, of one gauge reading
};

// How centrelines are joined into one survey, a whole cave: stations that are one place, and the
// stations held fixed (one per piece of the cave); with what the user decided beside the raw
// data, and the readings' σs for the formats that take them.
struct SurveyJoins {
    std::vector<std::pair<CentrelineStation, CentrelineStation>> equates;
    std::vector<StationFix> fixes;
    // The projected system the fixes are given in (east, north as its easting and northing,
    // depth as the altitude's negative), by EPSG code; 0 for the survey's own frame.
    int epsg = 0;
    double convergence = 0.0; // of that system at the first fix, degrees
    // One per centreline where the cave sets them; empty: the metadata's declination for all.
    std::vector<CentrelineDeclination> declinations;
    std::vector<ExcludedLeg> excluded;   // written as comments or flagged, never as legs
    std::vector<std::size_t> duplicates; // centrelines that resurvey another's line
    std::optional<ReadingErrors> errors;
};

// The reason centreline `index`'s leg from station `leg` was left out, or nothing when it was not.
inline std::optional<std::string> exclusionOf(const SurveyJoins& joins, std::size_t index,
                                              std::size_t leg) {
    for (const ExcludedLeg& e : joins.excluded)
        if (e.from == CentrelineStation{index, leg})
            return e.reason;
    return std::nullopt;
}

inline bool isDuplicate(const SurveyJoins& joins, std::size_t index) {
    for (std::size_t d : joins.duplicates)
        if (d == index)
            return true;
    return false;
}

} // namespace vexo
