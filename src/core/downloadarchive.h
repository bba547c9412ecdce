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
    LocalDateTime when;   // local time of the download, to the second
    std::string serial;   // the instrument's USB serial number; "" when it had none
    std::size_t sections; // whole sections in it; 0 when not counted
    int sequence = 1;     // 2, 3, ... for later downloads within the same second
};

// What archiving a download came to.
struct ArchiveOutcome {
    std::filesystem::path path; // the file that holds the download's bytes
    bool added = false;         // false when an archived file already held the same bytes
};

// "2026-12-16_103012_SN1234.dmp": the download's local date-time and the instrument's serial
// number, so that names sort by time; letters and digits of the serial only.
std::string archiveFileName(const LocalDateTime& when, std::string_view serial);

// The date-time and serial an archive name holds, or nothing for any other file.
std::optional<ArchivedDump> parseArchiveFileName(const std::filesystem::path& path);

// The archived downloads in `folder`, newest first, without section counts. A missing folder
// has none.
std::vector<ArchivedDump> listArchive(const std::filesystem::path& folder);

// The same, with the sections of each of the newest `limit` counted (the others are left out).
std::vector<ArchivedDump> listArchiveCounted(const std::filesystem::path& folder, std::size_t limit,
                                             const Clock& clock);

// The newest archived download of the instrument with this serial, or nothing.
std::optional<ArchivedDump> latestOf(const std::filesystem::path& folder, std::string_view serial);

// Writes the download's bytes as .dmp text into `folder` (created when missing), durably, unless
// an archived file already holds the same text. Throws FileWriteError when it cannot.
ArchiveOutcome archiveDownload(const std::filesystem::path& folder,
                               std::span<const std::uint8_t> bytes, const LocalDateTime& when,
                               std::string_view serial);

// For each section of `current`, whether `previous` lacks a section with the same name, date
// and shots.
std::vector<bool> newSince(const SectionList& current, const SectionList& previous);

} // namespace vexo
