#include "downloadrecorder.h"

#include "filewriter.h"
#include "logging.h"

#include <chrono>
#include <span>

namespace vexo {

using namespace std::chrono_literals;

DownloadRecorder::DownloadRecorder(std::filesystem::path folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder)) {
    // Well within the second that a crash may cost.
    m_timer.setInterval(500ms);
    connect(&m_timer, &QTimer::timeout, this, &DownloadRecorder::catchUp);
}

DownloadRecorder::~DownloadRecorder() = default;

void DownloadRecorder::begin(const std::vector<std::uint8_t>& buffer, const LocalDateTime& utc,
                             const QString& serial) {
    m_journal.reset();
    m_buffer = &buffer;
    m_written = 0;
    try {
        m_journal = std::make_unique<DownloadJournal>(m_folder, utc, serial.toStdString());
        m_timer.start();
    } catch (const FileWriteError& e) {
        // The download goes on; it is archived when it ends, as far as the disk allows.
        qCWarning(exportLog) << "no journal of the download:" << e.what();
    }
}

void DownloadRecorder::catchUp() {
    if (!m_journal || !m_buffer)
        return;
    try {
        // The buffer only grows during a download; a smaller one is a new answer's.
        if (m_buffer->size() > m_written) {
            m_journal->append(std::span(*m_buffer).subspan(m_written));
            m_written = m_buffer->size();
        }
        m_journal->sync();
    } catch (const FileWriteError& e) {
        qCWarning(exportLog) << "the download journal stopped:" << e.what();
        m_timer.stop();
        m_journal.reset();
    }
}

void DownloadRecorder::end(bool archived) {
    m_timer.stop();
    if (!m_journal)
        return;
    catchUp();
    if (m_journal && archived)
        m_journal->discard();
    m_journal.reset();
    m_buffer = nullptr;
}

std::filesystem::path DownloadRecorder::journalPath() const {
    return m_journal ? m_journal->path() : std::filesystem::path();
}

} // namespace vexo
