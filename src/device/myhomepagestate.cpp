#include "myhomepagestate.h"

#include "cavesession.h"
#include "commandchannel.h"

#include "logging.h"
#include "pause.h"

#include "decoder.h"
#include "dmpfile.h"
#include "downloadnotice.h"
#include "excelexport.h"
#include "filewriter.h"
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

const QString kProduct = QString::fromUtf8(kVexoUsbProduct);
constexpr auto kLineTimeout = 1000ms;
constexpr std::size_t kClockBytes = 5;
// How often the ports are listed while no instrument is connected.
constexpr auto kWatchInterval = 1500ms;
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

QString strictText(const std::vector<std::uint8_t>& bytes) {
    if (const auto error = findUtf8Error(bytes))
        throw AnswerNotText("the answer is not UTF-8 text (invalid byte at offset " +
                            std::to_string(error->offset) + ")");
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
}

bool isAscii(const std::string& s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    }
    return true;
}

QString describe(const std::exception& error) {
    if (const auto* serial = dynamic_cast<const SerialError*>(&error))
        return QStringLiteral("%1 (error %2)")
            .arg(QString::fromUtf8(serial->what()), QString::number(serial->code));
    return QString::fromUtf8(error.what());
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
        failure = describe(e);
    } catch (...) {
        qCWarning(serialLog) << "operation failed with an unknown error";
        failure = QStringLiteral("unknown failure");
    }
    if (!failure.isEmpty() && state) {
        state->consoleLines.append(QStringLiteral("Error: ") + failure);
        // Without an instrument the window shows only its not-detected layout.
        if (state->isConnected)
            emit state->notice(state->consoleLines.back());
        state->refresh();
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
    , m_channel(std::make_unique<CommandChannel>(*m_serial, *m_clock))
    , m_cave(std::make_unique<CaveSession>(*this)) {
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

void MyHomePageState::launch(QCoro::Task<> task) {
    guarded(this, std::move(task));
}

// --- start-up ---

void MyHomePageState::initState() {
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
    for (const std::string& name : m_serial->listPorts()) {
        const SerialBackend::Port port = m_serial->getPortByName(name);
        const auto product = m_serial->getPortUsbProduct(port);
        if (product && QString::fromStdString(*product) == kProduct)
            return QString::fromStdString(name);
    }
    return {};
}

QCoro::Task<> MyHomePageState::initVexoPort() {
    // Repeated whenever the watch for the instrument finds it again.
    const bool again = m_watch.isActive();
    // A new connection: nothing owed on an earlier one can come any more.
    m_channel->forget();
    try {
        portAddress = getVexoAddress();
        if (portAddress.isEmpty()) {
            qCInfo(serialLog) << "no instrument among the serial ports";
            isConnected = false;
            watchForInstrument();
            refresh();
            co_return;
        }
        vexoPort = m_serial->getPortByName(portAddress.toStdString());
        const SerialBackend::Port port = *vexoPort;
        isConnected = m_serial->open(port) == 0;
        if (!isConnected && again) {
            // Held by another program, or not ready yet: the next look tries again, quietly.
            qCDebug(serialLog) << "instrument on" << portAddress << "did not open";
            co_return;
        }
        m_serial->flush(port);
        std::optional<SerialBackend::Config> config;
        try {
            config = m_serial->newConfig();
            m_serial->getConfig(port, *config);
            m_serial->setConfigFlowcontrolNone(*config);
            m_serial->setConfig(port, *config);
        } catch (...) {
            // Every exchange opens the port anew, so it must not stay open after a failure.
            if (config)
                m_serial->freeConfig(*config);
            m_serial->close(port);
            throw;
        }
        m_serial->freeConfig(*config);
        m_serial->close(port);
        qCInfo(serialLog) << "instrument on" << portAddress
                          << (isConnected ? "opened" : "did not open");
    } catch (...) {
        watchForInstrument();
        refresh();
        throw;
    }
    watchForInstrument();
    if (isConnected && dataNotice == kDisconnected)
        dataNotice.clear();
    refresh();
    launch(getCurrentName());
}

void MyHomePageState::watchForInstrument() {
    if (m_watch.isActive())
        return;
    m_watch.setInterval(kWatchInterval);
    m_watch.callOnTimeout(this, &MyHomePageState::lookForInstrument, Qt::UniqueConnection);
    m_watch.start();
}

void MyHomePageState::lookForInstrument() {
    // An exchange notices a lost port itself.
    if (busy)
        return;
    // Only the listing and the product strings: no port is opened until it is the instrument's,
    // and the connected instrument's is not opened just to see whether it is still there.
    try {
        if (isConnected) {
            const std::vector<std::string> names = m_serial->listPorts();
            if (std::find(names.begin(), names.end(), portAddress.toStdString()) == names.end())
                instrumentGone();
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
    // What is shown stays; the window goes to its layout without an instrument.
    dataNotice = kDisconnected;
    emit notice(dataNotice);
    refresh();
}

QString MyHomePageState::usbSerialNumber() const {
    if (!vexoPort)
        return {};
    const auto serial = m_serial->getPortUsbSerial(*vexoPort);
    return serial ? QString::fromStdString(*serial) : QString();
}

// --- command channel ---

QCoro::Task<> MyHomePageState::executeCLIAsync(QString command) {
    co_await exchange(std::move(command));
}

QCoro::Task<MyHomePageState::Exchange> MyHomePageState::exchange(QString command) {
    const std::string trimmed(trim(command.toStdString()));
    const QString trimmedText = QString::fromStdString(trimmed);
    const std::size_t space = trimmed.find(' ');
    const std::string keyword =
        space == std::string::npos ? trimmed : std::string(trim(trimmed.substr(0, space)));
    // What the console and the log may show of the command: never the password of addwifinet.
    const QString shown = keyword == "addwifinet"
                              ? trimmedText.split(QLatin1Char(' ')).mid(0, 2).join(QLatin1Char(' '))
                              : trimmedText;

    if (busy) {
        // Two exchanges at once would share the port and the transfer buffer, and the first
        // would close the port under the second.
        qCWarning(serialLog) << "refused" << shown << "while another command runs";
        consoleLines.append(QStringLiteral("Not sent, another command is running: ") + shown);
        scrollToEnd = true;
        refresh();
        co_return Exchange::Failed;
    }
    busy = true;
    refresh();

    if (!vexoPort || m_serial->open(*vexoPort) != 0) {
        qCWarning(serialLog) << "cannot open" << portAddress;
        consoleLines.append(QStringLiteral("Error Opening Port"));
        busy = false;
        instrumentGone();
        co_return Exchange::Failed;
    }
    const SerialBackend::Port port = *vexoPort;

    Exchange result = Exchange::Failed;
    QString fault;
    try {
        // The rest of an answer that an earlier exchange did not collect in full (cut short, the
        // reply to the clock bytes, a cancelled download) arrives after it and would be taken
        // for this command's answer: it is discarded up to its end mark first.
        // The rest of a dump can take a while: say why the command is not sent at once.
        m_waitingForDownload = m_channel->owesBinary();
        const auto waited = qScopeGuard([this] { m_waitingForDownload = false; });
        if (m_waitingForDownload) {
            consoleLines.append(
                QStringLiteral("Waiting for the rest of an earlier download to pass before ") +
                shown);
            emit notice(consoleLines.back());
            scrollToEnd = true;
            refresh();
        }
        const bool inStep = co_await m_channel->settle(port);
        if (m_waitingForDownload) {
            m_waitingForDownload = false;
            refresh();
        }
        if (!inStep) {
            consoleLines.append(
                QStringLiteral("Not sent, stopped waiting for the rest of an earlier download: ") +
                shown);
            emit notice(consoleLines.back());
            scrollToEnd = true;
        } else if (!isAscii(trimmed)) {
            // One byte per character cannot carry these; mangled bytes must not reach the
            // instrument.
            qCWarning(serialLog) << "refused a command with characters outside ASCII:" << shown;
            consoleLines.append(QStringLiteral("Not sent, commands are ASCII only: ") + shown);
            scrollToEnd = true;
            refresh();
        } else if (trimmed.find_first_of("\r\n") != std::string::npos) {
            // The instrument reads one command per line: a line break inside, say a pasted
            // network name, would slip a second command through.
            qCWarning(serialLog) << "refused a command holding a line break";
            consoleLines.append(
                QStringLiteral("Not sent, a command is one line: ") +
                shown.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0));
            scrollToEnd = true;
            refresh();
        } else {
            const std::string line = trimmed + "\n";
            const CommandChannel::Kind answer = keyword == "getdata" ? CommandChannel::Kind::Dump
                                                : keyword == "readfile"
                                                    ? CommandChannel::Kind::Binary
                                                    : CommandChannel::Kind::Text;
            const int written = m_channel->writeLine(port, line, answer);
            const bool complete = written == static_cast<int>(line.size());
            qCInfo(serialLog) << "sent" << shown << (complete ? "" : "incompletely");
            consoleLines.append(complete ? shown : QStringLiteral("Error ") + shown);
            if (!complete)
                emit notice(consoleLines.back());
            refresh();

            if (keyword == "getdata") {
                m_bufferBeforeDownload = transferBuffer;
                m_downloading = true;
                const auto downloadEnded = qScopeGuard([this] { m_downloading = false; });
                result = co_await collectDownload(shown);
                scrollToEnd = true;
            } else if (keyword == "syncdatetime") {
                result = co_await sendClock(port);
                scrollToEnd = true;
            } else if (keyword == "readfile") {
                result = co_await collectAnswer(shown, CommandChannel::Kind::Binary);
                if (result == Exchange::Complete) {
                    co_await saveFile();
                } else {
                    consoleLines.append(QStringLiteral("Nothing saved: the answer to ") + shown +
                                        QStringLiteral(" is incomplete"));
                    refresh();
                }
            } else {
                result = co_await collectAnswer(shown, CommandChannel::Kind::Text);
                if (!transferBuffer.empty())
                    displayAnswer();
                scrollToEnd = true;
            }
        }
    } catch (const std::exception& e) {
        fault = describe(e);
    } catch (...) {
        fault = QStringLiteral("unknown failure");
    }
    if (!fault.isEmpty()) {
        qCWarning(serialLog) << "exchange" << shown << "failed:" << fault;
        consoleLines.append(QStringLiteral("Error in %1: %2").arg(shown, fault));
        emit notice(consoleLines.back());
        scrollToEnd = true;
        result = Exchange::Failed;
    }
    m_serial->close(port);
    busy = false;
    refresh();
    co_return result;
}

QCoro::Task<MyHomePageState::Exchange> MyHomePageState::sendClock(SerialBackend::Port port) {
    const LocalDateTime now = m_clock->now();
    const std::array<std::uint8_t, kClockBytes> clock{
        static_cast<std::uint8_t>(now.year % 100), static_cast<std::uint8_t>(now.month),
        static_cast<std::uint8_t>(now.day), static_cast<std::uint8_t>(now.hour),
        static_cast<std::uint8_t>(now.minute)};
    const std::size_t sent = co_await m_channel->writeWithin(port, clock, kLineTimeout);
    const bool complete = sent == kClockBytes;
    consoleLines.append(complete ? QStringLiteral("DateTime") +
                                       QString::fromStdString(formatDateTimeText(now)) +
                                       QLatin1Char('\n')
                                 : QStringLiteral("Error in DateTime\n"));
    if (!complete)
        emit notice(consoleLines.back().trimmed());
    refresh();
    co_return complete ? Exchange::Complete : Exchange::Failed;
}

QCoro::Task<MyHomePageState::Exchange> MyHomePageState::collectAnswer(const QString& shown,
                                                                      CommandChannel::Kind kind) {
    co_await collectInto(kind);
    if (m_answerEnd == CommandChannel::End::Terminator)
        co_return Exchange::Complete;
    reportIncompleteAnswer(shown);
    co_return Exchange::Incomplete;
}

void MyHomePageState::reportIncompleteAnswer(const QString& shown) {
    QString notice;
    if (m_answerEnd == CommandChannel::End::Cancelled)
        notice = QStringLiteral("Cancelled %1 after %2 bytes")
                     .arg(shown, QString::number(transferBuffer.size()));
    else if (m_answerEnd == CommandChannel::End::PortError)
        notice = QStringLiteral("Lost the port while waiting for the answer to %1").arg(shown);
    else if (transferBuffer.empty())
        notice = QStringLiteral("No answer to %1").arg(shown);
    else
        notice = QStringLiteral("Answer to %1 incomplete: no end mark after %2 bytes")
                     .arg(shown, QString::number(transferBuffer.size()));
    qCWarning(serialLog) << notice;
    consoleLines.append(notice);
    emit this->notice(notice);
    refresh();
}

QCoro::Task<MyHomePageState::Exchange> MyHomePageState::collectDownload(const QString& shown) {
    try {
        co_await collectInto(CommandChannel::Kind::Dump);
    } catch (...) {
        // The link failed mid-download; the exchange reports the fault itself.
        keepIncompleteDownload();
        throw;
    }
    if (m_answerEnd == CommandChannel::End::Terminator) {
        analyzeTransferBuffer();
        co_return Exchange::Complete;
    }
    if (m_answerEnd != CommandChannel::End::Cancelled)
        reportIncompleteAnswer(shown);
    keepIncompleteDownload();
    co_return Exchange::Incomplete;
}

void MyHomePageState::keepIncompleteDownload() {
    // Cut short, failed or cancelled, one way: the sections that arrived whole are shown and the
    // bytes stay for "Save as DMP"; the section being received when it ended is not an error.
    // Without a whole section what was shown stays, and the notice already says why.
    const std::size_t arrived = transferBuffer.size();
    const DecodedDownload kept = decodeTransferBuffer();
    if (kept.stop)
        qCInfo(decoderLog) << "the incomplete download breaks off at byte" << kept.stop->offset;
    const std::size_t whole = kept.shown ? sectionList.sections.size() : 0;
    const QString counts = QStringLiteral("%1 bytes arrived, %2 sections decoded")
                               .arg(QString::number(arrived), QString::number(whole));
    if (m_answerEnd == CommandChannel::End::Cancelled) {
        consoleLines.append(QStringLiteral("Download cancelled: ") + counts);
        if (whole > 0)
            dataNotice = QStringLiteral("Download cancelled: %1 whole section%2 kept")
                             .arg(whole)
                             .arg(whole == 1 ? "" : "s");
        else
            dataNotice = sectionList.sections.empty()
                             ? QStringLiteral("Download cancelled before the first whole section")
                             : QStringLiteral("Download cancelled before the first whole "
                                              "section; the sections shown are kept");
        emit notice(dataNotice);
    } else if (arrived > 0) {
        consoleLines.append(QStringLiteral("Download incomplete: ") + counts);
        if (whole > 0)
            dataNotice = consoleLines.back();
    }
    refresh();
}

QCoro::Task<> MyHomePageState::waitAnswerAsync() {
    co_await collectInto(CommandChannel::Kind::Text);
}

QCoro::Task<> MyHomePageState::collectInto(CommandChannel::Kind kind) {
    transferBuffer.clear();
    m_answerEnd = CommandChannel::End::Silence;
    if (!vexoPort)
        co_return;
    m_answerEnd = co_await m_channel->collect(*vexoPort, transferBuffer, kind);
}

void MyHomePageState::displayAnswer() {
    consoleLines.append(strictText(transferBuffer));
    refresh();
}

void MyHomePageState::onExecuteCLICommand(const QString& text) {
    launch(executeCLIAsync(text));
}

QCoro::Task<> MyHomePageState::getCurrentName() {
    const Exchange ended = co_await exchange(QStringLiteral("getname"));
    if (ended != Exchange::Complete)
        co_return;
    deviceName =
        QString::fromStdString(std::string(trim(strictText(transferBuffer).toStdString())));
    refresh();
}

// --- settings ---

// Values are stored only from a complete answer: after a failed or cut-short exchange the
// transfer buffer holds part of this answer or all of the previous one. Chained operations stop
// after an exchange that failed.
QCoro::Task<> MyHomePageState::readSetting(QString command, qint64& field) {
    const Exchange ended = co_await exchange(std::move(command));
    if (ended != Exchange::Complete)
        co_return;
    field = parseInteger(strictText(transferBuffer).toStdString());
    refresh();
}

QCoro::Task<> MyHomePageState::writeSetting(QString command, qint64 value,
                                            QCoro::Task<> (MyHomePageState::*read)(),
                                            bool awaitRead) {
    const Exchange ended = co_await exchange(command + QLatin1Char(' ') + QString::number(value));
    if (ended == Exchange::Failed)
        co_return;
    if (awaitRead)
        co_await (this->*read)();
    else
        launch((this->*read)());
}

QCoro::Task<> MyHomePageState::getCurrentTimeFormat() {
    return readSetting(QStringLiteral("eepromread 35"), timeFormat);
}
QCoro::Task<> MyHomePageState::setTimeFormat(qint64 value) {
    return writeSetting(QStringLiteral("eepromwrite 35"), value,
                        &MyHomePageState::getCurrentTimeFormat);
}
QCoro::Task<> MyHomePageState::getCurrentDateFormat() {
    return readSetting(QStringLiteral("eepromread 36"), dateFormat);
}
QCoro::Task<> MyHomePageState::setDateFormat(qint64 value) {
    return writeSetting(QStringLiteral("eepromwrite 36"), value,
                        &MyHomePageState::getCurrentDateFormat);
}
QCoro::Task<> MyHomePageState::getCurrentStabilizationFactor() {
    return readSetting(QStringLiteral("getstabilizationfactor"), stabilizationFactor);
}
QCoro::Task<> MyHomePageState::setStabilizationFactor(qint64 value) {
    return writeSetting(QStringLiteral("setstabilizationfactor"), value,
                        &MyHomePageState::getCurrentStabilizationFactor, true);
}
QCoro::Task<> MyHomePageState::getCurrentClickThreshold() {
    return readSetting(QStringLiteral("getclickthreshold"), clickThreshold);
}
QCoro::Task<> MyHomePageState::setClickThreshold(qint64 value) {
    return writeSetting(QStringLiteral("setclickthreshold"), value,
                        &MyHomePageState::getCurrentClickThreshold);
}
QCoro::Task<> MyHomePageState::getCurrentBMClickDurationFactor() {
    return readSetting(QStringLiteral("getBMclickfactor"), bmClickDurationFactor);
}
QCoro::Task<> MyHomePageState::setBMDurationFactor(qint64 value) {
    return writeSetting(QStringLiteral("setBMclickfactor"), value,
                        &MyHomePageState::getCurrentBMClickDurationFactor);
}
QCoro::Task<> MyHomePageState::getCurrentsafetySwitchON() {
    return readSetting(QStringLiteral("eepromread 57"), safetySwitchOn);
}
QCoro::Task<> MyHomePageState::setCurrentsafetySwitchON(qint64 value) {
    return writeSetting(QStringLiteral("eepromwrite 57"), value,
                        &MyHomePageState::getCurrentsafetySwitchON);
}
QCoro::Task<> MyHomePageState::getCurrentDoubleTap() {
    return readSetting(QStringLiteral("eepromread 56"), doubleTap);
}
QCoro::Task<> MyHomePageState::setCurrentDoubleTap(qint64 value) {
    return writeSetting(QStringLiteral("eepromwrite 56"), value,
                        &MyHomePageState::getCurrentDoubleTap);
}
QCoro::Task<> MyHomePageState::getCurrentXCompass() {
    return readSetting(QStringLiteral("eepromread 32"), xCompass);
}
QCoro::Task<> MyHomePageState::setXCompass(qint64 value) {
    return writeSetting(QStringLiteral("eepromwrite 32"), value,
                        &MyHomePageState::getCurrentXCompass);
}
QCoro::Task<> MyHomePageState::getCurrentYCompass() {
    return readSetting(QStringLiteral("eepromread 33"), yCompass);
}
QCoro::Task<> MyHomePageState::setYCompass(qint64 value) {
    return writeSetting(QStringLiteral("eepromwrite 33"), value,
                        &MyHomePageState::getCurrentYCompass);
}
QCoro::Task<> MyHomePageState::getCurrentZCompass() {
    return readSetting(QStringLiteral("eepromread 34"), zCompass);
}
QCoro::Task<> MyHomePageState::setZCompass(qint64 value) {
    return writeSetting(QStringLiteral("eepromwrite 34"), value,
                        &MyHomePageState::getCurrentZCompass);
}
QCoro::Task<> MyHomePageState::getCurrentCalMode() {
    return readSetting(QStringLiteral("eepromread 37"), calMode);
}
QCoro::Task<> MyHomePageState::setCalMode(qint64 value) {
    return writeSetting(QStringLiteral("eepromwrite 37"), value,
                        &MyHomePageState::getCurrentCalMode);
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
        const Exchange ended = co_await exchange(QStringLiteral("getcolor ") + step);
        if (ended != Exchange::Complete)
            co_return;
        const std::int64_t rgb = parseInteger(strictText(transferBuffer).toStdString());
        // The instrument answers without alpha; adding it makes the colour opaque, modulo 2^32.
        this->*field = static_cast<Colour>(static_cast<std::uint64_t>(rgb) + 0xFF000000u);
        refresh();
    }
}

QCoro::Task<> MyHomePageState::resetColorScheme() {
    const Exchange ended = co_await exchange(QStringLiteral("defaultcolorscheme"));
    if (ended == Exchange::Failed)
        co_return;
    co_await getCurrentColorScheme();
}

QCoro::Task<> MyHomePageState::setColour(QString step, Colour MyHomePageState::*field) {
    const Colour picked = pickerColor;
    this->*field = picked;
    refresh();
    co_await executeCLIAsync(QStringLiteral("setcolor %1 %2").arg(step, QString::number(picked)));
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
    const Exchange ended = co_await exchange(QStringLiteral("listwifinet"));
    if (ended != Exchange::Complete)
        co_return;
    wifiList = strictText(transferBuffer).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    refresh();
}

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
        consoleLines.append(problem);
        emit notice(problem);
        scrollToEnd = true;
        refresh();
        co_return;
    }
    const Exchange ended =
        co_await exchange(QStringLiteral("addwifinet ") + name + QLatin1Char(' ') + password);
    if (ended == Exchange::Failed)
        co_return;
    co_await getCurrentWifiList();
}

QCoro::Task<> MyHomePageState::removeFromWifiList(QString name) {
    const Exchange ended = co_await exchange(QStringLiteral("removewifinet ") + name);
    if (ended == Exchange::Failed)
        co_return;
    co_await getCurrentWifiList();
}

QCoro::Task<> MyHomePageState::onSyncDateTime() {
    co_await executeCLIAsync(QStringLiteral("syncdatetime"));
}

// --- survey data and files ---

MyHomePageState::DecodedDownload MyHomePageState::decodeTransferBuffer() {
    SectionList decoded;
    const auto stop = vexo::analyzeTransferBuffer(transferBuffer, decoded, *m_clock);
    qCInfo(decoderLog) << decoded.sections.size() << "sections from" << transferBuffer.size()
                       << "bytes";
    const bool shown = !decoded.sections.empty();
    keepDownload(std::move(decoded), stop);
    return {shown, stop};
}

void MyHomePageState::keepDownload(SectionList decoded, const std::optional<DecodeStop>& stop) {
    const QString serial = usbSerialNumber();
    // Compared with the download before this one, so read before this one is archived.
    std::optional<SectionList> previous;
    if (!decoded.sections.empty())
        previous = m_files->latestDownload(serial, *m_clock);
    if (!transferBuffer.empty()) {
        const ArchiveResult kept = m_files->archive(transferBuffer, m_clock->now(), serial);
        if (!kept.failure.isEmpty()) {
            qCWarning(exportLog) << "download not archived:" << kept.failure;
            consoleLines.append(QStringLiteral("Not archived: ") + kept.failure);
            emit notice(consoleLines.back());
        } else if (kept.outcome.added) {
            qCInfo(exportLog) << "download archived as" << fromFsPath(kept.outcome.path);
        }
    }
    if (decoded.sections.empty()) {
        // Nothing better than what is shown: it stays, with the bytes behind it.
        const std::size_t received = transferBuffer.size();
        transferBuffer = std::move(m_bufferBeforeDownload);
        if (received == 0 && m_answerEnd == CommandChannel::End::Terminator)
            dataNotice = QString::fromStdString(downloadNotice(0, std::nullopt));
        else if (received == 0)
            dataNotice = QStringLiteral("Download failed: no data came from the Vexo. Check that "
                                        "it is switched on and connected, then try again");
        else
            dataNotice = QStringLiteral("Download failed: the data from the Vexo broke off before "
                                        "the first whole section (%1 bytes arrived)")
                             .arg(received);
        if (!sectionList.sections.empty())
            dataNotice += QStringLiteral("; the sections shown are kept");
    } else {
        sectionIsNew = previous ? newSince(decoded, *previous)
                                : std::vector<bool>(decoded.sections.size(), true);
        sectionList = std::move(decoded);
        m_shownDump = transferBuffer;
        openedDump.clear();
        downloadedAt = m_clock->now();
        const auto fresh =
            static_cast<std::size_t>(std::count(sectionIsNew.begin(), sectionIsNew.end(), true));
        dataNotice =
            QString::fromStdString(downloadNotice(sectionList.sections.size(), fresh, stop));
        if (const QString closing = m_cave->pairNotice(sectionList); !closing.isEmpty())
            dataNotice += QStringLiteral(". ") + closing;
    }
    m_bufferBeforeDownload.clear();
    refresh();
}

void MyHomePageState::analyzeTransferBuffer() {
    if (const auto stop = decodeTransferBuffer().stop) {
        qCWarning(decoderLog) << "decoding stopped at byte" << stop->offset << ":"
                              << stop->message.c_str();
        throw DecodeError(stop->message);
    }
}

void MyHomePageState::onCancelDownload() {
    if (m_downloading || m_waitingForDownload)
        m_channel->cancel();
}

void MyHomePageState::onReadData() {
    launch(executeCLIAsync(QStringLiteral("getdata")));
}

void MyHomePageState::reportSave(const QString& path, const QString& failure,
                                 const QString& success) {
    if (failure.isEmpty()) {
        qCInfo(exportLog) << "saved" << path;
        emit notice(success);
        return;
    }
    qCWarning(exportLog) << "cannot save" << path << ":" << failure;
    consoleLines.append(QStringLiteral("Error saving %1: %2").arg(path, failure));
    emit notice(consoleLines.back());
    refresh();
}

bool MyHomePageState::refuseEmptySave(bool empty, const QString& what) {
    // The controls are disabled then; an empty file must not replace a good one all the same.
    if (empty)
        emit notice(QStringLiteral("Nothing to %1: download or open a dump first").arg(what));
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
    const QFuture<QString> written = DumpFiles::writeOnWorker(
        [sections = sectionList, target = toFsPath(*path)] { exportAsExcel(sections, target); });
    reportSave(*path, co_await written,
               QStringLiteral("Exported %1 sections to %2")
                   .arg(QString::number(sectionList.sections.size()), QFileInfo(*path).fileName()));
}

QCoro::Task<> MyHomePageState::onOpenDMP() {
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
    while (busy)
        co_await Pause(this, kBusyPollPause);
    busy = true;
    refresh();
    QPointer<MyHomePageState> self(this);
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
        transferBuffer = std::move(opened.bytes);
        sectionList = std::move(opened.list);
        m_shownDump = transferBuffer;
        sectionIsNew.clear();
        openedDump = name;
        const auto count = sectionList.sections.size();
        dataNotice = QStringLiteral("Opened %1: %2 section%3")
                         .arg(name)
                         .arg(count)
                         .arg(count == 1 ? "" : "s");
        if (opened.stop)
            dataNotice += QStringLiteral("; the dump stopped early: ") +
                          QString::fromStdString(opened.stop->message);
    }
    busy = false;
    refresh();
}

std::vector<ArchivedDump> MyHomePageState::recentDownloads() const {
    return m_files->recentDownloads(*m_clock);
}

QCoro::Task<> MyHomePageState::onExportSurvey(SurveyFormat format) {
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
    const auto path = co_await m_files->askWhereToSave(
        titles[static_cast<int>(format)], filters[static_cast<int>(format)],
        QString::fromLatin1(extensionOf(format)),
        [filesOf](const QString& chosen) { return filesOf(chosen).mid(1); });
    if (!path)
        co_return;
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
    if (const std::string raised = verticalLegsNotice(countRaisedLegs(sectionList));
        !raised.empty())
        success += QStringLiteral("; ") + QString::fromStdString(raised);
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
            emit notice(QStringLiteral("Declination not changed: \u201C%1\u201D is not a number of "
                                       "degrees from -180 to 180")
                            .arg(text));
            return;
        }
    }
    surveyDeclination = degrees;
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    if (degrees)
        settings.setValue(kDeclinationKey, QString::fromStdString(formatNumber(*degrees)));
    else
        settings.remove(kDeclinationKey);
    emit notice(degrees ? QStringLiteral("Survey exports use a declination of %1 degrees")
                              .arg(QString::fromStdString(formatNumber(*degrees)))
                        : QStringLiteral("Survey exports give no declination"));
}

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
    if (exportProgress) {
        emit notice(QStringLiteral("Another export is under way"));
        co_return;
    }
    exportProgress = ExportProgress{};
    refresh();
    const auto share = std::make_shared<ExportShare>();
    m_export = share;
    const auto finished = qScopeGuard([this, share] {
        if (m_export != share)
            return;
        m_export.reset();
        m_exportPoll.stop();
        exportProgress.reset();
        refresh();
    });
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
    // The worker touches only what it holds: the writer, the path and the share.
    // Nothing for a stopped writer, else why it failed ("" after success).
    const QFuture<std::optional<QString>> written =
        QtConcurrent::run([paged, target, share]() -> std::optional<QString> {
            try {
                const bool complete = paged.write(target, [share](std::size_t done, std::size_t) {
                    share->done = done;
                    return !share->cancel.load();
                });
                return complete ? std::optional(QString()) : std::nullopt;
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
        });
    const std::optional<QString> outcome = co_await written;
    if (!outcome) {
        emit notice(QStringLiteral("Export cancelled: nothing written"));
        co_return;
    }
    reportSave(*path, *outcome, QStringLiteral("Saved ") + QFileInfo(*path).fileName());
}

void MyHomePageState::onCancelExport() {
    if (m_export)
        m_export->cancel = true;
}

} // namespace vexo
