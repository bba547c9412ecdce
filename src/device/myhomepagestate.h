#pragma once

#include "dumpfiles.h"
#include "instrumentlink.h"
#include "instrumentwatch.h"
#include "numericsettings.h"
#include "packageinfo.h"
#include "savedialog.h"
#include "scrollcontroller.h"
#include "serialbackend.h"
#include "tell.h"

#include "clock.h"
#include "decoder.h"
#include "sectionlist.h"
#include "surveyfiles.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vexo {

class CaveSession;
class DownloadRecorder;
struct ExportShare;

// A 32-bit ARGB colour, alpha in the top byte.
using Colour = quint32;

// The one object that owns all state of a run: the port, the last answer, the console, the
// decoded sections, every setting read from the instrument, the lock flags and `busy`.
// Everything runs on the GUI thread; operations interleave only at their co_awaits.
// A change made "in a refresh" is followed by refreshRequested(), which the window coalesces
// into one repaint per frame.
class MyHomePageState : public QObject {
    Q_OBJECT
public:
    MyHomePageState(std::unique_ptr<SerialBackend> serial, std::unique_ptr<Clock> clock,
                    std::unique_ptr<SaveDialog> saveDialog, QObject* parent = nullptr);
    ~MyHomePageState() override;

    // --- fields, in declaration order ---
    QString portAddress;
    std::optional<SerialBackend::Port> vexoPort;
    bool isConnected = false;
    QStringList consoleLines{QString()};
    std::vector<std::uint8_t> transferBuffer;
    SectionList sectionList;
    ScrollController cliScrollController;
    bool scrollToEnd = false;
    UnitType unitType = UnitType::METRIC;
    qint64 stabilizationFactor = 0;
    QString deviceName;
    qint64 clickThreshold = 30;
    qint64 bmClickDurationFactor = 100;
    qint64 safetySwitchOn = -1;
    qint64 doubleTap = -1;
    QStringList wifiList;
    PackageInfo packageInfo;
    Colour pickerColor = 0xFF443A49;
    Colour colorReadingA = 0;
    Colour colorReadingB = 0;
    Colour colorStandBy = 0;
    Colour colorStabilize = 0;
    Colour colorReady = 0;
    qint64 xCompass = 0;
    qint64 yCompass = 0;
    qint64 zCompass = 0;
    qint64 calMode = -1;
    bool safetySwitchLocked = true;
    bool compassLocked = true;
    bool clickThresholdLocked = true;
    bool bmDurationLocked = true;
    bool stabilizationLocked = true;
    bool doubleTapLocked = true;
    bool busy = false;
    qint64 dateFormat = -1;
    qint64 timeFormat = -1;
    // The saved dump shown instead of a download: its file name ("" after a download). And
    // what the last opening came to, shown on the Data page.
    QString openedDump;
    QString dataNotice;
    // When the shown sections were downloaded; unset until the first download.
    std::optional<LocalDateTime> downloadedAt;
    // For each shown section, whether the previous archived download of the same instrument
    // lacked it; parallel to sectionList.sections, empty when nothing is marked.
    std::vector<bool> sectionIsNew;
    // Magnetic declination for the survey exports, degrees east; unknown when empty. Kept
    // between runs.
    std::optional<double> surveyDeclination;
    // The export under way, one at a time (a workbook, or a document of many pages being laid
    // out, asked about or written): how far the writing is. onCancelExport stops it.
    struct ExportProgress {
        QString counted;  // what `done` counts: "section", "page"
        QString document; // what is written once all are done: "workbook", "PDF"
        std::size_t done = 0;
        std::size_t total = 0; // 0 until they are counted
        bool writing = false;  // being written (after the questions)
    };
    std::optional<ExportProgress> exportProgress;

    // Why the instrument found among the ports is not connected ("" when it is, or when none
    // was found): its port does not open, or another program uses it.
    QString connectionProblem;

    // --- start-up ---
    void initState();
    QCoro::Task<> initPackageInfo();
    QString getVexoAddress();
    QCoro::Task<> initVexoPort();
    // Lists the ports now and then: while no instrument is connected, connects when it appears;
    // while one is, notices when its port goes away.
    void watchForInstrument();
    // USB serial number of vexoPort for the connection line; "" without a port.
    QString usbSerialNumber() const;

    // --- command channel ---
    QCoro::Task<> executeCLIAsync(QString command);
    QCoro::Task<> waitAnswerAsync();
    void displayAnswer();
    void onExecuteCLICommand(const QString& text); // starts the exchange, does not wait
    QCoro::Task<> getCurrentName();

    // --- settings ---
    QCoro::Task<> getCurrentTimeFormat();
    QCoro::Task<> setTimeFormat(qint64 value);
    QCoro::Task<> getCurrentDateFormat();
    QCoro::Task<> setDateFormat(qint64 value);
    QCoro::Task<> getCurrentStabilizationFactor();
    QCoro::Task<> setStabilizationFactor(qint64 value);
    QCoro::Task<> getCurrentClickThreshold();
    QCoro::Task<> setClickThreshold(qint64 value);
    QCoro::Task<> getCurrentBMClickDurationFactor();
    QCoro::Task<> setBMDurationFactor(qint64 value);
    QCoro::Task<> getCurrentsafetySwitchON();
    QCoro::Task<> setCurrentsafetySwitchON(qint64 value);
    QCoro::Task<> getCurrentDoubleTap();
    QCoro::Task<> setCurrentDoubleTap(qint64 value);
    QCoro::Task<> getCurrentXCompass();
    QCoro::Task<> setXCompass(qint64 value);
    QCoro::Task<> getCurrentYCompass();
    QCoro::Task<> setYCompass(qint64 value);
    QCoro::Task<> getCurrentZCompass();
    QCoro::Task<> setZCompass(qint64 value);
    QCoro::Task<> getCurrentCalMode();
    QCoro::Task<> setCalMode(qint64 value);
    QCoro::Task<> getCurrentColorScheme();
    QCoro::Task<> resetColorScheme();
    QCoro::Task<> setCurrentColorSchemeReadingA();
    QCoro::Task<> setCurrentColorSchemeReadingB();
    QCoro::Task<> setCurrentColorSchemeStandBy();
    QCoro::Task<> setCurrentColorSchemeReady();
    QCoro::Task<> setCurrentColorSchemeStabilize();
    void changeColor(Colour colour);
    QCoro::Task<> getCurrentWifiList();
    QCoro::Task<> addToWifiList(QString name, QString password);
    QCoro::Task<> removeFromWifiList(QString name);
    QCoro::Task<> onSyncDateTime();

    // --- survey data and files ---
    // Decodes, shows and archives the download in transferBuffer; throws when decoding stopped
    // early.
    QCoro::Task<> analyzeTransferBuffer();
    void onReadData(); // starts the download, does not wait
    // Whether a download is under way, and the request to stop it: it ends at once as a cut-short
    // download does, keeping the sections that arrived whole.
    bool downloading() const { return m_link->downloading(); }
    // Whether a command waits for the rest of a cancelled download to pass before it is sent;
    // cancelling then stops the wait, and the command is not sent.
    bool waitingForDownload() const { return m_link->waitingForDownload(); }
    void onCancelDownload();
    // Whether a command's answer, or the wait before it is sent, is under way: "Cancel" (the
    // same button and Esc as a download's) stops it, and the command ends as cut short.
    bool cancellable() const { return m_link->cancellable(); }
    // Saves the bytes behind the shown sections (a download or an opened dump), whatever
    // command answered since; with no section shown, the last answer.
    QCoro::Task<> onSaveDMP();
    const std::vector<std::uint8_t>& dumpToSave() const {
        return sectionList.sections.empty() ? transferBuffer : m_shownDump;
    }
    QCoro::Task<> saveFile();
    QCoro::Task<> onExportXLS();
    // Asks for a saved dump (.dmp text or the dump's bytes) and opens it.
    QCoro::Task<> onOpenDMP();
    // Reads and decodes the file on a worker thread; its bytes become transferBuffer and its
    // sections replace the shown ones, as a download's do. A file that holds no dump changes
    // nothing. Either way dataNotice says what came of it.
    QCoro::Task<> openDumpFile(QString path);
    // Asks where to save and writes the sections for survey software, with the companion file
    // the format needs (Therion's configuration, Compass's project) beside it.
    QCoro::Task<> onExportSurvey(SurveyFormat format);
    // The newest archived downloads, with their section counts; each opens with openDumpFile.
    std::vector<ArchivedDump> recentDownloads() const;
    const std::filesystem::path& archiveFolder() const { return m_files->archiveFolder(); }
    DumpFiles& files() { return *m_files; }
    // Takes the declination as typed, degrees east: empty text makes it unknown, text that is
    // no number of degrees from -180 to 180 changes nothing. It is remembered for the next
    // run, and `notice` says what it is now.
    void onDeclinationEntered(const QString& text);
    // Asks where to save a file of `nameFilter` ending in `suffix` and hands the path to `write`,
    // which writes it whole or raises; the outcome is told as every save's is. For files drawn
    // by the layers above (the printed plan): they come in through `write`, on this thread.
    QCoro::Task<> onExportDrawn(QString title, QString nameFilter, QString suffix,
                                std::function<void(const std::filesystem::path&)> write);
    // A drawn file of many pages (the printed plans): `layOut` counts them and gives the writer,
    // both on a worker. More than kPagesToAsk pages asks first, naming the count; then where to
    // save; then the writer runs on a worker, exportProgress saying how far and onCancelExport
    // stopping it, nothing written then. The outcome is told as every save's is. Refused while
    // another export runs.
    struct PagedExport {
        std::size_t pages = 0;
        // Writes whole or raises; false when `progress` (pages done, in all) said stop.
        std::function<bool(const std::filesystem::path&,
                           const std::function<bool(std::size_t, std::size_t)>& progress)>
            write;
    };
    static constexpr std::size_t kPagesToAsk = 50;
    QCoro::Task<> onExportPaged(QString title, QString nameFilter, QString suffix,
                                std::function<PagedExport()> layOut);
    void onCancelExport();
    // The one Cancel of the window: an export when one runs, else the download or command.
    void onCancelUnderWay();

    // The cave open in the window, if any, with its operations.
    CaveSession& cave() const { return *m_cave; }
    // The file dialogs and the question before a file is replaced, for the cave's files too.
    DumpFiles& files() const { return *m_files; }

    // Runs a task nobody awaits; an exception it ends with is logged and put in the console.
    void launch(QCoro::Task<> task);
    // The one way to tell the user something: `text` goes to each place `where` names, and the
    // window redraws.
    void tell(const QString& text, Where where);
    // Asks the window to redraw from the fields.
    void refresh() { emit refreshRequested(); }

    // Why a WIFI network cannot be added as typed, or "" when it can: the instrument reads the
    // name and the password as single words of one line.
    static QString wifiEntryProblem(const QString& name, const QString& password);

signals:
    void refreshRequested();
    // `sectionList` or `sectionIsNew` changed: emitted at once, before any notice or repaint, so
    // that a view over them never reads sections that are gone.
    void sectionsChanged();
    // An outcome to show where the user acted: a file saved, or the error line the console got.
    void notice(const QString& text);

private:
    void lookForInstrument();
    // Finds the instrument, takes its port's lock and prepares the port; true when connected.
    bool connectInstrument();
    // The instrument was found but cannot be used: the window says why and what to do.
    void cannotConnect(const QString& problem, const QString& remedy);
    // The instrument went away: the window loses it, not what it shows.
    void instrumentGone();
    QCoro::Task<Answer> exchange(QString command);
    // What the command's first word selects, once its answer has ended.
    QCoro::Task<> followUpOn(Answer& answer, FollowUp followUp, QString shown);
    void reportIncompleteAnswer(const Answer& answer, const QString& shown);
    QCoro::Task<> collectDownload(const Answer& answer, const QString& shown);
    QCoro::Task<> keepIncompleteDownload(Answer::End end);
    struct DecodedDownload {
        bool shown; // the download's sections replaced the shown ones
        std::optional<DecodeStop> stop;
    };
    // Decoded and archived on a worker, then kept.
    QCoro::Task<DecodedDownload> decodeTransferBuffer(Answer::End end);
    // Ends the download's journal; the sections decoded replace the shown ones, marked by what
    // the instrument's previous download lacked.
    void keepDownload(FinishedDownload finished, Answer::End end);
    // The one step that shows a dump, downloaded (`openedName` empty) or opened from a file:
    // its bytes, its sections and their "New" marks, told to the views at once.
    void showDump(std::vector<std::uint8_t> bytes, SectionList sections, std::vector<bool> isNew,
                  QString openedName);
    // Says in the notice and the console how many sections the decoder left out for a date
    // after this year.
    void noteSectionsAfterYear(std::size_t count);
    QCoro::Task<> readSetting(NumericSettingId id);
    QCoro::Task<> writeSetting(NumericSettingId id, qint64 value);
    QCoro::Task<> setColour(QString step, Colour MyHomePageState::*field);
    // True, after saying so, when there is nothing to save or export.
    bool refuseEmptySave(bool empty, const QString& what);
    // Tells the outcome of a save: `success` as a notice, or the failure in the console too.
    void reportSave(const QString& path, const QString& failure, const QString& success);
    // Starts the one export's progress and the share its worker is given; null, after saying
    // so, while another export runs.
    std::shared_ptr<ExportShare> beginExport(QString counted, QString document);
    // The export of `share` has ended: its progress goes.
    void endExport(const std::shared_ptr<ExportShare>& share);
    // Runs an export's `write` on a worker, which touches only what `write` holds: nothing when
    // it was stopped (false), else why it failed ("" after success).
    static QFuture<std::optional<QString>> exportOnWorker(std::function<bool()> write);
    // Tells how an export ended: cancelled with nothing written, or as a save.
    void reportExport(const QString& path, const std::optional<QString>& outcome,
                      const QString& success);

    std::unique_ptr<SerialBackend> m_serial;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<DumpFiles> m_files;
    std::unique_ptr<DownloadRecorder> m_recorder;
    // What the transfer buffer held before a download, back in place when it yields no section.
    std::vector<std::uint8_t> m_bufferBeforeDownload;
    // The bytes the shown sections were decoded from: later answers replace transferBuffer.
    std::vector<std::uint8_t> m_shownDump;
    // What the worker writing the export and this thread share; exportProgress follows its
    // count on a timer.
    std::shared_ptr<ExportShare> m_export;
    QTimer m_exportPoll;
    std::unique_ptr<InstrumentWatch> m_watch;
    std::unique_ptr<InstrumentLink> m_link;
    // The serial number of the instrument connected, read when it was.
    QString m_connectedSerial;
    std::unique_ptr<CaveSession> m_cave;
};

} // namespace vexo
