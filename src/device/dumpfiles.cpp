#include "dumpfiles.h"

#include "dmpfile.h"
#include "dumpreader.h"
#include "filewriter.h"
#include "futuresections.h"
#include "logging.h"
#include "simulatedrun.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <map>
#include <mutex>
#include <system_error>

namespace vexo {
namespace {

namespace fs = std::filesystem;

// The clock's reading taken on the GUI thread, for a decode on a worker.
class FrozenClock final : public Clock {
public:
    explicit FrozenClock(LocalDateTime now)
        : m_now(now) {}
    LocalDateTime now() const override { return m_now; }

private:
    LocalDateTime m_now;
};

// Only the path is lowercased, so the extension has to be given in lower case with its dot: with
// ".dmp", "Cave.DMP" stays as it is and "cave 12.05.24" becomes "cave 12.05.24.dmp".
QString withExtension(const QString& path, const QString& extension) {
    return path.toLower().endsWith(extension) ? path : path + extension;
}

} // namespace

// Windows paths go over as wide characters, others as the bytes Qt uses for file names; going
// through a plain narrow string on Windows could lose characters. fromFsPath is the inverse.
fs::path toFsPath(const QString& path) {
#ifdef _WIN32
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString fromFsPath(const fs::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

// Section counts of archived files, made on a worker and read by the menu; an archived file never
// changes, so a count is made once per run.
struct DumpFiles::Counts {
    std::mutex mutex;
    std::map<fs::path, std::size_t> sections;
    bool counting = false;
};

DumpFiles::DumpFiles(std::unique_ptr<SaveDialog> dialog, fs::path archiveFolder)
    : m_dialog(std::move(dialog))
    , m_archiveFolder(std::move(archiveFolder))
    , m_counts(std::make_shared<Counts>()) {}

DumpFiles::~DumpFiles() = default;

fs::path DumpFiles::defaultArchiveFolder() {
    return toFsPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) /
           (isSimulatedRun() ? "vexo-link-demo" : "vexo-link") / "downloads";
}

QCoro::Task<std::optional<QString>>
DumpFiles::askWhereToSave(QString title, QString nameFilter, QString extension,
                          std::function<QStringList(const QString&)> companionsOf) {
    // The dialog gets the extension without its dot, ".dmp" as "dmp".
    const auto chosen = co_await m_dialog->getSaveFileName(title, nameFilter, extension.mid(1));
    if (!chosen)
        co_return std::nullopt;
    // The name is final before the question: a dotted name ("cave 12.05.24") gets the
    // extension too, and the question is about the file that will be written.
    const QString path = withExtension(*chosen, extension);
    QStringList written{path};
    if (companionsOf)
        written += companionsOf(path);
    QStringList existing;
    for (const QString& file : written) {
        // exists() follows links and is false for one whose target is gone, so the link itself is
        // tested too.
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
            existing << file;
    }
    if (!existing.isEmpty() && !co_await m_dialog->confirmReplace(title, existing))
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<std::optional<QString>> DumpFiles::askWhichToOpen(QString title, QString filter) {
    co_return co_await m_dialog->getOpenFileName(title, filter);
}

QCoro::Task<bool> DumpFiles::confirm(QString title, QString question, QString yes) {
    co_return co_await m_dialog->confirm(title, question, yes);
}

// Large saves (a 16 MiB dump is 64 MB of .dmp text) are built and written on a worker so the
// window keeps running; the worker gets copies and never touches the page state.
QFuture<QString> DumpFiles::writeOnWorker(std::function<void()> write) {
    // The exception is turned into text inside the task, so the caller reads the outcome from the
    // future's result: empty when the write went through, the reason otherwise.
    return QtConcurrent::run([write = std::move(write)]() -> QString {
        try {
            write();
            return {};
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("unknown failure");
        }
    });
}

std::shared_ptr<OpenedDump> DumpFiles::readAndDecode(const QString& path, LocalDateTime now) {
    auto result = std::make_shared<OpenedDump>();
    OpenedDump& opened = *result;
    auto read = readDumpFile(toFsPath(path), DumpReadRules{DumpFormat::Detect, now.year, false});
    if (const auto* refusal = std::get_if<DumpRefusal>(&read)) {
        opened.refusal = (refusal->kind == DumpRefusal::Kind::Unreadable
                              ? QStringLiteral("cannot be read: ")
                              : QStringLiteral("is not a Vexo dump: ")) +
                         QString::fromStdString(refusal->reason);
        return result;
    }
    SavedDump& dump = std::get<SavedDump>(read);
    opened.bytes = std::move(dump.bytes);
    const FrozenClock clock(now);
    opened.stop = vexo::analyzeTransferBuffer(opened.bytes, opened.list, clock);
    opened.sectionsAfterYear = countSectionsAfterYear(opened.bytes, clock);
    if (dump.cut)
        opened.stop = dump.cut;
    if (opened.list.sections.empty())
        opened.refusal = QStringLiteral("is not a Vexo dump: ") +
                         (opened.stop ? QString::fromStdString(opened.stop->message)
                                      : QStringLiteral("it holds no whole section"));
    return result;
}

QFuture<FinishedDownload> DumpFiles::finishOnWorker(std::vector<std::uint8_t> bytes, QString serial,
                                                    LocalDateTime now, LocalDateTime utc) const {
    // Copies only: the page state may go on, or go, while this runs.
    return QtConcurrent::run([folder = m_archiveFolder, counts = m_counts, bytes = std::move(bytes),
                              serial = serial.toStdString(), now, utc] {
        const FrozenClock clock(now);
        FinishedDownload finished;
        finished.stop = vexo::analyzeTransferBuffer(bytes, finished.list, clock);
        finished.sectionsAfterYear = countSectionsAfterYear(bytes, clock);
        if (!finished.list.sections.empty()) {
            const auto baseline = latestWholeDownload(folder, serial, clock);
            finished.isNew = baseline ? newSince(finished.list, *baseline)
                                      : std::vector<bool>(finished.list.sections.size(), true);
        }
        if (!bytes.empty()) {
            ArchiveResult& archived = finished.archived.emplace();
            try {
                archived.outcome = archiveDownload(folder, bytes, utc, serial);
                const std::lock_guard lock(counts->mutex);
                counts->sections[archived.outcome.path] = finished.list.sections.size();
            } catch (const std::exception& e) {
                archived.failure = QString::fromUtf8(e.what());
            }
        }
        return finished;
    });
}

std::vector<ArchivedDump> DumpFiles::recentDownloads(const Clock& clock) const {
    std::vector<ArchivedDump> dumps = listArchive(m_archiveFolder);
    if (dumps.size() > kRecentShown)
        dumps.resize(kRecentShown);
    std::vector<fs::path> uncounted;
    {
        const std::lock_guard lock(m_counts->mutex);
        for (ArchivedDump& dump : dumps) {
            if (const auto found = m_counts->sections.find(dump.path);
                found != m_counts->sections.end()) {
                dump.sections = found->second;
                dump.counted = true;
            } else {
                uncounted.push_back(dump.path);
            }
        }
        if (uncounted.empty() || m_counts->counting)
            return dumps;
        m_counts->counting = true;
    }
    (void)QtConcurrent::run([counts = m_counts, uncounted, now = clock.now()] {
        const FrozenClock frozen(now);
        for (const fs::path& path : uncounted) {
            std::size_t sections = 0;
            const auto read = readDumpFile(path, DumpReadRules{DumpFormat::Text, 0, false});
            if (const auto* saved = std::get_if<SavedDump>(&read)) {
                SectionList list;
                analyzeTransferBuffer(saved->bytes, list, frozen);
                sections = list.sections.size();
            }
            const std::lock_guard lock(counts->mutex);
            counts->sections[path] = sections;
        }
        const std::lock_guard lock(counts->mutex);
        counts->counting = false;
    });
    return dumps;
}

QString DumpFiles::recoverDownloads(const LocalDateTime& utcNow) const {
    QStringList kept;
    for (const RecoveredDownload& download : recoverArchive(m_archiveFolder, utcNow)) {
        qCInfo(exportLog) << "recovered" << download.bytes << "bytes as"
                          << fromFsPath(download.outcome.path);
        const QString bytes = QLocale().toString(static_cast<qulonglong>(download.bytes));
        if (download.fromJournal)
            kept << QStringLiteral("A download that was under way when Vexo Link last stopped "
                                   "was kept: %1 bytes, in \u201CRecent downloads\u201D")
                        .arg(bytes);
        else if (download.outcome.added)
            kept << QStringLiteral("A download that was being archived when Vexo Link last "
                                   "stopped was kept: %1 bytes, in \u201CRecent downloads\u201D")
                        .arg(bytes);
    }
    return kept.join(QStringLiteral("; "));
}

QCoro::Task<bool> DumpFiles::mayReplaceUnarchived(QString title) {
    if (!shownIsUnarchived)
        co_return true;
    co_return co_await m_dialog->confirm(
        title,
        QStringLiteral("The download shown could not be archived and is in no file. Show "
                       "another dump and lose it?"),
        QStringLiteral("Lose it"));
}

} // namespace vexo
