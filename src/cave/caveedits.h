#pragma once

#include "cavefile.h"
#include "errormodel.h"
#include "section.h"

#include <cstddef>
#include <map>
#include <string_view>
#include <vector>

namespace vexo::cave {

// The edits that never touch the raw data: a leg left out (a blunder) and taken in again, a
// survey marked a duplicate of another's line, a survey's direction set right where the
// instrument recorded it wrong, the cave's standard deviations. Each is one change of the cave
// file, undone and redone as every other; a reason may be given ("" for none). A leg is named
// by its first station, "SURVEY.k" for the leg from k to k + 1. Refusals are CaveErrors.
void excludeLeg(CaveFile& cave, std::string_view leg, std::string_view reason = {});
void includeLeg(CaveFile& cave, std::string_view leg);
void markDuplicate(CaveFile& cave, std::string_view survey, std::string_view reason = {});
void setDirection(CaveFile& cave, std::string_view survey, SurveyDirection direction,
                  std::string_view reason = {});

// "Resurvey of…": OUT surveyed IN's line coming back. Ties OUT.0 = IN.end and OUT.end = IN.0
// (those not tied already) and marks OUT a duplicate, in one change.
void pairSurveys(CaveFile& cave, std::string_view out, std::string_view in);

// The cave's standard deviations: the defaults until set.
ErrorModel errorModel(const Database& db);
// Each σ is above 0 but the tape's per metre, which may be 0; another is refused.
void setErrorModel(CaveFile& cave, const ErrorModel& model);

// Fills every survey's SurveyEdits and the cave's σs from the file, and gives each section the
// direction the user set: `surveyIndex` maps the surveys' rows to their places in `contents`.
// A direction of no known kind is refused with a CaveError.
void readEdits(const Database& db, CaveContents& contents,
               const std::map<std::int64_t, std::size_t>& surveyIndex);

// What the exports tell the user of the legs they leave out: "" for none, else "3 legs
// excluded: left out of the export".
std::string excludedLegsNotice(const CaveContents& contents);

// An out-survey that likely resurveyed an in-survey's line: it started within 24 hours after
// the in-survey and their lengths agree within 10 % (of the in-survey's). Indices into
// CaveContents::surveys.
struct PairSuggestion {
    std::size_t out = 0;
    std::size_t in = 0;
};
// Each out-survey not yet a duplicate with the latest in-survey before it that fits.
std::vector<PairSuggestion> suggestPairs(const CaveContents& contents);

// The pairs made: each duplicate survey tied end to end with the survey whose line it
// resurveyed (OUT.0 = IN.end, OUT.end = IN.0).
std::vector<PairSuggestion> resurveys(const CaveContents& contents);

} // namespace vexo::cave
