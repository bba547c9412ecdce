#pragma once

#include "placedcave.h"

#include <string>

namespace vexo::cave {

// GeoJSON (RFC 7946, longitude/latitude/altitude in WGS 84): one LineString per leg with
// survey, from, to, fromDepth and toDepth, one Point per station with name, depth, altitude.
std::string toGeoJson(const PlacedCave& cave);

// KML 2.2: a folder per survey holding its legs (LineStrings at their altitude) and its
// stations (placemarks), the entrance marked with a style and description of its own.
std::string toKml(const PlacedCave& cave);

// GPX 1.1: every station a waypoint with its elevation, every survey a track.
std::string toGpx(const PlacedCave& cave);

} // namespace vexo::cave
