#pragma once

#include "downloadjournal.h"
#include "localdatetime.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace vexo {

// Keeps the bytes of a download on disk while they arrive: what the buffer gains is written to a
// journal in the archive folder and synced twice a second, and once more when the download
// ends. The journal goes when the download is archived; otherwise it stays, and the next start
// archives what it holds.
class DownloadRecorder : public QObject {
    Q_OBJECT
public:
    explicit DownloadRecorder(std::filesystem::path folder, QObject* parent = nullptr);
    ~DownloadRecorder() override;

    // Starts a journal of `buffer`, which the download fills from empty; the buffer outlives
    // the recording.
    void begin(const std::vector<std::uint8_t>& buffer, const LocalDateTime& utc,
               const QString& serial);
    // The download ended: the rest is written and synced, and the journal removed when the
    // bytes are `archived`.
    void end(bool archived);
    bool recording() const { return m_journal != nullptr; }
    // The journal of the download under way, for tests; empty when none.
    std::filesystem::path journalPath() const;

private:
    void catchUp();

    std::filesystem::path m_folder;
    QTimer m_timer;
    const std::vector<std::uint8_t>* m_buffer = nullptr;
    std::size_t m_written = 0;
    std::unique_ptr<DownloadJournal> m_journal;
};

} // namespace vexo
