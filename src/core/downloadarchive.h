#pragma once

#include "clock.h"
#include "localdatetime.h"
#include "sectionlist.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// One download kept in the archive folder, as its file name tells it.
struct ArchivedDump {
    std::filesystem::path path;
    LocalDateTime when;   // time of the download, to the second
    std::string serial;   // the instrument's USB serial number; "" when it had none
    std::size_t sections; // whole sections in it; 0 when not counted
    int sequence = 1;     // 2, 3, ... for later downloads within the same second
    // `when` is coordinated universal time ("Z" in the name); names of earlier versions hold
    // the local time.
    bool utc = false;
    bool counted = false; // `sections` was counted
};

// What archiving a download came to.
struct ArchiveOutcome {
    std::filesystem::path path; // the file that holds the download's bytes
    bool added = false;         // false when an archived file already held the same bytes
};

// "2026-12-16_093012Z_SN1234.dmp": the download's date-time in coordinated universal time and
// the instrument's serial number, so that names sort by time whatever the time zone; letters and
// digits of the serial only.
std::string archiveFileName(const LocalDateTime& utc, std::string_view serial);

// The date-time and serial an archive name holds (with or without the "Z" of UTC), or nothing for
// any other file.
std::optional<ArchivedDump> parseArchiveFileName(const std::filesystem::path& path);

// The archived downloads in `folder`, newest first, without section counts. A missing folder
// has none.
std::vector<ArchivedDump> listArchive(const std::filesystem::path& folder);

// The same, with the sections of each of the newest `limit` counted (the others are left out).
std::vector<ArchivedDump> listArchiveCounted(const std::filesystem::path& folder, std::size_t limit,
                                             const Clock& clock);

// The newest archived download of the instrument with this serial, or nothing.
std::optional<ArchivedDump> latestOf(const std::filesystem::path& folder, std::string_view serial);

// The sections of the newest archived download of the instrument with this serial that decoded
// whole (a download cut short, or one that held nothing, is no baseline), or nothing.
std::optional<SectionList> latestWholeDownload(const std::filesystem::path& folder,
                                               std::string_view serial, const Clock& clock);

// Creates the archive folder for the user alone; an existing folder that others may read is
// tightened once (a mark in it remembers that), so that a mode the user sets later is kept.
// Throws FileWriteError when it cannot be made.
void makePrivateFolder(const std::filesystem::path& folder);

// Writes the download's bytes as .dmp text into `folder` (created when missing), durably and
// for the user alone, unless an archived file already holds the same text. Throws
// FileWriteError when it cannot.
ArchiveOutcome archiveDownload(const std::filesystem::path& folder,
                               std::span<const std::uint8_t> bytes, const LocalDateTime& utc,
                               std::string_view serial);

// A download found in the folder at start-up that had not become an archived file: the journal
// of a download that never ended, or the temporary file of one that was not renamed.
struct RecoveredDownload {
    ArchiveOutcome outcome;
    std::size_t bytes = 0;
    bool fromJournal = false;
};

// Turns every such file into an archived download (or removes it when an archived file holds
// the same bytes, or it holds none). `utcNow` names a temporary file's download, whose name
// says nothing of it. A file that cannot be read as .dmp text is left where it is. An existing
// folder is made private (makePrivateFolder) first.
std::vector<RecoveredDownload> recoverArchive(const std::filesystem::path& folder,
                                              const LocalDateTime& utcNow);

// For each section of `current`, whether `previous` lacks a section with the same name, date
// and shots.
std::vector<bool> newSince(const SectionList& current, const SectionList& previous);

} // namespace vexo
