#pragma once

#include "savedialog.h"

#include "clock.h"
#include "decoder.h"
#include "downloadarchive.h"
#include "sectionlist.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vexo {

// A saved dump read and decoded away from the page state.
struct OpenedDump {
    std::vector<std::uint8_t> bytes;
    SectionList list;
    std::optional<DecodeStop> stop;
    QString refusal; // why the file is not opened; empty when it is
};

// What archiving a download came to: `failure` is "" when its bytes are in the archive.
struct ArchiveResult {
    ArchiveOutcome outcome;
    QString failure;
};

// The files of the Data page: asking where to save under the one rule for replacing files,
// writing away from the event loop, reading saved dumps, and the archive of downloads.
class DumpFiles {
public:
    // Files larger than this hold no dump: several times any instrument's memory as .dmp text.
    static constexpr std::uintmax_t kMaxDumpFileSize = 64u * 1024u * 1024u;

    DumpFiles(std::unique_ptr<SaveDialog> dialog, std::filesystem::path archiveFolder);
    ~DumpFiles();

    // The folder of the archived downloads: vexo-link/downloads under the user's data folder.
    static std::filesystem::path defaultArchiveFolder();
    const std::filesystem::path& archiveFolder() const { return m_archiveFolder; }

    // Asks where to save. The name gets `extension` (".dmp") when it lacks it, and then, before
    // anything is written, one question names every file of `companionsOf(path)` (the path
    // itself first) that exists; declined or cancelled gives nothing.
    QCoro::Task<std::optional<QString>>
    askWhereToSave(QString title, QString nameFilter, QString extension,
                   std::function<QStringList(const QString&)> companionsOf = {});
    QCoro::Task<std::optional<QString>> askWhichToOpen(QString title, QString filter);
    // A yes-or-no question through the same dialogs.
    QCoro::Task<bool> confirm(QString title, QString question, QString yes);

    // Runs `write` on a worker; the future holds why it failed, "" after success.
    static QFuture<QString> writeOnWorker(std::function<void()> write);

    // Reads and decodes a saved dump; refuses anything but a regular file that holds at least
    // one whole section. Safe to run on a worker.
    static std::shared_ptr<OpenedDump> readAndDecode(const QString& path, LocalDateTime now);

    // Keeps the download's bytes in the archive, unless they are there already.
    ArchiveResult archive(std::span<const std::uint8_t> bytes, const LocalDateTime& when,
                          const QString& serial) const;
    // The sections of the newest archived download of this instrument, or nothing.
    std::optional<SectionList> latestDownload(const QString& serial, const Clock& clock) const;
    // The newest archived downloads with their section counts.
    std::vector<ArchivedDump> recentDownloads(const Clock& clock) const;

private:
    std::unique_ptr<SaveDialog> m_dialog;
    std::filesystem::path m_archiveFolder;
};

// A path of the file system for a path in Qt's terms.
std::filesystem::path toFsPath(const QString& path);
QString fromFsPath(const std::filesystem::path& path);

} // namespace vexo
