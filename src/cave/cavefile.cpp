#include "cavefile.h"

#include "caveedits.h"
#include "cavefileschema.h"
#include "centreline.h"
#include "clock.h"
#include "decoder.h"
#include "namebook.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sqlite3.h>

namespace vexo::cave {
namespace {

// The clock a dump is decoded with: the time it was added, so that it decodes the same on every
// later day (the decoder bounds the header's year by "now").
class AddedClock final : public Clock {
public:
    explicit AddedClock(LocalDateTime at)
        : m_at(at) {}
    LocalDateTime now() const override { return m_at; }

private:
    LocalDateTime m_at;
};

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// FNV-1a: a bit flipped in a stored dump, which SQLite's own check cannot see inside a value.
std::int64_t digestOf(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return std::bit_cast<std::int64_t>(h);
}

// What makes a section the same as one already in the cave: its name, date, direction and shots.
std::vector<std::uint8_t> fingerprintOf(const Section& section) {
    std::vector<std::uint8_t> out;
    const auto put = [&](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put(section.name.size(), 4);
    out.insert(out.end(), section.name.begin(), section.name.end());
    const LocalDateTime& d = section.dateSurvey;
    for (const int v : {d.year, d.month, d.day, d.hour, d.minute, d.second})
        put(static_cast<std::uint32_t>(v), 4);
    put(static_cast<std::uint64_t>(code(section.direction)), 1);
    for (const Shot& s : section.shots) {
        put(static_cast<std::uint64_t>(code(s.typeShot)), 1);
        for (const std::int16_t v :
             {s.headingIn, s.headingOut, s.pitchIn, s.pitchOut, s.temperature})
            put(static_cast<std::uint16_t>(v), 2);
        for (const std::uint8_t v : {s.hr, s.min, s.sec, s.marker})
            put(v, 1);
        for (const double v : {s.length, s.depthIn, s.depthOut})
            put(std::bit_cast<std::uint64_t>(v), 8);
    }
    return out;
}

std::optional<LocalDateTime> parseTime(const std::string& text) {
    int y, mo, d, h, mi, s, ms;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%d", &y, &mo, &d, &h, &mi, &s, &ms) != 7)
        return std::nullopt;
    return LocalDateTime::fromComponents(y, mo, d, h, mi, s, ms);
}

SectionList decodeStored(std::span<const std::uint8_t> bytes, const LocalDateTime& addedAt) {
    SectionList list;
    analyzeTransferBuffer(bytes, list, AddedClock(addedAt));
    return list;
}

std::string displayName(const std::filesystem::path& path) {
    return path.string();
}

CaveError damaged(const std::filesystem::path& path, const std::string& why) {
    return CaveError(displayName(path) + " is damaged (" + why +
                     "): it is refused and left as it is");
}

// Every stored dump against the digest taken when it was added.
void checkDumps(const Database& db, const std::filesystem::path& path) {
    Statement dumps = db.prepare("SELECT id, bytes, digest FROM dumps");
    while (dumps.step())
        if (digestOf(dumps.blob(1)) != dumps.integer(2))
            throw damaged(path, "the raw bytes of dump " + std::to_string(dumps.integer(0)) +
                                    " are not those that were added");
}

CaveError notACave(const std::filesystem::path& path) {
    return CaveError(displayName(path) + " is not a cave file");
}

// The live surveys' ids, names and where their sections are, in the order added.
struct SurveyRow {
    std::int64_t id;
    std::int64_t dumpId;
    std::size_t sectionIndex;
    std::vector<std::uint8_t> rawName;
    std::string name;
    std::int64_t nameRow;
};

std::vector<SurveyRow> liveSurveys(const Database& db) {
    Statement s = db.prepare(
        "SELECT s.id, s.dump_id, s.section_index, s.raw_name, n.name, n.id FROM live_surveys s "
        "JOIN live_survey_names n ON n.survey_id = s.id ORDER BY s.id");
    std::vector<SurveyRow> rows;
    while (s.step())
        rows.push_back({s.integer(0), s.integer(1), static_cast<std::size_t>(s.integer(2)),
                        s.blob(3), s.text(4), s.integer(5)});
    return rows;
}

// Each live survey has one live name, one a new name could be, unique ignoring case: names go
// into the exports as they are, so no file may bring in one that reads as more than a name.
void checkSurveyNames(const Database& db, const std::vector<SurveyRow>& rows,
                      const std::filesystem::path& path) {
    std::set<std::int64_t> ids;
    std::set<std::string> names;
    for (const SurveyRow& row : rows) {
        if (surveyNameProblem(row.name))
            throw damaged(path,
                          "survey " + std::to_string(row.id) + " has a name no survey can have");
        if (!names.insert(lowerCase(row.name)).second)
            throw damaged(path, "two surveys are named " + row.name);
        ids.insert(row.id);
    }
    if (ids.size() != rows.size() ||
        static_cast<std::int64_t>(rows.size()) != db.integer("SELECT count(*) FROM live_surveys"))
        throw damaged(path, "a survey has no name, or more than one");
}

// The legs left out are legs of their surveys, and the σs numbers of 0 or more.
void checkEdits(const CaveContents& contents, const std::filesystem::path& path) {
    for (const CaveSurvey& s : contents.surveys)
        if (!s.edits.excludedLegs.empty() &&
            s.edits.excludedLegs.rbegin()->first >= s.section.shots.size())
            throw damaged(path, s.name + " has a leg left out that it does not have");
    const ReadingErrors& e = contents.errors;
    for (const double sigma : {e.lengthFixed, e.lengthPerMetre, e.headingDegrees, e.depth})
        if (!(sigma >= 0.0) || !std::isfinite(sigma))
            throw damaged(path,
                          "a standard deviation of the readings is not a number of 0 or more");
}

std::string stationText(std::string_view survey, std::size_t station) {
    return std::string(survey) + "." + std::to_string(station);
}

} // namespace

std::string stationName(const CaveContents& contents, const StationRef& station) {
    return stationText(contents.surveys.at(station.survey).name, station.station);
}

std::optional<std::size_t> findSurvey(const CaveContents& contents, std::string_view name) {
    const std::string wanted = lowerCase(name);
    for (std::size_t i = 0; i < contents.surveys.size(); ++i)
        if (lowerCase(contents.surveys[i].name) == wanted)
            return i;
    return std::nullopt;
}

std::optional<StationRef> findStation(const CaveContents& contents, std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const auto survey = findSurvey(contents, name.substr(0, dot));
    if (!survey)
        return std::nullopt;
    const std::size_t last = contents.surveys[*survey].section.shots.size();
    const std::string_view k = name.substr(dot + 1);
    if (k == "end")
        return StationRef{*survey, last};
    if (k.empty() || k.size() > 9 ||
        !std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::size_t station = std::stoul(std::string(k));
    if (station > last)
        return std::nullopt;
    return StationRef{*survey, station};
}

std::optional<std::string> surveyNameProblem(std::string_view name) {
    if (name.empty())
        return "a survey name cannot be empty";
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
    if (!plain || name.front() == '-')
        return "a survey name holds letters, digits, '_' and '-' (not first), not \"" +
               std::string(name) + "\"";
    return std::nullopt;
}

CaveFile::CaveFile(std::filesystem::path path, Database db, bool readOnly, std::string notice)
    : m_path(std::move(path))
    , m_db(std::move(db))
    , m_readOnly(readOnly)
    , m_notice(std::move(notice)) {}

CaveFile CaveFile::create(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || std::filesystem::is_symlink(path, ec))
        throw CaveError(displayName(path) + " already exists");
    try {
        Database db(path, Database::Mode::Create);
        upgradeSchema(db, 0);
        return CaveFile(path, std::move(db), false, {});
    } catch (const DatabaseError& e) {
        std::filesystem::remove(path, ec);
        throw CaveError("cannot make " + displayName(path) + ": " + e.what());
    }
}

CaveFile CaveFile::open(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw CaveError(displayName(path) + ": no such file");
    if (!std::filesystem::is_regular_file(path, ec))
        throw notACave(path);

    std::optional<Database> db;
    try {
        db.emplace(path, Database::Mode::ReadWrite);
    } catch (const DatabaseError&) {
        try {
            db.emplace(path, Database::Mode::ReadOnly);
        } catch (const DatabaseError& e) {
            throw CaveError("cannot open " + displayName(path) + ": " + e.what());
        }
    }
    bool readOnly = db->readOnly();
    std::string notice;
    if (readOnly)
        notice = displayName(path) + " cannot be written here: it is open read-only";

    std::int64_t version = 0;
    try {
        if (db->integer("PRAGMA application_id") != kCaveApplicationId)
            throw notACave(path);
        version = db->integer("PRAGMA user_version");
        if (version < 1)
            throw notACave(path);
        Statement check = db->prepare("PRAGMA integrity_check");
        if (check.step() && check.text(0) != "ok")
            throw damaged(path, check.text(0));
        // The tables of a later version are its own; the dumps of a known one are checked.
        if (version <= kCaveSchemaVersion)
            checkDumps(*db, path);
    } catch (const DatabaseError& e) {
        if (e.code() == SQLITE_NOTADB)
            throw notACave(path);
        if (e.code() == SQLITE_CORRUPT)
            throw damaged(path, e.what());
        throw CaveError("cannot read " + displayName(path) + ": " + e.what());
    }
    if (version > kCaveSchemaVersion) {
        db.reset();
        db.emplace(path, Database::Mode::ReadOnly);
        readOnly = true;
        notice = displayName(path) + " was written by a later Vexo Link (cave file version " +
                 std::to_string(version) + "): it is open read-only";
    } else if (version < kCaveSchemaVersion) {
        // An earlier version's file that cannot be written here is read through a copy in
        // memory brought up to date; the file itself stays as it is.
        if (readOnly) {
            Database copy = db->inMemoryCopy();
            db.reset();
            db.emplace(std::move(copy));
        }
        upgradeSchema(*db, static_cast<int>(version));
    }
    CaveFile cave(path, std::move(*db), readOnly, notice);
    // Rows no change of ours could have made refuse the file now, not at its first use.
    if (version <= kCaveSchemaVersion)
        cave.contents();
    return cave;
}

void CaveFile::refuseIfReadOnly() const {
    if (m_readOnly)
        throw CaveError(m_notice + "; nothing was changed");
}

CaveContents CaveFile::contents() const {
    return inSavepoint(m_db, [&] { return readContents(); });
}

CaveContents CaveFile::readContents() const {
    CaveContents contents;
    std::map<std::int64_t, SectionList> decoded;
    Statement dump = m_db.prepare("SELECT bytes, added_at FROM dumps WHERE id = ?");
    std::map<std::int64_t, std::size_t> indexOf;
    const std::vector<SurveyRow> rows = liveSurveys(m_db);
    checkSurveyNames(m_db, rows, m_path);
    for (const SurveyRow& row : rows) {
        auto found = decoded.find(row.dumpId);
        if (found == decoded.end()) {
            dump.bind(1, row.dumpId);
            SectionList list;
            if (dump.step())
                list = decodeStored(dump.blob(0),
                                    parseTime(dump.text(1)).value_or(LocalDateTime::now()));
            dump.run();
            found = decoded.emplace(row.dumpId, std::move(list)).first;
        }
        const auto& sections = found->second.sections;
        if (row.sectionIndex >= sections.size())
            throw damaged(m_path, "survey " + row.name + " has no section in its dump");
        indexOf[row.id] = contents.surveys.size();
        contents.surveys.push_back({row.id,
                                    row.name,
                                    std::string(row.rawName.begin(), row.rawName.end()),
                                    sections[row.sectionIndex],
                                    row.dumpId,
                                    {}});
    }
    Statement ties = m_db.prepare(
        "SELECT survey_a, station_a, survey_b, station_b, id FROM live_ties ORDER BY id");
    // A tie names stations the cave has: ties are made to live surveys, and undone before them.
    const auto tiedStation = [&](std::int64_t survey, std::int64_t station) {
        const auto found = indexOf.find(survey);
        if (found == indexOf.end())
            throw damaged(m_path, "a tie names a survey the cave does not hold");
        const CaveSurvey& s = contents.surveys[found->second];
        if (station < 0 || static_cast<std::size_t>(station) > s.section.shots.size())
            throw damaged(m_path, "a tie names station " + std::to_string(station) + " of " +
                                      s.name + ", whose stations are 0 to " +
                                      std::to_string(s.section.shots.size()));
        return StationRef{found->second, static_cast<std::size_t>(station)};
    };
    while (ties.step())
        contents.ties.push_back({tiedStation(ties.integer(0), ties.integer(1)),
                                 tiedStation(ties.integer(2), ties.integer(3)), ties.integer(4)});
    try {
        readEdits(m_db, contents, indexOf);
    } catch (const CaveError& e) {
        throw damaged(m_path, e.what());
    }
    checkEdits(contents, m_path);
    return contents;
}

std::vector<StoredDump> CaveFile::dumps() const {
    return inSavepoint(m_db, [&] { return readDumps(); });
}

std::vector<StoredDump> CaveFile::readDumps() const {
    Statement s = m_db.prepare("SELECT id, bytes, file_name, downloaded_at, serial_number, "
                               "added_at FROM live_dumps ORDER BY id");
    std::vector<StoredDump> out;
    while (s.step()) {
        DumpOrigin origin{s.text(2), s.isNull(3) ? std::nullopt : parseTime(s.text(3)), s.text(4)};
        out.push_back({s.integer(0), s.blob(1), std::move(origin),
                       parseTime(s.text(5)).value_or(LocalDateTime{})});
    }
    return out;
}

std::vector<AddedSection> CaveFile::add(const std::vector<DumpToAdd>& dumps) {
    refuseIfReadOnly();
    const LocalDateTime now = LocalDateTime::now();
    std::vector<AddedSection> results;
    inTransaction(m_db, [&] {
        NameBook names;
        std::map<std::vector<std::uint8_t>, std::string> known;
        for (const SurveyRow& row : liveSurveys(m_db))
            names.claim(row.name);
        Statement fingerprints = m_db.prepare("SELECT s.fingerprint, n.name FROM live_surveys s "
                                              "JOIN live_survey_names n ON n.survey_id = s.id");
        while (fingerprints.step())
            known.emplace(fingerprints.blob(0), fingerprints.text(1));

        std::optional<std::int64_t> changeId;
        std::size_t added = 0;
        std::string firstName;
        for (const DumpToAdd& dump : dumps) {
            const SectionList list = decodeStored(dump.bytes, now);
            std::optional<std::int64_t> dumpId;
            for (std::size_t i = 0; i < list.sections.size(); ++i) {
                const Section& section = list.sections[i];
                auto fingerprint = fingerprintOf(section);
                if (const auto it = known.find(fingerprint); it != known.end()) {
                    results.push_back({it->second, false});
                    continue;
                }
                if (!changeId)
                    changeId = beginChange(m_db, "add");
                if (!dumpId) {
                    Statement insert = m_db.prepare(
                        "INSERT INTO dumps (bytes, digest, file_name, downloaded_at, "
                        "serial_number, added_at, added_by) VALUES (?, ?, ?, ?, ?, ?, ?)");
                    insert.bind(1, dump.bytes).bind(2, digestOf(dump.bytes));
                    insert.bind(3, dump.origin.fileName);
                    if (dump.origin.downloadedAt)
                        insert.bind(4, formatIsoMilliseconds(*dump.origin.downloadedAt));
                    else
                        insert.bindNull(4);
                    insert.bind(5, dump.origin.serialNumber);
                    insert.bind(6, formatIsoMilliseconds(now)).bind(7, *changeId).run();
                    dumpId = m_db.lastInsertId();
                }
                const std::vector<std::uint8_t> rawName(section.name.begin(), section.name.end());
                m_db.prepare("INSERT INTO surveys (dump_id, section_index, raw_name, "
                             "fingerprint, added_by) VALUES (?, ?, ?, ?, ?)")
                    .bind(1, *dumpId)
                    .bind(2, static_cast<std::int64_t>(i))
                    .bind(3, rawName)
                    .bind(4, fingerprint)
                    .bind(5, *changeId)
                    .run();
                const std::int64_t surveyId = m_db.lastInsertId();
                const std::string name = names.claim(surveyNameBase(section.name));
                m_db.prepare(
                        "INSERT INTO survey_names (survey_id, name, added_by) VALUES (?, ?, ?)")
                    .bind(1, surveyId)
                    .bind(2, name)
                    .bind(3, *changeId)
                    .run();
                known.emplace(std::move(fingerprint), name);
                results.push_back({name, true});
                if (added++ == 0)
                    firstName = name;
            }
        }
        if (changeId)
            m_db.prepare("UPDATE changes SET label = ? WHERE id = ?")
                .bind(1,
                      added == 1 ? "add " + firstName : "add " + std::to_string(added) + " surveys")
                .bind(2, *changeId)
                .run();
    });
    return results;
}

StationRef stationOrThrow(const CaveContents& contents, std::string_view name) {
    if (const auto station = findStation(contents, name))
        return *station;
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        throw CaveError("\"" + std::string(name) + "\" is no station: give SURVEY.k or SURVEY.end");
    const auto survey = findSurvey(contents, name.substr(0, dot));
    if (!survey)
        throw CaveError("there is no survey " + std::string(name.substr(0, dot)) + " in the cave");
    throw CaveError(contents.surveys[*survey].name + " has no station " +
                    std::string(name.substr(dot + 1)) + ": its stations are 0 to " +
                    std::to_string(contents.surveys[*survey].section.shots.size()) + " and end");
}

namespace {

bool sameTie(const CaveTie& tie, const StationRef& a, const StationRef& b) {
    return (tie.a == a && tie.b == b) || (tie.a == b && tie.b == a);
}

// Whether a and b are one station through ties, directly or through others.
bool oneStation(const CaveContents& contents, const StationRef& a, const StationRef& b) {
    std::vector<StationRef> reached{a};
    for (std::size_t i = 0; i < reached.size(); ++i) {
        if (reached[i] == b)
            return true;
        for (const CaveTie& t : contents.ties)
            for (const auto& [from, to] : {std::pair(t.a, t.b), std::pair(t.b, t.a)})
                if (from == reached[i] &&
                    std::find(reached.begin(), reached.end(), to) == reached.end())
                    reached.push_back(to);
    }
    return false;
}

// Two stations named on the command line or in the window, as the cave has them.
struct StationPair {
    StationRef a, b;
    std::string label; // "ENT.5 = GAL.0"
    std::optional<std::int64_t> tieId;
};

StationPair pairOf(const CaveContents& contents, std::string_view a, std::string_view b) {
    StationPair pair{stationOrThrow(contents, a), stationOrThrow(contents, b), {}, {}};
    pair.label = stationName(contents, pair.a) + " = " + stationName(contents, pair.b);
    for (const CaveTie& t : contents.ties)
        if (sameTie(t, pair.a, pair.b))
            pair.tieId = t.id;
    return pair;
}

} // namespace

// The checks of a change read the cave in the transaction that makes it, so that no other
// program's change can come between them.
void CaveFile::tie(std::string_view a, std::string_view b) {
    refuseIfReadOnly();
    inTransaction(m_db, [&] {
        const CaveContents now = contents();
        const StationPair pair = pairOf(now, a, b);
        if (pair.a == pair.b)
            throw CaveError(stationName(now, pair.a) + " cannot be tied to itself");
        if (pair.tieId)
            throw CaveError(pair.label + ": these stations are already tied");
        // Through other ties they are one already: another tie would be a loop of no leg.
        if (oneStation(now, pair.a, pair.b))
            throw CaveError(pair.label + ": these stations are already one through other ties");
        const std::int64_t id = beginChange(m_db, "tie " + pair.label);
        m_db.prepare("INSERT INTO ties (survey_a, station_a, survey_b, station_b, added_by) "
                     "VALUES (?, ?, ?, ?, ?)")
            .bind(1, now.surveys[pair.a.survey].id)
            .bind(2, static_cast<std::int64_t>(pair.a.station))
            .bind(3, now.surveys[pair.b.survey].id)
            .bind(4, static_cast<std::int64_t>(pair.b.station))
            .bind(5, id)
            .run();
    });
}

void CaveFile::untie(std::string_view a, std::string_view b) {
    refuseIfReadOnly();
    inTransaction(m_db, [&] {
        const StationPair pair = pairOf(contents(), a, b);
        if (!pair.tieId)
            throw CaveError(pair.label + ": these stations are not tied");
        const std::int64_t id = beginChange(m_db, "untie " + pair.label);
        m_db.prepare("UPDATE ties SET removed_by = ? WHERE id = ?")
            .bind(1, id)
            .bind(2, *pair.tieId)
            .run();
    });
}

void CaveFile::rename(std::string_view survey, std::string_view newName) {
    refuseIfReadOnly();
    inTransaction(m_db, [&] {
        const CaveContents now = contents();
        const auto index = findSurvey(now, survey);
        if (!index)
            throw CaveError("there is no survey " + std::string(survey) + " in the cave");
        if (const auto problem = surveyNameProblem(newName))
            throw CaveError(*problem);
        const CaveSurvey& s = now.surveys[*index];
        if (s.name == newName)
            throw CaveError(s.name + " is already named so");
        if (const auto other = findSurvey(now, newName); other && *other != *index)
            throw CaveError("the cave already has a survey " + now.surveys[*other].name +
                            " (names are compared ignoring letter case)");
        const std::int64_t id =
            beginChange(m_db, "rename " + s.name + " to " + std::string(newName));
        m_db.prepare("UPDATE survey_names SET removed_by = ? WHERE id IN "
                     "(SELECT id FROM live_survey_names WHERE survey_id = ?)")
            .bind(1, id)
            .bind(2, s.id)
            .run();
        m_db.prepare("INSERT INTO survey_names (survey_id, name, added_by) VALUES (?, ?, ?)")
            .bind(1, s.id)
            .bind(2, newName)
            .bind(3, id)
            .run();
    });
}

void CaveFile::change(std::string_view label,
                      const std::function<void(const Database&, std::int64_t)>& edit) {
    refuseIfReadOnly();
    inTransaction(m_db, [&] { edit(m_db, beginChange(m_db, label)); });
}

void CaveFile::change(const std::function<PlannedChange(const CaveContents&)>& plan) {
    refuseIfReadOnly();
    inTransaction(m_db, [&] {
        const CaveContents now = contents();
        const PlannedChange planned = plan(now);
        planned.edit(m_db, beginChange(m_db, planned.label));
    });
}

std::string CaveFile::undoLabel() const {
    Statement s = m_db.prepare("SELECT label FROM changes, undo_cursor WHERE id = at");
    return s.step() ? s.text(0) : std::string();
}

std::string CaveFile::redoLabel() const {
    Statement s = m_db.prepare("SELECT label FROM changes WHERE undone = 1 ORDER BY id LIMIT 1");
    return s.step() ? s.text(0) : std::string();
}

namespace {

// Marks the change `pick` selects (none when it gives NULL or no row) as undone or not.
bool markChange(const Database& db, std::string_view pick, bool undone) {
    bool done = false;
    inTransaction(db, [&] {
        Statement s = db.prepare(pick);
        if (!s.step() || s.isNull(0))
            return;
        const std::int64_t id = s.integer(0);
        db.prepare("UPDATE changes SET undone = ? WHERE id = ?")
            .bind(1, std::int64_t{undone})
            .bind(2, id)
            .run();
        done = true;
    });
    return done;
}

} // namespace

bool CaveFile::undo() {
    refuseIfReadOnly();
    return markChange(m_db, "SELECT nullif(at, 0) FROM undo_cursor", true);
}

bool CaveFile::redo() {
    refuseIfReadOnly();
    return markChange(m_db, "SELECT min(id) FROM changes WHERE undone = 1", false);
}

} // namespace vexo::cave
