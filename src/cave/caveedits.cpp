#include "caveedits.h"

#include "centreline.h"

#include <chrono>
#include <cmath>

namespace vexo::cave {
namespace {

struct LegRef {
    std::size_t survey = 0;
    std::size_t leg = 0;
    std::string label; // "ENT.3–4"
};

std::size_t surveyOrThrow(const CaveContents& contents, std::string_view name) {
    if (const auto index = findSurvey(contents, name))
        return *index;
    throw CaveError("there is no survey " + std::string(name) + " in the cave");
}

LegRef legOrThrow(const CaveContents& contents, std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        throw CaveError("\"" + std::string(name) +
                        "\" is no leg: give SURVEY.k for the leg from station k to k+1");
    const std::size_t survey = surveyOrThrow(contents, name.substr(0, dot));
    const CaveSurvey& s = contents.surveys[survey];
    const auto station = findStation(contents, name);
    if (!station || station->station >= s.section.shots.size())
        throw CaveError(s.name + " has no leg " + std::string(name.substr(dot + 1)) +
                        (s.section.shots.empty() ? ": it has no legs"
                                                 : ": its legs start at stations 0 to " +
                                                       std::to_string(s.section.shots.size() - 1)));
    return {survey, station->station,
            s.name + "." + std::to_string(station->station) + "\u2013" +
                std::to_string(station->station + 1)};
}

std::string withReason(std::string label, std::string_view reason) {
    return reason.empty() ? label : label + " (" + std::string(reason) + ")";
}

void insertTie(const Database& db, std::int64_t change, std::int64_t surveyA, std::size_t a,
               std::int64_t surveyB, std::size_t b) {
    db.prepare("INSERT INTO ties (survey_a, station_a, survey_b, station_b, added_by) "
               "VALUES (?, ?, ?, ?, ?)")
        .bind(1, surveyA)
        .bind(2, static_cast<std::int64_t>(a))
        .bind(3, surveyB)
        .bind(4, static_cast<std::int64_t>(b))
        .bind(5, change)
        .run();
}

void insertDuplicate(const Database& db, std::int64_t change, std::int64_t survey,
                     std::string_view reason) {
    db.prepare("INSERT INTO survey_duplicates (survey_id, reason, added_by) VALUES (?, ?, ?)")
        .bind(1, survey)
        .bind(2, std::string(reason))
        .bind(3, change)
        .run();
}

bool tied(const CaveContents& contents, StationRef a, StationRef b) {
    for (const CaveTie& t : contents.ties)
        if ((t.a == a && t.b == b) || (t.a == b && t.b == a))
            return true;
    return false;
}

std::int64_t secondsSinceEpoch(const LocalDateTime& t) {
    using namespace std::chrono;
    const sys_days day{year(t.year) / month(static_cast<unsigned>(t.month)) /
                       static_cast<unsigned>(t.day)};
    return day.time_since_epoch().count() * std::int64_t{86400} + t.hour * 3600 + t.minute * 60 +
           t.second;
}

double surveyLength(const Section& section) {
    double length = 0.0;
    for (std::size_t k = 0; k < section.shots.size(); ++k)
        length += legOf(k, section.shots[k]).tape;
    return length;
}

// The cave's σs under their names in the settings table.
struct Setting {
    const char* name;
    double ErrorModel::*field;
};
constexpr Setting kSettings[] = {{"sd_length_fixed", &ErrorModel::lengthFixed},
                                 {"sd_length_per_metre", &ErrorModel::lengthPerMetre},
                                 {"sd_heading_degrees", &ErrorModel::headingDegrees},
                                 {"sd_depth", &ErrorModel::depth}};

} // namespace

void excludeLeg(CaveFile& cave, std::string_view leg, std::string_view reason) {
    cave.change([&](const CaveContents& now) -> CaveFile::PlannedChange {
        const LegRef ref = legOrThrow(now, leg);
        const CaveSurvey& s = now.surveys[ref.survey];
        if (s.edits.excludedLegs.contains(ref.leg))
            throw CaveError(ref.label + " is already left out");
        return {withReason("exclude " + ref.label, reason),
                [&, ref](const Database& db, std::int64_t id) {
                    db.prepare("INSERT INTO leg_exclusions (survey_id, leg, reason, added_by) "
                               "VALUES (?, ?, ?, ?)")
                        .bind(1, s.id)
                        .bind(2, static_cast<std::int64_t>(ref.leg))
                        .bind(3, std::string(reason))
                        .bind(4, id)
                        .run();
                }};
    });
}

void includeLeg(CaveFile& cave, std::string_view leg) {
    cave.change([&](const CaveContents& now) -> CaveFile::PlannedChange {
        const LegRef ref = legOrThrow(now, leg);
        const CaveSurvey& s = now.surveys[ref.survey];
        if (!s.edits.excludedLegs.contains(ref.leg))
            throw CaveError(ref.label + " is not left out");
        return {"include " + ref.label, [&, ref](const Database& db, std::int64_t id) {
                    db.prepare("UPDATE leg_exclusions SET removed_by = ? WHERE id IN (SELECT id "
                               "FROM live_leg_exclusions WHERE survey_id = ? AND leg = ?)")
                        .bind(1, id)
                        .bind(2, s.id)
                        .bind(3, static_cast<std::int64_t>(ref.leg))
                        .run();
                }};
    });
}

void markDuplicate(CaveFile& cave, std::string_view survey, std::string_view reason) {
    cave.change([&](const CaveContents& now) -> CaveFile::PlannedChange {
        const CaveSurvey& s = now.surveys[surveyOrThrow(now, survey)];
        if (s.edits.duplicate)
            throw CaveError(s.name + " is already a duplicate");
        return {
            withReason("mark " + s.name + " a duplicate", reason),
            [&](const Database& db, std::int64_t id) { insertDuplicate(db, id, s.id, reason); }};
    });
}

void setDirection(CaveFile& cave, std::string_view survey, SurveyDirection direction,
                  std::string_view reason) {
    cave.change([&](const CaveContents& now) -> CaveFile::PlannedChange {
        const CaveSurvey& s = now.surveys[surveyOrThrow(now, survey)];
        if (s.section.direction == direction)
            throw CaveError(s.name + " is already " + std::string(textForm(direction)));
        return {withReason(s.name + " surveyed " + std::string(textForm(direction)), reason),
                [&](const Database& db, std::int64_t id) {
                    db.prepare("UPDATE survey_directions SET removed_by = ? WHERE id IN (SELECT "
                               "id FROM live_survey_directions WHERE survey_id = ?)")
                        .bind(1, id)
                        .bind(2, s.id)
                        .run();
                    // Back to what the instrument recorded is no edit left standing.
                    if (s.edits.recordedDirection == direction)
                        return;
                    db.prepare("INSERT INTO survey_directions (survey_id, direction, reason, "
                               "added_by) VALUES (?, ?, ?, ?)")
                        .bind(1, s.id)
                        .bind(2, std::int64_t{code(direction)})
                        .bind(3, std::string(reason))
                        .bind(4, id)
                        .run();
                }};
    });
}

void pairSurveys(CaveFile& cave, std::string_view out, std::string_view in) {
    cave.change([&](const CaveContents& now) -> CaveFile::PlannedChange {
        const std::size_t o = surveyOrThrow(now, out);
        const std::size_t i = surveyOrThrow(now, in);
        if (o == i)
            throw CaveError(now.surveys[o].name + " cannot be a resurvey of itself");
        const CaveSurvey& so = now.surveys[o];
        const CaveSurvey& si = now.surveys[i];
        if (so.section.direction != SurveyDirection::SURVEY_OUT)
            throw CaveError(so.name + " is surveyed in: a resurvey coming back is an out-survey "
                                      "(set its direction first where the instrument has it "
                                      "wrong)");
        if (si.edits.duplicate)
            throw CaveError(si.name + " is itself a duplicate: pair " + so.name +
                            " with the survey whose line it resurveyed");
        const StationRef outStart{o, 0}, outEnd{o, so.section.shots.size()};
        const StationRef inStart{i, 0}, inEnd{i, si.section.shots.size()};
        if (so.edits.duplicate && tied(now, outStart, inEnd) && tied(now, outEnd, inStart))
            throw CaveError(so.name + " is already a resurvey of " + si.name);
        return {so.name + " is a resurvey of " + si.name,
                [&, outStart, outEnd, inStart, inEnd](const Database& db, std::int64_t id) {
                    if (!tied(now, outStart, inEnd))
                        insertTie(db, id, so.id, outStart.station, si.id, inEnd.station);
                    if (!tied(now, outEnd, inStart))
                        insertTie(db, id, so.id, outEnd.station, si.id, inStart.station);
                    if (!so.edits.duplicate)
                        insertDuplicate(db, id, so.id, "resurvey of " + si.name);
                }};
    });
}

ErrorModel errorModel(const Database& db) {
    ErrorModel model;
    Statement s = db.prepare("SELECT value FROM live_settings WHERE name = ? "
                             "ORDER BY id DESC LIMIT 1");
    for (const Setting& setting : kSettings) {
        s.bind(1, std::string_view(setting.name));
        if (s.step())
            model.*setting.field = s.real(0);
        s.run();
    }
    return model;
}

void setErrorModel(CaveFile& cave, const ErrorModel& model) {
    // Only the part of the tape's σ that grows with the length may be 0: a reading with no
    // error at all weighs infinitely, and cavern refuses a σ of 0 in the Survex export.
    for (const Setting& setting : kSettings) {
        const double sigma = model.*setting.field;
        const bool mayBeZero = setting.field == &ErrorModel::lengthPerMetre;
        if (!std::isfinite(sigma) || !(mayBeZero ? sigma >= 0.0 : sigma > 0.0))
            throw CaveError(std::string("a standard deviation is a number ") +
                            (mayBeZero ? "of 0 or more: " : "above 0: ") + setting.name);
    }
    cave.change("set the standard deviations", [&](const Database& db, std::int64_t id) {
        db.prepare("UPDATE settings SET removed_by = ? WHERE id IN (SELECT id FROM live_settings)")
            .bind(1, id)
            .run();
        for (const Setting& setting : kSettings)
            db.prepare("INSERT INTO settings (name, value, added_by) VALUES (?, ?, ?)")
                .bind(1, std::string_view(setting.name))
                .bind(2, model.*setting.field)
                .bind(3, id)
                .run();
    });
}

void readEdits(const Database& db, CaveContents& contents,
               const std::map<std::int64_t, std::size_t>& surveyIndex) {
    contents.errors = errorModel(db);
    const auto surveyOf = [&](std::int64_t row) -> CaveSurvey* {
        const auto it = surveyIndex.find(row);
        return it == surveyIndex.end() ? nullptr : &contents.surveys[it->second];
    };
    Statement legs = db.prepare("SELECT survey_id, leg, reason FROM live_leg_exclusions");
    while (legs.step())
        if (CaveSurvey* s = surveyOf(legs.integer(0)))
            s->edits.excludedLegs[static_cast<std::size_t>(legs.integer(1))] = legs.text(2);
    Statement duplicates = db.prepare("SELECT survey_id, reason FROM live_survey_duplicates");
    while (duplicates.step())
        if (CaveSurvey* s = surveyOf(duplicates.integer(0))) {
            s->edits.duplicate = true;
            s->edits.duplicateReason = duplicates.text(1);
        }
    Statement directions =
        db.prepare("SELECT survey_id, direction, reason FROM live_survey_directions");
    while (directions.step())
        if (CaveSurvey* s = surveyOf(directions.integer(0))) {
            const auto d = surveyDirectionFromCode(static_cast<int>(directions.integer(1)));
            if (!d)
                throw CaveError(s->name + " has a direction set of no known kind");
            s->edits.recordedDirection = s->section.direction;
            s->edits.directionReason = directions.text(2);
            s->section.direction = *d;
        }
}

std::string excludedLegsNotice(const CaveContents& contents) {
    std::size_t count = 0;
    for (const CaveSurvey& s : contents.surveys)
        count += s.edits.excludedLegs.size();
    if (count == 0)
        return {};
    return std::to_string(count) + (count == 1 ? " leg" : " legs") +
           " excluded: left out of the export";
}

std::vector<PairSuggestion> suggestPairs(const CaveContents& contents) {
    constexpr std::int64_t kDay = 24 * 60 * 60;
    std::vector<PairSuggestion> out;
    for (std::size_t o = 0; o < contents.surveys.size(); ++o) {
        const CaveSurvey& so = contents.surveys[o];
        if (so.section.direction != SurveyDirection::SURVEY_OUT || so.edits.duplicate)
            continue;
        const std::int64_t outStart = secondsSinceEpoch(so.section.dateSurvey);
        const double outLength = surveyLength(so.section);
        std::optional<std::size_t> best;
        std::int64_t bestStart = 0;
        for (std::size_t i = 0; i < contents.surveys.size(); ++i) {
            const CaveSurvey& si = contents.surveys[i];
            if (si.section.direction != SurveyDirection::SURVEY_IN)
                continue;
            const std::int64_t inStart = secondsSinceEpoch(si.section.dateSurvey);
            const double inLength = surveyLength(si.section);
            if (inStart > outStart || outStart - inStart > kDay ||
                std::abs(outLength - inLength) > 0.1 * inLength)
                continue;
            if (!best || inStart > bestStart) {
                best = i;
                bestStart = inStart;
            }
        }
        if (best)
            out.push_back({o, *best});
    }
    return out;
}

std::vector<PairSuggestion> resurveys(const CaveContents& contents) {
    std::vector<PairSuggestion> out;
    for (std::size_t o = 0; o < contents.surveys.size(); ++o) {
        if (!contents.surveys[o].edits.duplicate)
            continue;
        const StationRef outStart{o, 0}, outEnd{o, contents.surveys[o].section.shots.size()};
        for (std::size_t i = 0; i < contents.surveys.size(); ++i)
            if (i != o && tied(contents, outStart, {i, contents.surveys[i].section.shots.size()}) &&
                tied(contents, outEnd, {i, 0})) {
                out.push_back({o, i});
                break;
            }
    }
    return out;
}

} // namespace vexo::cave
