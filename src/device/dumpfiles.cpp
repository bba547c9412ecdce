#include "dumpfiles.h"

#include "dmpfile.h"
#include "filewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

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

QString withExtension(const QString& path, const QString& extension) {
    return path.toLower().endsWith(extension) ? path : path + extension;
}

QString notADump(const QString& reason) {
    return QStringLiteral("is not a Vexo dump: ") + reason;
}

// Why the file at `path` is not read at all, or "" when it may be: only a regular file of a
// dump's size. Asked before opening it, so that a FIFO or a device never blocks the read.
QString unreadable(const QString& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(toFsPath(path), ec);
    if (ec)
        return QStringLiteral("cannot be read: ") + QString::fromStdString(ec.message());
    if (fs::is_directory(status))
        return notADump(QStringLiteral("it is a folder"));
    if (!fs::is_regular_file(status))
        return notADump(QStringLiteral("it is not a regular file"));
    const std::uintmax_t size = fs::file_size(toFsPath(path), ec);
    if (!ec && size > DumpFiles::kMaxDumpFileSize)
        return notADump(QStringLiteral("it is %1, larger than any instrument's memory")
                            .arg(QLocale::c().formattedDataSize(static_cast<qint64>(size))));
    return {};
}

} // namespace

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

DumpFiles::DumpFiles(std::unique_ptr<SaveDialog> dialog, fs::path archiveFolder)
    : m_dialog(std::move(dialog))
    , m_archiveFolder(std::move(archiveFolder)) {}

DumpFiles::~DumpFiles() = default;

fs::path DumpFiles::defaultArchiveFolder() {
    return toFsPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) /
           "vexo-link" / "downloads";
}

QCoro::Task<std::optional<QString>>
DumpFiles::askWhereToSave(QString title, QString nameFilter, QString extension,
                          std::function<QStringList(const QString&)> companionsOf) {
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
    if (opened.refusal = unreadable(path); !opened.refusal.isEmpty())
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        opened.refusal = QStringLiteral("cannot be read: ") + file.errorString();
        return result;
    }
    const QByteArray content = file.read(static_cast<qint64>(kMaxDumpFileSize) + 1);
    if (file.error() != QFileDevice::NoError) {
        opened.refusal = QStringLiteral("cannot be read: ") + file.errorString();
        return result;
    }
    if (content.isEmpty()) {
        opened.refusal = notADump(QStringLiteral("it is empty"));
        return result;
    }
    std::vector<std::uint8_t> bytes(content.begin(), content.end());
    std::optional<DecodeStop> cut;
    if (isDmpText(bytes)) {
        const std::string_view text(content.constData(), static_cast<std::size_t>(content.size()));
        auto read = readDmpText(text);
        if (const auto* error = std::get_if<DmpError>(&read)) {
            if (!error->cut) {
                opened.refusal = notADump(QString::fromStdString(error->message));
                return result;
            }
            // A file cut short: the entries before the cut are whole.
            cut = DecodeStop{error->offset, error->message};
            read = readDmpText(text.substr(0, error->offset));
        }
        opened.bytes = std::get<std::vector<std::uint8_t>>(std::move(read));
    } else {
        if (const auto problem = rawDumpProblem(bytes, now.year)) {
            opened.refusal = notADump(QString::fromStdString(*problem));
            return result;
        }
        opened.bytes = std::move(bytes);
    }
    const FrozenClock clock(now);
    opened.stop = vexo::analyzeTransferBuffer(opened.bytes, opened.list, clock);
    if (cut)
        opened.stop = cut;
    if (opened.list.sections.empty())
        opened.refusal = notADump(opened.stop ? QString::fromStdString(opened.stop->message)
                                              : QStringLiteral("it holds no whole section"));
    return result;
}

ArchiveResult DumpFiles::archive(std::span<const std::uint8_t> bytes, const LocalDateTime& when,
                                 const QString& serial) const {
    ArchiveResult result;
    try {
        result.outcome = archiveDownload(m_archiveFolder, bytes, when, serial.toStdString());
    } catch (const std::exception& e) {
        result.failure = QString::fromUtf8(e.what());
    }
    return result;
}

std::optional<SectionList> DumpFiles::latestDownload(const QString& serial,
                                                     const Clock& clock) const {
    const auto latest = latestOf(m_archiveFolder, serial.toStdString());
    if (!latest)
        return std::nullopt;
    const auto opened = readAndDecode(fromFsPath(latest->path), clock.now());
    if (!opened->refusal.isEmpty())
        return std::nullopt;
    return std::move(opened->list);
}

std::vector<ArchivedDump> DumpFiles::recentDownloads(const Clock& clock) const {
    // A menu's worth; older downloads stay in the folder.
    constexpr std::size_t kShown = 20;
    return listArchiveCounted(m_archiveFolder, kShown, clock);
}

} // namespace vexo
