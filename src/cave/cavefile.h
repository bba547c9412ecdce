#pragma once

#include "database.h"
#include "localdatetime.h"
#include "section.h"
#include "surveyjoins.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::cave {

// The cave file: one SQLite database per cave that holds the raw bytes of every dump added and,
// beside them, what the user decided (names, ties). Every change is one transaction, so there is
// no "Save" and a crash loses no edit; every change can be undone and redone, across restarts.

inline constexpr std::string_view kCaveSuffix = ".vxcave";
// The schema this build writes; a file of a later version opens read-only.
inline constexpr int kCaveSchemaVersion = 3;

// Where a dump came from: a download (its time and the instrument's serial number) or a file.
struct DumpOrigin {
    std::string fileName; // "" for a download
    std::optional<LocalDateTime> downloadedAt;
    std::string serialNumber; // "" when not known
};

struct DumpToAdd {
    std::vector<std::uint8_t> bytes; // the dump exactly as received
    DumpOrigin origin;
};

struct StoredDump {
    std::int64_t id = 0;
    std::vector<std::uint8_t> bytes; // never changed after it was added
    DumpOrigin origin;
    LocalDateTime addedAt;
};

// What the user decided about a survey, kept beside its raw data (caveedits.h makes the edits).
struct SurveyEdits {
    std::map<std::size_t, std::string> excludedLegs; // leg k (SURVEY.k to k+1): the reason given
    bool duplicate = false; // of another survey's line: not counted in the cave's length
    std::string duplicateReason;
    // The direction the instrument recorded, where the user set another (the section has that).
    std::optional<SurveyDirection> recordedDirection;
    std::string directionReason;
};

// A survey of the cave: one section of a stored dump, under a name unique in the cave.
struct CaveSurvey {
    std::int64_t id = 0;
    std::string name;    // letters, digits, '_' and '-'; unique in the cave ignoring case
    std::string rawName; // the section's own name as the dump has it (NUL padding included)
    Section section;
    std::int64_t dumpId = 0;
    SurveyEdits edits;
};

// A station of the cave: survey (index into CaveContents::surveys) and station number k.
struct StationRef {
    std::size_t survey = 0;
    std::size_t station = 0;
    friend bool operator==(const StationRef&, const StationRef&) = default;
};

// "Station a is station b".
struct CaveTie {
    StationRef a;
    StationRef b;
    std::int64_t id = 0; // its row in the file
};

// What the cave holds now, read in one go.
struct CaveContents {
    std::vector<CaveSurvey> surveys; // in the order they were added
    std::vector<CaveTie> ties;       // in the order they were made
    ReadingErrors errors;            // the cave's standard deviations
};

// "SURVEY.k" as the exports name it.
std::string stationName(const CaveContents& contents, const StationRef& station);
// The station named "SURVEY.k" or "SURVEY.end" (its last station), or nothing.
std::optional<StationRef> findStation(const CaveContents& contents, std::string_view name);
// The survey named `name` (ignoring letter case, as survey software does), or nothing.
std::optional<std::size_t> findSurvey(const CaveContents& contents, std::string_view name);
// As findStation, raising a CaveError that says what is wrong with the name.
StationRef stationOrThrow(const CaveContents& contents, std::string_view name);

// What adding did with one section: the survey it became, or the one already holding it.
struct AddedSection {
    std::string survey;
    bool added = false; // false: already in the cave
};

class CaveFile {
public:
    // A new, empty cave file; an existing file is refused.
    static CaveFile create(const std::filesystem::path& path);
    // An existing cave file. A file that is not one, or a damaged one, is refused with a
    // CaveError and left as it is; one written by a later version opens read-only.
    static CaveFile open(const std::filesystem::path& path);

    CaveFile(CaveFile&&) noexcept = default;

    const std::filesystem::path& path() const { return m_path; }
    bool readOnly() const { return m_readOnly; }
    // What the user is told on opening: "" or why the file is read-only.
    const std::string& notice() const { return m_notice; }

    CaveContents contents() const;
    std::vector<StoredDump> dumps() const;

    // Every section of each dump, in one change: a section already in the cave (same name,
    // date and shots) is not added again, and a dump none of whose sections is new is not kept.
    std::vector<AddedSection> add(const std::vector<DumpToAdd>& dumps);
    // Ties two stations given as "SURVEY.k" or "SURVEY.end".
    void tie(std::string_view a, std::string_view b);
    void untie(std::string_view a, std::string_view b);
    void rename(std::string_view survey, std::string_view newName);

    // The change an undo would take back, and the one a redo would make again ("" for none).
    std::string undoLabel() const;
    std::string redoLabel() const;
    // False when there is nothing to undo or redo.
    bool undo();
    bool redo();

    // One change of a further kind kept beside the raw data, as one transaction and one step of
    // undo: `edit` inserts rows with added_by = the change's id and marks rows it removes with
    // removed_by = that id, in tables that keep rows that way (see cavefileschema.h).
    void change(std::string_view label,
                const std::function<void(const Database& db, std::int64_t changeId)>& edit);
    // The same, checked against what the cave holds in the change's own transaction: `plan`
    // reads it, refuses with a CaveError (nothing is changed) or gives the change's label and
    // its edit, which may refer to `now`.
    struct PlannedChange {
        std::string label;
        std::function<void(const Database& db, std::int64_t changeId)> edit;
    };
    void change(const std::function<PlannedChange(const CaveContents& now)>& plan);

    const Database& database() const { return m_db; }

private:
    CaveFile(std::filesystem::path path, Database db, bool readOnly, std::string notice);
    void refuseIfReadOnly() const;
    CaveContents readContents() const;
    std::vector<StoredDump> readDumps() const;

    std::filesystem::path m_path;
    Database m_db;
    bool m_readOnly = false;
    std::string m_notice;
};

// The checks a new survey name must pass, as a message, or nothing when it is fine.
std::optional<std::string> surveyNameProblem(std::string_view name);

} // namespace vexo::cave
