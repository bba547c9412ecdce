#pragma once

#include "network.h"
#include "surveyjoins.h"

namespace vexo::cave {

// How far a reading of the cave's instruments can be trusted, kept per cave; the exports
// write it where the format takes it.
using ErrorModel = ReadingErrors;

// The σ of a tape reading of `length` metres.
double lengthSigma(const ErrorModel& model, double length);

// The covariance of a leg's horizontal displacement (east, north), in m².
struct HorizontalCovariance {
    double ee = 0.0;
    double en = 0.0;
    double nn = 0.0;
    double trace() const { return ee + nn; }
};

// The tape's σ acts along the leg, the heading's across it. The horizontal length is
// √(tape² − depth change²), so along the leg it errs by tape / horizontal times the tape's
// error and depth change / horizontal times each gauge reading's; that divisor is held at a
// hundredth of the tape so that a near-vertical leg keeps a usable weight. A vertical leg has
// no heading to err: its horizontal error is the tape's, alike in every direction. A leg of no
// length (the instrument's closing shot) measures nothing: no error either.
HorizontalCovariance horizontalCovariance(const NetworkLeg& leg, const ErrorModel& model);

} // namespace vexo::cave
