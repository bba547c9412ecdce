#pragma once

#include "localdatetime.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vexo {

// "2026-12-16_093012Z_SN1234.journal": when the download began (UTC) and from which instrument,
// as the archived download it becomes will be named.
std::string journalFileName(const LocalDateTime& utc, std::string_view serial);

// The bytes of a download as they arrive, kept in the archive folder as .dmp text so that a
// crash, a kill or a power cut loses at most the last second of them. Whole entries only are
// written, so a journal cut anywhere still reads as the bytes before the cut. The file is the
// user's alone.
class DownloadJournal {
public:
    // Creates the journal; throws FileWriteError when it cannot.
    DownloadJournal(const std::filesystem::path& folder, const LocalDateTime& utc,
                    std::string_view serial);
    DownloadJournal(const DownloadJournal&) = delete;
    DownloadJournal& operator=(const DownloadJournal&) = delete;
    // Closes the file and leaves it where it is: what it holds is recovered on the next start.
    ~DownloadJournal();

    // Each throws FileWriteError when the disk refuses.
    void append(std::span<const std::uint8_t> bytes);
    // The bytes appended so far reach the disk.
    void sync();
    // The download is archived: the journal is no longer needed.
    void discard();

    const std::filesystem::path& path() const { return m_path; }
    std::size_t bytesWritten() const { return m_bytes; }

private:
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
    std::size_t m_bytes = 0;
};

} // namespace vexo
