#include "placement.h"

#include "centreline.h"
#include "layout.h"
#include "loops.h"
#include "magneticmodel.h"
#include "text.h"

#include <cstdio>
#include <set>

namespace vexo::cave {
namespace {

std::string twoDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

std::size_t CavePlaces::fixedCount() const {
    std::size_t count = 0;
    for (const auto& p : pieces)
        count += p.has_value();
    return count;
}

const Georeference* CavePlaces::of(std::size_t piece) const {
    return piece < pieces.size() && pieces[piece] ? &*pieces[piece] : nullptr;
}

CavePlaces placePieces(const Network& network, const std::vector<Position>& positions,
                       const std::vector<std::size_t>& piece, std::size_t pieces,
                       const std::vector<Fix>& fixes) {
    const auto index = stationIndex(network);
    CavePlaces places;
    places.pieces.resize(pieces);
    places.fixes.resize(pieces);
    for (const Fix& fix : fixes) {
        const auto found = index.find(fix.station);
        if (found == index.end()) {
            places.unused.push_back(fix.station + ": no such station in the cave");
            continue;
        }
        const std::size_t p = piece[found->second];
        if (places.fixes[p]) {
            places.unused.push_back(fix.station + ": its piece is fixed at " +
                                    places.fixes[p]->station);
            continue;
        }
        places.pieces[p].emplace(fix, positions[found->second], places.epsg);
        places.fixes[p] = fix;
        places.epsg = places.pieces[p]->epsg();
    }
    return places;
}

PlacedCave placedCave(const Network& network, const std::vector<Position>& positions,
                      const std::vector<std::size_t>& piece, const CavePlaces& places,
                      std::string name) {
    PlacedCave cave;
    cave.name = std::move(name);
    std::set<std::string, std::less<>> placed;
    for (std::size_t i = 0; i < network.stations.size(); ++i) {
        const Georeference* place = places.of(piece[i]);
        if (!place)
            continue;
        const std::string& station = network.stations[i];
        const std::string survey = surveyOfStation(station);
        if (cave.surveys.empty() || cave.surveys.back() != survey)
            cave.surveys.push_back(survey);
        cave.stations.push_back({station, survey, place->geographic(positions[i]),
                                 positions[i].depth, place->altitude(positions[i]),
                                 places.fixes[piece[i]]->station == station});
        placed.insert(station);
    }
    for (const NetworkLeg& leg : network.legs)
        if (placed.contains(leg.from) && placed.contains(leg.to))
            cave.legs.push_back({leg.survey, leg.from, leg.to, leg.fromDepth, leg.toDepth});
    return cave;
}

std::optional<DeclinationChoice> parseDeclinationChoice(std::string_view text) {
    if (text == "auto")
        return DeclinationChoice{};
    if (text == "unknown")
        return DeclinationChoice{DeclinationChoice::Kind::Unknown};
    if (const auto degrees = parseDeclination(text))
        return DeclinationChoice{DeclinationChoice::Kind::Degrees, *degrees};
    return std::nullopt;
}

std::string choiceText(const DeclinationChoice& choice) {
    switch (choice.kind) {
    case DeclinationChoice::Kind::Auto:
        return "auto";
    case DeclinationChoice::Kind::Unknown:
        return "unknown";
    case DeclinationChoice::Kind::Degrees:
        break;
    }
    return formatNumber(choice.degrees);
}

SurveyDeclination resolveDeclination(const DeclinationChoice& choice, const Georeference* place,
                                     int year, int month, int day) {
    switch (choice.kind) {
    case DeclinationChoice::Kind::Degrees:
        return {choice.degrees, "set by hand"};
    case DeclinationChoice::Kind::Unknown:
        return {std::nullopt, "unknown (set by hand)"};
    case DeclinationChoice::Kind::Auto:
        break;
    }
    if (!place)
        return {std::nullopt, "unknown: its piece of the cave is not fixed"};
    const GeoPoint at = place->fixedPlace();
    if (const auto d = worldMagneticDeclination(at.latitude, at.longitude, place->fix().surface,
                                                decimalYear(year, month, day)))
        return {d->degrees, d->model};
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    return {std::nullopt, std::string("unknown: its date ") + date +
                              " is outside the magnetic models' span (2020–2030)"};
}

double gridDeclination(double magnetic, const Georeference& place) {
    return magnetic - place.convergence();
}

std::string gridDeclinationComment(const SurveyDeclination& declination,
                                   const Georeference& place) {
    return "magnetic declination " + twoDecimals(declination.degrees.value_or(0.0)) + "° (" +
           declination.source + ") less grid convergence " + twoDecimals(place.convergence()) +
           "° (EPSG:" + std::to_string(place.epsg()) + ")";
}

} // namespace vexo::cave
