#include "myhomepagestate.h"

#include "cavesession.h"
#include "downloadrecorder.h"

#include "logging.h"
#include "pause.h"

#include "decoder.h"
#include "dmpfile.h"
#include "downloadnotice.h"
#include "excelexport.h"
#include "exportshare.h"
#include "filewriter.h"
#include "futuresections.h"
#include "text.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#ifndef VEXO_VERSION
#define VEXO_VERSION ""
#endif

namespace vexo {
namespace {

using namespace std::chrono_literals;

// How often an opening waiting for a running exchange looks again.
constexpr auto kBusyPollPause = 20ms;
const QString kDisconnected =
    QStringLiteral("The Vexo was disconnected. Connect it again to go on; what is shown stays.");

// An answer that should have been text but is not UTF-8. The exchange that received it has
// already said so in the console.
class AnswerNotText : public FormatError {
public:
    using FormatError::FormatError;
};

// The dump decoder stopped before the end of the answer.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Counts in the notices, grouped by the locale like the window's own ("100,000 sections").
QString countText(std::size_t count) {
    return QLocale().toString(static_cast<qulonglong>(count));
}

std::string localCount(std::size_t count) {
    return countText(count).toStdString();
}

// Checks the bytes before converting them, because QString::fromUtf8 would quietly put replacement
// characters in place of invalid ones. The separate exception type lets guarded() log the case
// without showing it a second time.
QString strictText(const std::vector<std::uint8_t>& bytes) {
    if (const auto error = findUtf8Error(bytes))
        throw AnswerNotText("the answer is not UTF-8 text (invalid byte at offset " +
                            std::to_string(error->offset) + ")");
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
}

// The user's settings file, the same whatever the executable is called.
const QString kSettingsOrganization = QStringLiteral("Vexo Link");
const QString kSettingsApplication = QStringLiteral("vexo-link");
const QString kDeclinationKey = QStringLiteral("export/declination");

// Runs a task nobody awaits and reports how it ended.
QCoro::Task<> guarded(QPointer<MyHomePageState> state, QCoro::Task<> task) {
    QString failure;
    try {
        co_await std::move(task);
    } catch (const AnswerNotText& e) {
        qCWarning(serialLog) << "operation ended:" << e.what();
    } catch (const std::exception& e) {
        qCWarning(serialLog) << "operation failed:" << e.what();
        failure = describeFailure(e);
    } catch (...) {
        qCWarning(serialLog) << "operation failed with an unknown error";
        failure = QStringLiteral("unknown failure");
    }
    if (!failure.isEmpty() && state) {
        // Without an instrument the window shows only its not-detected layout.
        state->tell(QStringLiteral("Error: ") + failure,
                    state->isConnected ? Where::Console | Where::Notice : Where::Console);
    }
}

} // namespace

MyHomePageState::MyHomePageState(std::unique_ptr<SerialBackend> serial,
                                 std::unique_ptr<Clock> clock,
                                 std::unique_ptr<SaveDialog> saveDialog, QObject* parent)
    : QObject(parent)
    , m_serial(std::move(serial))
    , m_clock(std::move(clock))
    , m_files(std::make_unique<DumpFiles>(std::move(saveDialog), DumpFiles::defaultArchiveFolder()))
    , m_recorder(std::make_unique<DownloadRecorder>(m_files->archiveFolder()))
    , m_watch(std::make_unique<InstrumentWatch>(*m_serial))
    , m_link(std::make_unique<InstrumentLink>(
          *m_serial, *m_clock, busy,
          [this](const QString& text, Where where) { tell(text, where); }))
    , m_cave(std::make_unique<CaveSession>(*this)) {
    // What the last run left unarchived (a download under way, a rename not made) is kept now.
    if (const QString kept = m_files->recoverDownloads(m_clock->utcNow()); !kept.isEmpty()) {
        consoleLines.append(kept);
        dataNotice = kept;
    }
    // The menu's counts of earlier downloads are made now, on a worker.
    m_files->recentDownloads(*m_clock);
    const QVariant declination =
        QSettings(kSettingsOrganization, kSettingsApplication).value(kDeclinationKey);
    if (declination.isValid())
        surveyDeclination = parseDeclination(declination.toString().toStdString());
    connect(&m_exportPoll, &QTimer::timeout, this, [this] {
        if (m_export && exportProgress && exportProgress->done != m_export->done.load()) {
            exportProgress->done = m_export->done.load();
            refresh();
        }
    });
}

MyHomePageState::~MyHomePageState() = default;

// The task has already started when it gets here, since QCoro tasks run at once up to their first
// suspension. The wrapper's own task object is dropped, which does not stop the coroutine: it runs
// on and keeps the awaited task in its frame. Exceptions end in guarded(), as there is no caller
// left to receive them.
void MyHomePageState::launch(QCoro::Task<> task) {
    guarded(this, std::move(task));
}

void MyHomePageState::tell(const QString& text, Where where) {
    if (goesTo(where, Where::Console))
        consoleLines.append(text);
    if (goesTo(where, Where::DataLine))
        dataNotice = text;
    if (goesTo(where, Where::ScrollToEnd))
        scrollToEnd = true;
    if (goesTo(where, Where::Notice))
        emit notice(text);
    refresh();
}

// --- start-up ---

void MyHomePageState::initState() {
    // Code that adds console lines only sets scrollToEnd; the jump is made here, once the view
    // reports a changed offset. While no view is attached the flag stays set, so the jump is made
    // later rather than lost.
    connect(&cliScrollController, &ScrollController::offsetChanged, this, [this] {
        if (!cliScrollController.hasClients() || !scrollToEnd)
            return;
        // Cleared before the jump, which reports a new offset and so runs this again.
        scrollToEnd = false;
        cliScrollController.jumpTo(cliScrollController.maxOffset());
    });
    launch(initPackageInfo());
    launch(initVexoPort());
}

QCoro::Task<> MyHomePageState::initPackageInfo() {
    const QString built = QStringLiteral(VEXO_VERSION);
    if (built.isEmpty())
        co_return; // no version in this build: the defaults say "Unknown"
    PackageInfo info;
    // A version such as "1.4.2+17" is split into version "1.4.2" and build number "17". Without a
    // plus sign the whole text is the version and the build number is empty.
    const qsizetype plus = built.indexOf(QLatin1Char('+'));
    info.version = plus < 0 ? built : built.left(plus);
    info.buildNumber = plus < 0 ? QString() : built.mid(plus + 1);
    info.appName = QStringLiteral("Vexo Link");
    info.packageName = QStringLiteral("vexo-link");
    info.buildSignature = QString();
    packageInfo = info;
    refresh();
}

QString MyHomePageState::getVexoAddress() {
    return m_watch->find();
}

QCoro::Task<> MyHomePageState::initVexoPort() {
    if (connectInstrument())
        launch(getCurrentName());
    co_return;
}

bool MyHomePageState::connectInstrument() {
    // A new connection: nothing owed on an earlier one can come any more.
    m_link->forget();
    // Repeated whenever the watch for the instrument finds it again.
    const auto watched = qScopeGuard([this] {
        watchForInstrument();
        refresh();
    });
    const Connection found = m_watch->connect();
    portAddress = found.portAddress;
    if (found.port)
        vexoPort = found.port;
    if (portAddress.isEmpty()) {
        isConnected = false;
        return false;
    }
    if (found.serialNumber != m_connectedSerial)
        deviceName.clear(); // another instrument: its name is asked for
    m_connectedSerial = found.serialNumber;
    if (!found.connected) {
        cannotConnect(found.problem, found.remedy);
        return false;
    }
    isConnected = true;
    if (found.failure)
        std::rethrow_exception(found.failure);
    if (dataNotice == kDisconnected ||
        (!connectionProblem.isEmpty() && dataNotice.startsWith(connectionProblem)))
        dataNotice.clear();
    connectionProblem.clear();
    return true;
}

void MyHomePageState::cannotConnect(const QString& problem, const QString& remedy) {
    isConnected = false;
    // Said once; every look tries again, quietly.
    if (problem == connectionProblem)
        return;
    qCWarning(serialLog) << problem;
    connectionProblem = problem;
    tell(problem + QStringLiteral(". ") + remedy, Where::DataLine | Where::Notice);
}

void MyHomePageState::watchForInstrument() {
    m_watch->start([this] { lookForInstrument(); });
}

void MyHomePageState::lookForInstrument() {
    // An exchange notices a lost port itself.
    if (busy)
        return;
    // Only the listing and the product strings: no port is opened until it is the instrument's,
    // and the connected instrument's is not opened just to see whether it is still there.
    try {
        if (isConnected) {
            if (!m_watch->listed(portAddress))
                instrumentGone();
            else if (m_watch->swapped(portAddress, m_connectedSerial))
                launch(initVexoPort());
            return;
        }
        if (getVexoAddress().isEmpty())
            return;
    } catch (const std::exception& e) {
        qCDebug(serialLog) << "listing the ports failed:" << e.what();
        return;
    }
    launch(initVexoPort());
}

void MyHomePageState::instrumentGone() {
    qCInfo(serialLog) << "the instrument's port" << portAddress << "is gone";
    isConnected = false;
    m_watch->release();
    // What is shown stays; the window goes to its layout without an instrument.
    tell(kDisconnected, Where::DataLine | Where::Notice);
}

QString MyHomePageState::usbSerialNumber() const {
    return vexoPort ? m_connectedSerial : QString();
}

// --- command channel ---

QCoro::Task<> MyHomePageState::executeCLIAsync(QString command) {
    co_await exchange(std::move(command));
}

QCoro::Task<Answer> MyHomePageState::exchange(QString command) {
    const QString shown = InstrumentLink::shownCommand(command);
    const FollowUp followUp =
        followUpOf(command.trimmed().section(QLatin1Char(' '), 0, 0).toStdString());
    ExchangeHooks hooks;
    // The window watches the answer grow in the transfer buffer.
    hooks.sent = [this, followUp] {
        if (followUp == FollowUp::Dump)
            m_bufferBeforeDownload = transferBuffer;
        transferBuffer.clear();
        // On disk as it arrives, so that a crash or a power cut loses at most a moment of it.
        if (followUp == FollowUp::Dump)
            m_recorder->begin(transferBuffer, m_clock->utcNow(), usbSerialNumber());
    };
    hooks.arrived = [this](std::span<const std::uint8_t> bytes) {
        transferBuffer.insert(transferBuffer.end(), bytes.begin(), bytes.end());
    };
    hooks.then = [this, followUp, shown](Answer& answer) -> QCoro::Task<> {
        return followUpOn(answer, followUp, shown);
    };
    // Another instrument may have taken the port's place since the last look: its download
    // must not be archived under the old one's serial number.
    if (followUp == FollowUp::Dump && isConnected && !busy &&
        m_watch->swapped(portAddress, m_connectedSerial)) {
        qCInfo(serialLog) << "another instrument on" << portAddress;
        if (!connectInstrument())
            co_return Answer{Answer::End::NotOpened, {}, {}};
        co_await getCurrentName();
    }
    const Answer answer = co_await m_link->exchange(vexoPort, std::move(command), hooks);
    if (answer.end == Answer::End::NotOpened) {
        if (m_watch->listed(portAddress)) {
            const auto [problem, remedy] = InstrumentWatch::openProblem(portAddress, answer.fault);
            cannotConnect(problem, remedy);
        } else {
            instrumentGone();
        }
    }
    co_return answer;
}

QCoro::Task<> MyHomePageState::followUpOn(Answer& answer, FollowUp followUp, QString shown) {
    // The transfer buffer got every byte as it came, the end mark's too.
    if (followUp != FollowUp::Clock)
        transferBuffer.resize(answer.bytes.size());
    switch (followUp) {
    case FollowUp::Clock:
        break;
    case FollowUp::Dump:
        co_await collectDownload(answer, shown);
        scrollToEnd = true;
        break;
    case FollowUp::File:
        if (answer.end == Answer::End::Failed)
            break;
        if (answer.complete()) {
            if (const auto at = findEndMark(answer.bytes))
                tell(QStringLiteral("%1: the file holds the end mark's bytes at byte %2; check "
                                    "that it is whole")
                         .arg(shown, countText(*at)),
                     Where::Console);
            co_await saveFile();
        } else {
            reportIncompleteAnswer(answer, shown);
            tell(QStringLiteral("Nothing saved: the answer to ") + shown +
                     QStringLiteral(" is incomplete"),
                 Where::Console);
        }
        break;
    case FollowUp::Text:
        if (answer.end == Answer::End::Failed)
            break;
        if (!answer.complete())
            reportIncompleteAnswer(answer, shown);
        scrollToEnd = true;
        if (!transferBuffer.empty() && answer.end != Answer::End::OutOfStep)
            displayAnswer();
        break;
    }
}

void MyHomePageState::reportIncompleteAnswer(const Answer& answer, const QString& shown) {
    QString notice;
    if (answer.end == Answer::End::Cancelled)
        notice = QStringLiteral("Cancelled %1 after %2 bytes")
                     .arg(shown, countText(answer.bytes.size()));
    else if (answer.end == Answer::End::PortError)
        notice = QStringLiteral("Lost the port while waiting for the answer to %1").arg(shown);
    else if (answer.end == Answer::End::TooLong)
        notice = QStringLiteral("Answer to %1 given up: no end mark after %2 bytes, and it "
                                "went on too long")
                     .arg(shown, countText(answer.bytes.size()));
    else if (answer.end == Answer::End::OutOfStep)
        notice = QStringLiteral("Answer to %1 not used: the rest of an earlier answer came with it")
                     .arg(shown);
    else if (answer.bytes.empty())
        notice = QStringLiteral("No answer to %1").arg(shown);
    else
        notice = QStringLiteral("Answer to %1 incomplete: no end mark after %2 bytes")
                     .arg(shown, countText(answer.bytes.size()));
    qCWarning(serialLog) << notice;
    tell(notice, Where::Console | Where::Notice);
}

QCoro::Task<> MyHomePageState::collectDownload(const Answer& answer, const QString& shown) {
    if (answer.complete()) {
        co_await analyzeTransferBuffer();
        co_return;
    }
    // A failed link is reported by the exchange itself.
    if (answer.end != Answer::End::Cancelled && answer.end != Answer::End::Failed)
        reportIncompleteAnswer(answer, shown);
    co_await keepIncompleteDownload(answer.end);
}

QCoro::Task<> MyHomePageState::keepIncompleteDownload(Answer::End end) {
    // Cut short, failed or cancelled, one way: the sections that arrived whole are shown and the
    // bytes stay for "Save as DMP"; the section being received when it ended is not an error.
    // Without a whole section what was shown stays, and the notice already says why.
    const std::size_t arrived = transferBuffer.size();
    const DecodedDownload kept = co_await decodeTransferBuffer(end);
    if (kept.stop)
        qCInfo(decoderLog) << "the incomplete download breaks off at byte" << kept.stop->offset;
    const std::size_t whole = kept.shown ? sectionList.sections.size() : 0;
    const QString counts = QStringLiteral("%1 bytes arrived, %2 sections decoded")
                               .arg(countText(arrived), countText(whole));
    if (end == Answer::End::Cancelled) {
        tell(QStringLiteral("Download cancelled: ") + counts, Where::Console);
        if (whole > 0)
            tell(QStringLiteral("Download cancelled: %1 whole section%2 kept")
                     .arg(countText(whole), whole == 1 ? QString() : QStringLiteral("s")),
                 Where::DataLine | Where::Notice);
        else
            tell(sectionList.sections.empty()
                     ? QStringLiteral("Download cancelled before the first whole section")
                     : QStringLiteral("Download cancelled before the first whole "
                                      "section; the sections shown are kept"),
                 Where::DataLine | Where::Notice);
    } else if (arrived > 0) {
        tell(QStringLiteral("Download incomplete: ") + counts,
             whole > 0 ? Where::Console | Where::DataLine : Where::Console);
    }
    refresh();
}

QCoro::Task<> MyHomePageState::waitAnswerAsync() {
    transferBuffer.clear();
    if (!vexoPort)
        co_return;
    transferBuffer = (co_await m_link->collect(*vexoPort, CommandChannel::Kind::Text)).bytes;
}

void MyHomePageState::displayAnswer() {
    tell(strictText(transferBuffer), Where::Console);
}

void MyHomePageState::onExecuteCLICommand(const QString& text) {
    launch(executeCLIAsync(text));
}

QCoro::Task<> MyHomePageState::getCurrentName() {
    const Answer answer = co_await exchange(QStringLiteral("getname"));
    if (!answer.complete())
        co_return;
    deviceName =
        QString::fromStdString(std::string(trim(strictText(transferBuffer).toStdString())));
    refresh();
}

// --- settings ---

// Values are stored only from a complete answer: after a failed or cut-short exchange the
// transfer buffer holds part of this answer or all of the previous one. Chained operations stop
// after an exchange that failed.
QCoro::Task<> MyHomePageState::readSetting(NumericSettingId id) {
    const NumericSetting& setting = numericSetting(id);
    const Answer answer = co_await exchange(setting.readCommand);
    if (!answer.complete())
        co_return;
    this->*setting.field = parseInteger(strictText(answer.bytes).toStdString());
    refresh();
}

QCoro::Task<> MyHomePageState::writeSetting(NumericSettingId id, qint64 value) {
    const NumericSetting& setting = numericSetting(id);
    const Answer answer =
        co_await exchange(setting.writeCommand + QLatin1Char(' ') + QString::number(value));
    if (answer.failed())
        co_return;
    if (setting.writeWaitsForRead)
        co_await readSetting(id);
    else
        launch(readSetting(id));
}

QCoro::Task<> MyHomePageState::getCurrentTimeFormat() {
    return readSetting(NumericSettingId::TimeFormat);
}
QCoro::Task<> MyHomePageState::setTimeFormat(qint64 value) {
    return writeSetting(NumericSettingId::TimeFormat, value);
}
QCoro::Task<> MyHomePageState::getCurrentDateFormat() {
    return readSetting(NumericSettingId::DateFormat);
}
QCoro::Task<> MyHomePageState::setDateFormat(qint64 value) {
    return writeSetting(NumericSettingId::DateFormat, value);
}
QCoro::Task<> MyHomePageState::getCurrentStabilizationFactor() {
    return readSetting(NumericSettingId::Stabilization);
}
QCoro::Task<> MyHomePageState::setStabilizationFactor(qint64 value) {
    return writeSetting(NumericSettingId::Stabilization, value);
}
QCoro::Task<> MyHomePageState::getCurrentClickThreshold() {
    return readSetting(NumericSettingId::ClickThreshold);
}
QCoro::Task<> MyHomePageState::setClickThreshold(qint64 value) {
    return writeSetting(NumericSettingId::ClickThreshold, value);
}
QCoro::Task<> MyHomePageState::getCurrentBMClickDurationFactor() {
    return readSetting(NumericSettingId::BasicMode);
}
QCoro::Task<> MyHomePageState::setBMDurationFactor(qint64 value) {
    return writeSetting(NumericSettingId::BasicMode, value);
}
QCoro::Task<> MyHomePageState::getCurrentsafetySwitchON() {
    return readSetting(NumericSettingId::SafetySwitch);
}
QCoro::Task<> MyHomePageState::setCurrentsafetySwitchON(qint64 value) {
    return writeSetting(NumericSettingId::SafetySwitch, value);
}
QCoro::Task<> MyHomePageState::getCurrentDoubleTap() {
    return readSetting(NumericSettingId::DoubleTap);
}
QCoro::Task<> MyHomePageState::setCurrentDoubleTap(qint64 value) {
    return writeSetting(NumericSettingId::DoubleTap, value);
}
QCoro::Task<> MyHomePageState::getCurrentXCompass() {
    return readSetting(NumericSettingId::XCompass);
}
QCoro::Task<> MyHomePageState::setXCompass(qint64 value) {
    return writeSetting(NumericSettingId::XCompass, value);
}
QCoro::Task<> MyHomePageState::getCurrentYCompass() {
    return readSetting(NumericSettingId::YCompass);
}
QCoro::Task<> MyHomePageState::setYCompass(qint64 value) {
    return writeSetting(NumericSettingId::YCompass, value);
}
QCoro::Task<> MyHomePageState::getCurrentZCompass() {
    return readSetting(NumericSettingId::ZCompass);
}
QCoro::Task<> MyHomePageState::setZCompass(qint64 value) {
    return writeSetting(NumericSettingId::ZCompass, value);
}
QCoro::Task<> MyHomePageState::getCurrentCalMode() {
    return readSetting(NumericSettingId::CalMode);
}
QCoro::Task<> MyHomePageState::setCalMode(qint64 value) {
    return writeSetting(NumericSettingId::CalMode, value);
}

QCoro::Task<> MyHomePageState::getCurrentColorScheme() {
    const std::array<std::pair<QString, Colour MyHomePageState::*>, 5> steps{{
        {QStringLiteral("readinga"), &MyHomePageState::colorReadingA},
        {QStringLiteral("readingb"), &MyHomePageState::colorReadingB},
        {QStringLiteral("standby"), &MyHomePageState::colorStandBy},
        {QStringLiteral("ready"), &MyHomePageState::colorReady},
        {QStringLiteral("stabilize"), &MyHomePageState::colorStabilize},
    }};
    for (const auto& [step, field] : steps) {
        const Answer answer = co_await exchange(QStringLiteral("getcolor ") + step);
        if (!answer.complete())
            co_return;
        const std::int64_t rgb = parseInteger(strictText(transferBuffer).toStdString());
        // The instrument answers without alpha; adding it makes the colour opaque, modulo 2^32.
        this->*field = static_cast<Colour>(static_cast<std::uint64_t>(rgb) + 0xFF000000u);
        refresh();
    }
}

QCoro::Task<> MyHomePageState::resetColorScheme() {
    const Answer answer = co_await exchange(QStringLiteral("defaultcolorscheme"));
    if (answer.failed())
        co_return;
    co_await getCurrentColorScheme();
}

QCoro::Task<> MyHomePageState::setColour(QString step, Colour MyHomePageState::*field) {
    const Colour picked = pickerColor;
    const Answer answer =
        co_await exchange(QStringLiteral("setcolor %1 %2").arg(step, QString::number(picked)));
    // The swatch shows the colour the instrument took, never one it refused or did not get.
    if (!answer.complete() || strictText(answer.bytes).startsWith(QLatin1String("ERROR")))
        co_return;
    this->*field = picked;
    refresh();
}

QCoro::Task<> MyHomePageState::setCurrentColorSchemeReadingA() {
    return setColour(QStringLiteral("readinga"), &MyHomePageState::colorReadingA);
}
QCoro::Task<> MyHomePageState::setCurrentColorSchemeReadingB() {
    return setColour(QStringLiteral("readingb"), &MyHomePageState::colorReadingB);
}
QCoro::Task<> MyHomePageState::setCurrentColorSchemeStandBy() {
    return setColour(QStringLiteral("standby"), &MyHomePageState::colorStandBy);
}
QCoro::Task<> MyHomePageState::setCurrentColorSchemeReady() {
    return setColour(QStringLiteral("ready"), &MyHomePageState::colorReady);
}
QCoro::Task<> MyHomePageState::setCurrentColorSchemeStabilize() {
    return setColour(QStringLiteral("stabilize"), &MyHomePageState::colorStabilize);
}

void MyHomePageState::changeColor(Colour colour) {
    pickerColor = colour;
    refresh();
}

QCoro::Task<> MyHomePageState::getCurrentWifiList() {
    const Answer answer = co_await exchange(QStringLiteral("listwifinet"));
    if (!answer.complete())
        co_return;
    wifiList = strictText(transferBuffer).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    refresh();
}

// Gives the message to show, or an empty string when both texts can be sent. Tabs and line breaks
// count as spaces here too, as isSpace() covers them.
QString MyHomePageState::wifiEntryProblem(const QString& name, const QString& password) {
    const auto hasSpace = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
    };
    if (hasSpace(name) || hasSpace(password))
        return QStringLiteral("Not sent, a WIFI name or password cannot contain spaces");
    return QString();
}

QCoro::Task<> MyHomePageState::addToWifiList(QString name, QString password) {
    // Sent as it is, "Sump Three" would become a network "Sump" with the password "Three".
    if (const QString problem = wifiEntryProblem(name, password); !problem.isEmpty()) {
        scrollToEnd = true;
        tell(problem, Where::Console | Where::Notice);
        co_return;
    }
    const Answer answer =
        co_await exchange(QStringLiteral("addwifinet ") + name + QLatin1Char(' ') + password);
    if (answer.failed())
        co_return;
    co_await getCurrentWifiList();
}

QCoro::Task<> MyHomePageState::removeFromWifiList(QString name) {
    const Answer answer = co_await exchange(QStringLiteral("removewifinet ") + name);
    if (answer.failed())
        co_return;
    co_await getCurrentWifiList();
}

QCoro::Task<> MyHomePageState::onSyncDateTime() {
    co_await executeCLIAsync(QStringLiteral("syncdatetime"));
}

// --- survey data and files ---

QCoro::Task<MyHomePageState::DecodedDownload>
MyHomePageState::decodeTransferBuffer(Answer::End end) {
    FinishedDownload finished = co_await m_files->finishOnWorker(transferBuffer, usbSerialNumber(),
                                                                 m_clock->now(), m_clock->utcNow());
    qCInfo(decoderLog) << finished.list.sections.size() << "sections from" << transferBuffer.size()
                       << "bytes";
    const DecodedDownload decoded{!finished.list.sections.empty(), finished.stop};
    keepDownload(std::move(finished), end);
    co_return decoded;
}

void MyHomePageState::keepDownload(FinishedDownload finished, Answer::End end) {
    SectionList& decoded = finished.list;
    // Unarchived, the journal keeps the bytes for the next start.
    m_recorder->end(!finished.archived || finished.archived->failure.isEmpty());
    if (const auto& kept = finished.archived) {
        if (!decoded.sections.empty())
            m_files->shownIsUnarchived = !kept->failure.isEmpty();
        if (!kept->failure.isEmpty()) {
            qCWarning(exportLog) << "download not archived:" << kept->failure;
            tell(QStringLiteral("Not archived: ") + kept->failure, Where::Console | Where::Notice);
        } else if (kept->outcome.added) {
            qCInfo(exportLog) << "download archived as" << fromFsPath(kept->outcome.path);
        }
    }
    if (decoded.sections.empty()) {
        // Nothing better than what is shown: it stays, with the bytes behind it.
        const std::size_t received = transferBuffer.size();
        transferBuffer = std::move(m_bufferBeforeDownload);
        if (received == 0 && end == Answer::End::Complete)
            dataNotice = QString::fromStdString(downloadNotice(0, std::nullopt));
        else if (received == 0)
            dataNotice = QStringLiteral("Download failed: no data came from the Vexo. Check that "
                                        "it is switched on and connected, then try again");
        else
            dataNotice = QStringLiteral("Download failed: the data from the Vexo broke off before "
                                        "the first whole section (%1 bytes arrived)")
                             .arg(countText(received));
        if (!sectionList.sections.empty())
            dataNotice += QStringLiteral("; the sections shown are kept");
    } else {
        showDump(std::move(transferBuffer), std::move(decoded), std::move(finished.isNew),
                 QString());
        const auto fresh =
            static_cast<std::size_t>(std::count(sectionIsNew.begin(), sectionIsNew.end(), true));
        dataNotice = QString::fromStdString(
            downloadNotice(sectionList.sections.size(), fresh, finished.stop, localCount));
        if (const QString closing = m_cave->pairNotice(sectionList); !closing.isEmpty())
            dataNotice += QStringLiteral(". ") + closing;
    }
    noteSectionsAfterYear(finished.sectionsAfterYear);
    m_bufferBeforeDownload.clear();
    refresh();
}

QCoro::Task<> MyHomePageState::analyzeTransferBuffer() {
    if (const auto stop = (co_await decodeTransferBuffer(Answer::End::Complete)).stop) {
        qCWarning(decoderLog) << "decoding stopped at byte" << stop->offset << ":"
                              << stop->message.c_str();
        throw DecodeError(stop->message);
    }
}

void MyHomePageState::onCancelDownload() {
    if (cancellable())
        m_link->cancel();
}

void MyHomePageState::onReadData() {
    launch(executeCLIAsync(QStringLiteral("getdata")));
}

void MyHomePageState::reportSave(const QString& path, const QString& failure,
                                 const QString& success) {
    if (failure.isEmpty()) {
        qCInfo(exportLog) << "saved" << path;
        tell(success, Where::Notice);
        return;
    }
    qCWarning(exportLog) << "cannot save" << path << ":" << failure;
    tell(QStringLiteral("Error saving %1: %2").arg(path, failure), Where::Console | Where::Notice);
}

bool MyHomePageState::refuseEmptySave(bool empty, const QString& what) {
    // The controls are disabled then; an empty file must not replace a good one all the same.
    if (empty)
        tell(QStringLiteral("Nothing to %1: download or open a dump first").arg(what),
             Where::Notice);
    return empty;
}

QCoro::Task<> MyHomePageState::onSaveDMP() {
    if (refuseEmptySave(dumpToSave().empty(), QStringLiteral("save")))
        co_return;
    const auto path = co_await m_files->askWhereToSave(QStringLiteral("Save as DMP"),
                                                       QStringLiteral("Dump files (*.dmp)"),
                                                       QStringLiteral(".dmp"));
    if (!path)
        co_return;
    // The worker gets its own copy of the bytes and the path, so a download that starts meanwhile
    // cannot change what is being written. Failures come back as text in the future and not as
    // exceptions.
    const QFuture<QString> written =
        DumpFiles::writeOnWorker([bytes = dumpToSave(), target = toFsPath(*path)] {
            writeFileReplacing(target, toDmpText(bytes));
        });
    reportSave(*path, co_await written, QStringLiteral("Saved ") + QFileInfo(*path).fileName());
}

QCoro::Task<> MyHomePageState::saveFile() {
    const auto path =
        co_await m_files->askWhereToSave(QStringLiteral("Save File"), QString(), QString());
    if (!path)
        co_return;
    // A file answer ends at a mark after a quiet that proves nothing: more that came meanwhile
    // means the mark was the file's own.
    if (m_link->answerGoesOn()) {
        tell(QStringLiteral("Nothing saved: more of the answer came after an end mark inside it"),
             Where::Console | Where::Notice);
        co_return;
    }
    const QFuture<QString> written = DumpFiles::writeOnWorker(
        [bytes = transferBuffer, target = toFsPath(*path)] { writeFileReplacing(target, bytes); });
    reportSave(*path, co_await written, QStringLiteral("Saved ") + QFileInfo(*path).fileName());
}

QCoro::Task<> MyHomePageState::onExportXLS() {
    if (refuseEmptySave(sectionList.sections.empty(), QStringLiteral("export")))
        co_return;
    const auto path = co_await m_files->askWhereToSave(QStringLiteral("Export as XLS"),
                                                       QStringLiteral("Excel workbooks (*.xlsx)"),
                                                       QStringLiteral(".xlsx"));
    if (!path)
        co_return;
    const auto share = beginExport(QStringLiteral("section"), QStringLiteral("workbook"));
    if (!share)
        co_return;
    // Busy while it runs, with its progress shown and a way to stop it.
    busy = true;
    exportProgress->total = sectionList.sections.size();
    exportProgress->writing = true;
    m_exportPoll.start(100);
    refresh();
    const QFuture<std::optional<QString>> written =
        exportOnWorker([sections = sectionList, target = toFsPath(*path), share] {
            try {
                exportAsExcel(sections, target, share.get());
                return true;
            } catch (const ExportCancelled&) {
                return false;
            }
        });
    const std::optional<QString> outcome = co_await written;
    busy = false;
    // The controls are back before the outcome is told.
    endExport(share);
    reportExport(*path, outcome,
                 QStringLiteral("Exported %1 sections to %2")
                     .arg(countText(sectionList.sections.size()), QFileInfo(*path).fileName()));
}

QCoro::Task<> MyHomePageState::onOpenDMP() {
    // Avoids opening a dialog during an exchange. One that starts while the dialog is open is
    // waited for in openDumpFile().
    if (busy)
        co_return;
    const auto chosen = co_await m_files->askWhichToOpen(
        QStringLiteral("Open DMP"), QStringLiteral("Vexo dumps (*.dmp);;All files (*)"));
    if (chosen)
        co_await openDumpFile(*chosen);
}

QCoro::Task<> MyHomePageState::openDumpFile(QString path) {
    const QString name = QFileInfo(path).fileName();
    // A file named on the command line arrives while the start-up exchange runs: it opens
    // once that has ended.
    QPointer<MyHomePageState> self(this);
    if (!co_await m_files->mayReplaceUnarchived(QStringLiteral("Open DMP")) || !self)
        co_return;
    while (busy)
        co_await Pause(this, kBusyPollPause);
    busy = true;
    refresh();
    std::shared_ptr<OpenedDump> result;
    try {
        result = co_await QtConcurrent::run(&DumpFiles::readAndDecode, path, m_clock->now());
    } catch (const std::exception& e) {
        // Running out of memory on a huge file, say: busy must still be cleared.
        result = std::make_shared<OpenedDump>();
        result->refusal = QStringLiteral("could not be opened: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    OpenedDump& opened = *result;
    if (!opened.refusal.isEmpty()) {
        qCWarning(decoderLog) << path << opened.refusal;
        dataNotice = name + QLatin1Char(' ') + opened.refusal;
    } else {
        qCInfo(decoderLog) << opened.list.sections.size() << "sections from" << path;
        showDump(std::move(opened.bytes), std::move(opened.list), {}, name);
        const auto count = sectionList.sections.size();
        dataNotice = QStringLiteral("Opened %1: %2 section%3")
                         .arg(name, countText(count), count == 1 ? QString() : QStringLiteral("s"));
        if (opened.stop)
            dataNotice += QStringLiteral("; the dump stopped early: ") +
                          QString::fromStdString(opened.stop->message);
        m_files->shownIsUnarchived = false;
    }
    noteSectionsAfterYear(opened.sectionsAfterYear);
    busy = false;
    refresh();
}

void MyHomePageState::showDump(std::vector<std::uint8_t> bytes, SectionList sections,
                               std::vector<bool> isNew, QString openedName) {
    transferBuffer = std::move(bytes);
    m_shownDump = transferBuffer;
    sectionList = std::move(sections);
    sectionIsNew = std::move(isNew);
    openedDump = std::move(openedName);
    if (openedDump.isEmpty())
        downloadedAt = m_clock->now();
    emit sectionsChanged();
}

void MyHomePageState::noteSectionsAfterYear(std::size_t count) {
    const std::string note = sectionsAfterYearNotice(count, m_clock->now().year, localCount);
    if (note.empty())
        return;
    const QString text = QString::fromStdString(note);
    qCWarning(decoderLog) << text;
    consoleLines.append(text);
    dataNotice += (dataNotice.isEmpty() ? QString() : QStringLiteral("; ")) + text;
}

std::vector<ArchivedDump> MyHomePageState::recentDownloads() const {
    return m_files->recentDownloads(*m_clock);
}

QCoro::Task<> MyHomePageState::onExportSurvey(SurveyFormat format) {
    // Both tables are indexed by the value of the format, so their entries must stay in the order
    // Survex, Therion, CSV, Compass that the enumeration gives.
    static const QString titles[] = {
        QStringLiteral("Export for Survex"), QStringLiteral("Export for Therion"),
        QStringLiteral("Export as CSV"), QStringLiteral("Export for Compass")};
    static const QString filters[] = {
        QStringLiteral("Survex files (*.svx)"), QStringLiteral("Therion files (*.th)"),
        QStringLiteral("CSV files (*.csv)"), QStringLiteral("Compass files (*.dat)")};
    if (refuseEmptySave(sectionList.sections.empty(), QStringLiteral("export")))
        co_return;
    // The files an empty list gives have the same names; the content is built on the worker.
    const auto filesOf = [format](const QString& path) {
        QStringList paths;
        for (const SurveyFile& file : surveyFiles(format, toFsPath(path), SectionList()))
            paths << fromFsPath(file.path);
        return paths;
    };
    // The first file is the chosen path itself, which the dialog's question covers anyway, so
    // mid(1) passes on only the others. One question then names all existing files before any is
    // replaced.
    const auto path = co_await m_files->askWhereToSave(
        titles[static_cast<int>(format)], filters[static_cast<int>(format)],
        QString::fromLatin1(extensionOf(format)),
        [filesOf](const QString& chosen) { return filesOf(chosen).mid(1); });
    if (!path)
        co_return;
    // Checked on the final name, with its extension added, and before anything is written. The
    // problem is reported like a failed save.
    if (const auto problem = fileNameProblem(format, QFileInfo(*path).fileName().toStdString())) {
        reportSave(*path, QString::fromStdString(*problem), QString());
        co_return;
    }
    QStringList names;
    for (const QString& file : filesOf(*path))
        names << QFileInfo(file).fileName();
    // The instrument is named only for sections it gave, not for a dump opened from a file.
    SurveyMetadata metadata{surveyDeclination, {}, {}};
    if (openedDump.isEmpty()) {
        metadata.instrumentName = deviceName.toStdString();
        metadata.serialNumber = usbSerialNumber().toStdString();
    }
    QString success = QStringLiteral("Saved ") + names.join(QStringLiteral(" and "));
    // Added to the success message only, so it does not appear when the writing fails.
    if (const std::string raised = verticalLegsNotice(countRaisedLegs(sectionList));
        !raised.empty())
        success += QStringLiteral("; ") + QString::fromStdString(raised);
    // The files are built and written one after the other on the worker from copies. An exception
    // ends the loop, so files after the failing one are not written.
    const QFuture<QString> written = DumpFiles::writeOnWorker(
        [format, sections = sectionList, target = toFsPath(*path), metadata = std::move(metadata)] {
            for (const SurveyFile& file : surveyFiles(format, target, sections, metadata))
                writeFileReplacing(file.path, file.content);
        });
    // Awaited in a statement of its own: GCC 12 destroyed a temporary of the notice's
    // conditional twice when both shared one full-expression with co_await.
    const QString failure = co_await written;
    reportSave(*path, failure, success);
}

void MyHomePageState::onDeclinationEntered(const QString& text) {
    std::optional<double> degrees;
    if (!text.trimmed().isEmpty()) {
        degrees = parseDeclination(text.toStdString());
        if (!degrees) {
            tell(QStringLiteral("Declination not changed: \u201C%1\u201D is not a number of "
                                "degrees from -180 to 180")
                     .arg(text),
                 Where::Notice);
            return;
        }
    }
    surveyDeclination = degrees;
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    if (degrees)
        settings.setValue(kDeclinationKey, QString::fromStdString(formatNumber(*degrees)));
    else
        settings.remove(kDeclinationKey);
    tell(degrees ? QStringLiteral("Survey exports use a declination of %1 degrees")
                       .arg(QString::fromStdString(formatNumber(*degrees)))
                 : QStringLiteral("Survey exports give no declination"),
         Where::Notice);
}

// The suffix comes without its dot: "png" becomes ".png". Unlike the other saves, the callback
// runs on the calling thread, so the page waits for it. It has to report a failure by throwing
// something derived from std::exception, whose text is then shown.
QCoro::Task<>
MyHomePageState::onExportDrawn(QString title, QString nameFilter, QString suffix,
                               std::function<void(const std::filesystem::path&)> write) {
    // The one rule for every file written: the final name first, then the question if it exists.
    const auto path = co_await m_files->askWhereToSave(title, nameFilter, u'.' + suffix);
    if (!path)
        co_return;
    QString failure;
    try {
        write(toFsPath(*path));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    reportSave(*path, failure, QStringLiteral("Saved ") + QFileInfo(*path).fileName());
}

QCoro::Task<> MyHomePageState::onExportPaged(QString title, QString nameFilter, QString suffix,
                                             std::function<PagedExport()> layOut) {
    const auto share = beginExport(QStringLiteral("page"), QStringLiteral("PDF"));
    if (!share)
        co_return;
    const auto finished = qScopeGuard([this, share] { endExport(share); });
    // Laying out thousands of sections' pages is work too: off the event loop.
    // Futures named, not temporaries in the co_await: GCC 12 destroys such temporaries twice.
    const QFuture<PagedExport> laidOut = QtConcurrent::run(std::move(layOut));
    const PagedExport paged = co_await laidOut;
    exportProgress->total = paged.pages;
    refresh();
    if (paged.pages > kPagesToAsk &&
        !co_await m_files->confirm(
            title,
            QStringLiteral("The PDF has %1 pages. Write all of them?")
                .arg(QLocale().toString(static_cast<qulonglong>(paged.pages))),
            QStringLiteral("Write %1 pages")
                .arg(QLocale().toString(static_cast<qulonglong>(paged.pages)))))
        co_return;
    const auto path = co_await m_files->askWhereToSave(title, nameFilter, u'.' + suffix);
    if (!path || share->cancel)
        co_return;
    exportProgress->writing = true;
    refresh();
    m_exportPoll.start(100);
    const std::filesystem::path target = toFsPath(*path);
    const QFuture<std::optional<QString>> written = exportOnWorker([paged, target, share] {
        return paged.write(target, [share](std::size_t done, std::size_t) {
            share->done = done;
            return !share->cancel.load();
        });
    });
    const std::optional<QString> outcome = co_await written;
    reportExport(*path, outcome, QStringLiteral("Saved ") + QFileInfo(*path).fileName());
}

std::shared_ptr<ExportShare> MyHomePageState::beginExport(QString counted, QString document) {
    if (exportProgress) {
        emit notice(QStringLiteral("Another export is under way"));
        return nullptr;
    }
    exportProgress = ExportProgress{std::move(counted), std::move(document)};
    m_export = std::make_shared<ExportShare>();
    refresh();
    return m_export;
}

void MyHomePageState::endExport(const std::shared_ptr<ExportShare>& share) {
    if (m_export != share)
        return;
    m_export.reset();
    m_exportPoll.stop();
    exportProgress.reset();
    refresh();
}

QFuture<std::optional<QString>> MyHomePageState::exportOnWorker(std::function<bool()> write) {
    return QtConcurrent::run([write = std::move(write)]() -> std::optional<QString> {
        try {
            return write() ? std::optional(QString()) : std::nullopt;
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
}

void MyHomePageState::reportExport(const QString& path, const std::optional<QString>& outcome,
                                   const QString& success) {
    if (!outcome)
        emit notice(QStringLiteral("Export cancelled: nothing written"));
    else
        reportSave(path, *outcome, success);
}

void MyHomePageState::onCancelExport() {
    if (m_export)
        m_export->cancel = true;
}

void MyHomePageState::onCancelUnderWay() {
    if (exportProgress)
        onCancelExport();
    else
        onCancelDownload();
}

} // namespace vexo
