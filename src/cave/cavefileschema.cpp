#include "cavefileschema.h"

#include "cavefile.h"
#include "localdatetime.h"

#include <array>
#include <string>

namespace vexo::cave {
namespace {

// The change an undo would take back is the newest that is not undone; undone changes are always
// the newest ones.
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE changes (
    id INTEGER PRIMARY KEY,
    label TEXT NOT NULL,
    made_at TEXT NOT NULL,
    undone INTEGER NOT NULL DEFAULT 0
);
CREATE VIEW undo_cursor AS
    SELECT coalesce(max(id), 0) AS at FROM changes WHERE undone = 0;

CREATE TABLE dumps (
    id INTEGER PRIMARY KEY,
    bytes BLOB NOT NULL,
    digest INTEGER NOT NULL,
    file_name TEXT NOT NULL,
    downloaded_at TEXT,
    serial_number TEXT NOT NULL,
    added_at TEXT NOT NULL,
    added_by INTEGER NOT NULL REFERENCES changes(id),
    removed_by INTEGER REFERENCES changes(id)
);
CREATE TABLE surveys (
    id INTEGER PRIMARY KEY,
    dump_id INTEGER NOT NULL REFERENCES dumps(id),
    section_index INTEGER NOT NULL,
    raw_name BLOB NOT NULL,
    fingerprint BLOB NOT NULL,
    added_by INTEGER NOT NULL REFERENCES changes(id),
    removed_by INTEGER REFERENCES changes(id)
);
CREATE INDEX surveys_by_fingerprint ON surveys(fingerprint);
CREATE TABLE survey_names (
    id INTEGER PRIMARY KEY,
    survey_id INTEGER NOT NULL REFERENCES surveys(id),
    name TEXT NOT NULL,
    added_by INTEGER NOT NULL REFERENCES changes(id),
    removed_by INTEGER REFERENCES changes(id)
);
CREATE TABLE ties (
    id INTEGER PRIMARY KEY,
    survey_a INTEGER NOT NULL REFERENCES surveys(id),
    station_a INTEGER NOT NULL,
    survey_b INTEGER NOT NULL REFERENCES surveys(id),
    station_b INTEGER NOT NULL,
    added_by INTEGER NOT NULL REFERENCES changes(id),
    removed_by INTEGER REFERENCES changes(id)
);

CREATE VIEW live_dumps AS SELECT dumps.* FROM dumps, undo_cursor
    WHERE added_by <= at AND (removed_by IS NULL OR removed_by > at);
CREATE VIEW live_surveys AS SELECT surveys.* FROM surveys, undo_cursor
    WHERE added_by <= at AND (removed_by IS NULL OR removed_by > at);
CREATE VIEW live_survey_names AS SELECT survey_names.* FROM survey_names, undo_cursor
    WHERE added_by <= at AND (removed_by IS NULL OR removed_by > at);
CREATE VIEW live_ties AS SELECT ties.* FROM ties, undo_cursor
    WHERE added_by <= at AND (removed_by IS NULL OR removed_by > at);
)sql";

// The edits that never touch the raw data: legs left out, surveys marked duplicates, directions
// set right, and the cave's standard deviations.
constexpr std::string_view kVersion2 = R"sql(
CREATE TABLE leg_exclusions (
    id INTEGER PRIMARY KEY,
    survey_id INTEGER NOT NULL REFERENCES surveys(id),
    leg INTEGER NOT NULL,
    reason TEXT NOT NULL,
    added_by INTEGER NOT NULL REFERENCES changes(id),
    removed_by INTEGER REFERENCES changes(id)
);
CREATE TABLE survey_duplicates (
    id INTEGER PRIMARY KEY,
    survey_id INTEGER NOT NULL REFERENCES surveys(id),
    reason TEXT NOT NULL,
    added_by INTEGER NOT NULL REFERENCES changes(id),
    removed_by INTEGER REFERENCES changes(id)
);
CREATE TABLE survey_directions (
    id INTEGER PRIMARY KEY,
    survey_id INTEGER NOT NULL REFERENCES surveys(id),
    direction INTEGER NOT NULL,
    reason TEXT NOT NULL,
    added_by INTEGER NOT NULL REFERENCES changes(id),
    removed_by INTEGER REFERENCES changes(id)
);
CREATE TABLE settings (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    value REAL NOT NULL,
    added_by INTEGER NOT NULL REFERENCES changes(id),
    removed_by INTEGER REFERENCES changes(id)
);
CREATE VIEW live_leg_exclusions AS SELECT leg_exclusions.* FROM leg_exclusions, undo_cursor
    WHERE added_by <= at AND (removed_by IS NULL OR removed_by > at);
CREATE VIEW live_survey_duplicates AS SELECT survey_duplicates.* FROM survey_duplicates, undo_cursor
    WHERE added_by <= at AND (removed_by IS NULL OR removed_by > at);
CREATE VIEW live_survey_directions AS SELECT survey_directions.* FROM survey_directions, undo_cursor
    WHERE added_by <= at AND (removed_by IS NULL OR removed_by > at);
CREATE VIEW live_settings AS SELECT settings.* FROM settings, undo_cursor
    WHERE added_by <= at AND (removed_by IS NULL OR removed_by > at);
)sql";

// The places: fixed stations (epsg 0: latitude/longitude in WGS 84, else easting/northing in that
// projected system) and the declinations set by hand (a survey without a row is "auto").
constexpr std::string_view kVersion3 = R"sql(
CREATE TABLE fixes (
    id INTEGER PRIMARY KEY,
    survey_id INTEGER NOT NULL REFERENCES surveys(id),
    station INTEGER NOT NULL,
    epsg INTEGER NOT NULL,
    latitude REAL NOT NULL,
    longitude REAL NOT NULL,
    easting REAL NOT NULL,
    northing REAL NOT NULL,
    surface REAL NOT NULL,
    added_by INTEGER NOT NULL REFERENCES changes(id),
    removed_by INTEGER REFERENCES changes(id)
);
CREATE TABLE declinations (
    id INTEGER PRIMARY KEY,
    survey_id INTEGER NOT NULL REFERENCES surveys(id),
    unknown INTEGER NOT NULL,
    degrees REAL NOT NULL,
    added_by INTEGER NOT NULL REFERENCES changes(id),
    removed_by INTEGER REFERENCES changes(id)
);
CREATE VIEW live_fixes AS SELECT fixes.* FROM fixes, undo_cursor
    WHERE added_by <= at AND (removed_by IS NULL OR removed_by > at);
CREATE VIEW live_declinations AS SELECT declinations.* FROM declinations, undo_cursor
    WHERE added_by <= at AND (removed_by IS NULL OR removed_by > at);
)sql";

constexpr std::array<std::string_view, 3> kSteps = {kVersion1, kVersion2, kVersion3};
static_assert(kSteps.size() == kCaveSchemaVersion);
constexpr std::array<std::string_view, 10> kStamped = {"fixes",
                                                       "declinations",
                                                       "ties",
                                                       "survey_names",
                                                       "leg_exclusions",
                                                       "survey_duplicates",
                                                       "survey_directions",
                                                       "settings",
                                                       "surveys",
                                                       "dumps"};

} // namespace

std::span<const std::string_view> schemaSteps() {
    return kSteps;
}

std::span<const std::string_view> changeStampedTables() {
    return kStamped;
}

void upgradeSchema(const Database& db, int fromVersion) {
    inTransaction(db, [&] {
        if (fromVersion == 0)
            db.exec("PRAGMA application_id = " + std::to_string(kCaveApplicationId));
        for (std::size_t v = static_cast<std::size_t>(fromVersion); v < kSteps.size(); ++v)
            db.exec(kSteps[v]);
        db.exec("PRAGMA user_version = " + std::to_string(kSteps.size()));
    });
}

std::int64_t beginChange(const Database& db, std::string_view label) {
    const std::int64_t at = db.integer("SELECT at FROM undo_cursor");
    // Table names come from the list above, never from outside.
    for (const std::string_view table : kStamped) {
        db.prepare("UPDATE " + std::string(table) + " SET removed_by = NULL WHERE removed_by > ?")
            .bind(1, at)
            .run();
        db.prepare("DELETE FROM " + std::string(table) + " WHERE added_by > ?").bind(1, at).run();
    }
    db.prepare("DELETE FROM changes WHERE id > ?").bind(1, at).run();
    db.prepare("INSERT INTO changes (label, made_at) VALUES (?, ?)")
        .bind(1, label)
        .bind(2, formatIsoMilliseconds(LocalDateTime::now()))
        .run();
    return db.lastInsertId();
}

} // namespace vexo::cave
