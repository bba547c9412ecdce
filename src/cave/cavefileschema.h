#pragma once

#include "database.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vexo::cave {

// The cave file's tables. What the user decides is kept as rows stamped with the change that
// made them (added_by) and the change that took them away (removed_by, NULL while they stand):
// an undo marks the last change undone, and a row is live when its change is not undone and no
// change that is not undone removed it. The views live_TABLE hold the live rows. A new change
// first drops what the undone changes made (they can no longer be redone).

// "VXCV": a SQLite file of this application.
inline constexpr std::int64_t kCaveApplicationId = 0x56584356;

// The schema of each version, in order: the statements that bring a file of version i to
// version i + 1 (the first makes a new file). A later version appends its step.
std::span<const std::string_view> schemaSteps();

// The tables whose rows are stamped with changes, those that refer to others first.
std::span<const std::string_view> changeStampedTables();

// Brings the file up to the newest version, in one transaction.
void upgradeSchema(const Database& db, int fromVersion);

// Drops what undone changes made, then starts a change: its id.
std::int64_t beginChange(const Database& db, std::string_view label);

} // namespace vexo::cave
