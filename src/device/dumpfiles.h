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
    QString refusal;                   // why the file is not opened; empty when it is
    std::size_t sectionsAfterYear = 0; // left out for a date after this year
};

// What archiving a download came to: `failure` is "" when its bytes are in the archive.
struct ArchiveResult {
    ArchiveOutcome outcome;
    QString failure;
};

// A download decoded, compared with the instrument's baseline and archived, away from the page
// state.
struct FinishedDownload {
    SectionList list;
    std::optional<DecodeStop> stop;
    std::size_t sectionsAfterYear = 0; // left out for a date after this year
    // Parallel to the sections: new since the baseline; all new without one.
    std::vector<bool> isNew;
    // Nothing when no byte arrived, so there was nothing to archive.
    std::optional<ArchiveResult> archived;
};

// The files of the Data page: asking where to save under the one rule for replacing files,
// writing away from the event loop, reading saved dumps, and the archive of downloads.
class DumpFiles {
public:
    DumpFiles(std::unique_ptr<SaveDialog> dialog, std::filesystem::path archiveFolder);
    ~DumpFiles();

    // The folder of the archived downloads: vexo-link/downloads under the user's data folder, or
    // vexo-link-demo/downloads on the simulated instrument.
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

    // On the worker that opening a file uses: decodes the download's bytes as the clock read
    // `now` says, marks the sections the newest whole archived download of this instrument
    // lacks (read before this one is archived), and keeps the bytes in the archive, named by
    // `utc` and with their section count for the menu, unless they are there already.
    QFuture<FinishedDownload> finishOnWorker(std::vector<std::uint8_t> bytes, QString serial,
                                             LocalDateTime now, LocalDateTime utc) const;
    // How many downloads the menu lists; the folder holds them all.
    static constexpr std::size_t kRecentShown = 20;
    // The newest archived downloads, listed from their names alone: nothing is read here. The
    // section counts are those made so far; the others are made on a worker, for the next look.
    std::vector<ArchivedDump> recentDownloads(const Clock& clock) const;
    // Turns what a crash or a kill left in the archive folder (a download's journal, a temporary
    // file not yet renamed) into archived downloads; what to tell the user of it, or "".
    QString recoverDownloads(const LocalDateTime& utcNow) const;

    // Whether to go on showing something else while the download shown is in no file: the
    // user is asked when it could not be archived.
    QCoro::Task<bool> mayReplaceUnarchived(QString title);
    // Set when the download shown could not be archived, cleared when it is replaced.
    bool shownIsUnarchived = false;

    SaveDialog& dialog() { return *m_dialog; }

private:
    struct Counts;

    std::unique_ptr<SaveDialog> m_dialog;
    std::filesystem::path m_archiveFolder;
    std::shared_ptr<Counts> m_counts;
};

// A path of the file system for a path in Qt's terms.
std::filesystem::path toFsPath(const QString& path);
QString fromFsPath(const std::filesystem::path& path);

} // namespace vexo
