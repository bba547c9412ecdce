#include "cavesession.h"

#include "blunder.h"
#include "caveedits.h"
#include "cavenetwork.h"
#include "centreline.h"
#include "dumpfiles.h"
#include "filewriter.h"
#include "geoexport.h"
#include "georeference.h"
#include "loops.h"
#include "myhomepagestate.h"
#include "namebook.h"
#include "text.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <fstream>

namespace vexo {
namespace {

const QString kCaveFilter = QStringLiteral("Cave files (*.vxcave)");

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

std::string toStd(const QString& text) {
    return text.toStdString();
}

bool sameSection(const Section& a, const Section& b) {
    return a.name == b.name && a.dateSurvey == b.dateSurvey && a.shots == b.shots;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

CaveSession::CaveSession(MyHomePageState& state, QObject* parent)
    : QObject(parent)
    , m_state(state) {}

CaveSession::~CaveSession() = default;

QString CaveSession::name() const {
    return m_file ? QString::fromStdString(m_file->path().filename().string()) : QString();
}

QString CaveSession::readOnlyNotice() const {
    return m_file ? fromStd(m_file->notice()) : QString();
}

void CaveSession::placeShown() {
    const bool adjusted = m_showAdjusted && !m_loops.empty() &&
                          m_adjustment.positions.size() == m_map.layout.positions.size();
    m_shownPositions = adjusted ? m_adjustment.positions : m_map.layout.positions;
    const cave::Layout& layout = m_map.layout;
    if (layout.pieces < 2 || layout.piece.size() != m_shownPositions.size())
        return;
    struct Extent {
        double west = 0.0, east = 0.0, south = 0.0;
        bool any = false;
    };
    std::vector<Extent> extents(layout.pieces);
    for (std::size_t i = 0; i < m_shownPositions.size(); ++i) {
        Extent& e = extents[layout.piece[i]];
        const cave::Position& p = m_shownPositions[i];
        e.west = e.any ? std::min(e.west, p.east) : p.east;
        e.east = e.any ? std::max(e.east, p.east) : p.east;
        e.south = e.any ? std::min(e.south, p.north) : p.north;
        e.any = true;
    }
    double width = 0.0;
    for (const Extent& e : extents)
        width += e.east - e.west;
    // A gap of a tenth of the pieces' widths, at least 10 m, between neighbours.
    const double gap = std::max(10.0, width / 10.0);
    std::vector<std::pair<double, double>> shift(layout.pieces, {0.0, 0.0});
    double next = extents[0].east + gap;
    for (std::size_t p = 1; p < layout.pieces; ++p) {
        if (!extents[p].any)
            continue;
        shift[p] = {next - extents[p].west, extents[0].south - extents[p].south};
        next += extents[p].east - extents[p].west + gap;
    }
    for (std::size_t i = 0; i < m_shownPositions.size(); ++i) {
        m_shownPositions[i].east += shift[layout.piece[i]].first;
        m_shownPositions[i].north += shift[layout.piece[i]].second;
    }
}

void CaveSession::setShowAdjusted(bool adjusted) {
    if (m_showAdjusted == adjusted)
        return;
    m_showAdjusted = adjusted;
    placeShown();
    ++m_generation;
    emit changed();
    m_state.refresh();
}

void CaveSession::tell(const QString& text) {
    emit m_state.notice(text);
}

bool CaveSession::take(std::unique_ptr<cave::CaveFile> file) {
    m_file = std::move(file);
    reload();
    emit opened();
    if (m_file->readOnly())
        tell(readOnlyNotice());
    else
        tell(QStringLiteral("Cave %1 open").arg(name()));
    return true;
}

bool CaveSession::openCave(const QString& path) {
    try {
        return take(std::make_unique<cave::CaveFile>(cave::CaveFile::open(toFsPath(path))));
    } catch (const std::exception& e) {
        tell(QStringLiteral("Cave not opened: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

bool CaveSession::createCave(const QString& path) {
    try {
        return take(std::make_unique<cave::CaveFile>(cave::CaveFile::create(toFsPath(path))));
    } catch (const std::exception& e) {
        tell(QStringLiteral("Cave not made: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

QCoro::Task<> CaveSession::onOpenCave() {
    const auto path = co_await m_state.files().askWhichToOpen(
        QStringLiteral("Open cave"), kCaveFilter + QStringLiteral(";;All files (*)"));
    if (path)
        openCave(*path);
}

QCoro::Task<> CaveSession::onNewCave() {
    const QString title = QStringLiteral("New cave");
    const auto path = co_await m_state.files().askWhereToSave(
        title, kCaveFilter, QString::fromLatin1(cave::kCaveSuffix));
    // An existing file is refused, whatever the dialog asked: a cave is never overwritten.
    if (path)
        createCave(*path);
}

QCoro::Task<> CaveSession::onAddDump(std::vector<std::uint8_t> bytes, cave::DumpOrigin origin) {
    if (bytes.empty()) {
        tell(QStringLiteral("Nothing to add to the cave: no section is shown"));
        co_return;
    }
    if (!m_file) {
        const bool made = co_await m_state.files().confirm(
            QStringLiteral("Add to cave"),
            QStringLiteral("No cave is open. Make a new cave file for these sections, or add "
                           "them to an existing one?"),
            QStringLiteral("New cave…"));
        if (made)
            co_await onNewCave();
        else
            co_await onOpenCave();
        if (!m_file)
            co_return;
    }
    std::vector<cave::AddedSection> added;
    const bool done = edit([&](cave::CaveFile& file) {
        added = file.add({{std::move(bytes), std::move(origin)}});
        return std::string();
    });
    if (!done)
        co_return;
    QStringList fresh;
    QStringList known;
    for (const cave::AddedSection& a : added)
        (a.added ? fresh : known) << fromStd(a.survey);
    QString text = fresh.isEmpty()
                       ? QStringLiteral("Nothing added to %1").arg(name())
                       : QStringLiteral("Added to %1: %2").arg(name(), fresh.join(u", "));
    if (!known.isEmpty())
        text += QStringLiteral("; already in the cave: %1").arg(known.join(u", "));
    tell(text);
}

QCoro::Task<> CaveSession::onAddFile(QString path, cave::DumpOrigin origin) {
    // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
    const QFuture<std::shared_ptr<OpenedDump>> reading =
        QtConcurrent::run([path] { return DumpFiles::readAndDecode(path, LocalDateTime::now()); });
    const std::shared_ptr<OpenedDump> read = co_await reading;
    if (!read->refusal.isEmpty()) {
        tell(QStringLiteral("Nothing added to the cave: %1").arg(read->refusal));
        co_return;
    }
    co_await onAddDump(read->bytes, std::move(origin));
}

bool CaveSession::edit(const std::function<std::string(cave::CaveFile&)>& change) {
    if (!m_file) {
        tell(QStringLiteral("No cave is open"));
        return false;
    }
    try {
        const std::string said = change(*m_file);
        reload();
        if (!said.empty())
            tell(fromStd(said));
        return true;
    } catch (const std::exception& e) {
        tell(QStringLiteral("Not changed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

bool CaveSession::tie(const QString& a, const QString& b) {
    return edit([&](cave::CaveFile& file) {
        file.tie(toStd(a), toStd(b));
        return toStd(QStringLiteral("Tied %1 = %2").arg(a, b));
    });
}

bool CaveSession::untie(const QString& a, const QString& b) {
    return edit([&](cave::CaveFile& file) {
        file.untie(toStd(a), toStd(b));
        return toStd(QStringLiteral("Untied %1 and %2").arg(a, b));
    });
}

bool CaveSession::rename(const QString& survey, const QString& newName) {
    return edit([&](cave::CaveFile& file) {
        file.rename(toStd(survey), toStd(newName));
        return toStd(QStringLiteral("Renamed %1 to %2").arg(survey, newName));
    });
}

bool CaveSession::excludeLeg(const QString& leg, const QString& reason) {
    const std::size_t piecesBefore = m_map.layout.pieces;
    if (!edit([&](cave::CaveFile& file) {
            cave::excludeLeg(file, toStd(leg), toStd(reason));
            return std::string();
        }))
        return false;
    // An excluded leg breaks nothing, but what follows it may now hang elsewhere: say where.
    tell(m_map.layout.pieces > piecesBefore
             ? QStringLiteral("Leg from %1 excluded: the stations after it start a piece of "
                              "their own until tied")
                   .arg(leg)
             : QStringLiteral("Leg from %1 excluded: the stations after it hang on the next tie")
                   .arg(leg));
    return true;
}

bool CaveSession::pairSurveys(const QString& out, const QString& in) {
    return edit([&](cave::CaveFile& file) {
        cave::pairSurveys(file, toStd(out), toStd(in));
        return file.undoLabel();
    });
}

bool CaveSession::includeLeg(const QString& leg) {
    return edit([&](cave::CaveFile& file) {
        cave::includeLeg(file, toStd(leg));
        return file.undoLabel();
    });
}

bool CaveSession::fixStation(const QString& station, const cave::Fix& place) {
    return edit(
        [&](cave::CaveFile& file) { return cave::fixStation(file, toStd(station), place); });
}

bool CaveSession::setDeclination(const QString& survey, const cave::DeclinationChoice& choice) {
    return edit(
        [&](cave::CaveFile& file) { return cave::setDeclination(file, toStd(survey), choice); });
}

bool CaveSession::undo() {
    return edit([](cave::CaveFile& file) {
        const std::string label = file.undoLabel();
        if (!file.undo())
            return std::string("Nothing to undo");
        return "Undone: " + label;
    });
}

bool CaveSession::redo() {
    return edit([](cave::CaveFile& file) {
        const std::string label = file.redoLabel();
        if (!file.redo())
            return std::string("Nothing to redo");
        return "Redone: " + label;
    });
}

void CaveSession::reload() {
    m_contents = m_file->contents();
    m_places = cave::storedPlaces(*m_file, m_contents);
    try {
        m_map = cave::mapCave(m_contents, m_places);
    } catch (const cave::PlaceError& e) {
        // The cave is still drawn in its own frame; the place that cannot be used is said.
        m_map = cave::mapCave(m_contents, {});
        tell(QStringLiteral("The cave is not placed: %1").arg(QString::fromUtf8(e.what())));
    }
    // The layout has walked the network for its loops already.
    m_loops.clear();
    for (const cave::LoopClosure& closure : m_map.layout.loops)
        m_loops.push_back(closure.loop);
    // A cave without loops has nothing to adjust: its laid positions are the adjusted ones.
    m_adjustment = m_loops.empty()
                       ? cave::Adjustment{m_map.layout.positions,
                                          std::vector<double>(m_map.network.legs.size())}
                       : cave::adjust(m_map.network, m_contents.errors);
    m_quality = cave::assessLoops(m_map.network, m_loops, m_contents.errors);
    placeShown();
    ++m_generation;
    emit changed();
    m_state.refresh();
}

QCoro::Task<> CaveSession::onExport(cave::CaveFormat format) {
    if (!m_file || m_contents.surveys.empty()) {
        tell(QStringLiteral("Nothing to export: the cave holds no survey"));
        co_return;
    }
    struct Kind {
        cave::CaveFormat format;
        const char* filter;
        const char* suffix;
    };
    static constexpr Kind kinds[] = {{cave::CaveFormat::Survex, "Survex files (*.svx)", "svx"},
                                     {cave::CaveFormat::Therion, "Therion files (*.th)", "th"},
                                     {cave::CaveFormat::Compass, "Compass files (*.dat)", "dat"},
                                     {cave::CaveFormat::Csv, "CSV files (*.csv)", "csv"},
                                     {cave::CaveFormat::Json, "JSON files (*.json)", "json"}};
    const Kind& kind = *std::find_if(std::begin(kinds), std::end(kinds),
                                     [&](const Kind& k) { return k.format == format; });
    const cave::CaveContents contents = m_contents;
    const cave::StoredPlaces places = m_places;
    const std::string caveName = cave::caveSurveyName(m_file->path());
    const auto filesAt = [=](const QString& path) {
        return cave::caveFiles(format, toFsPath(path), contents, caveName, {}, places);
    };
    // The one rule for files written: the question names every file that exists, the
    // companions (Therion's configuration, Compass's project) included.
    // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
    std::function<QStringList(const QString&)> companions = [=](const QString& path) {
        QStringList names;
        for (const SurveyFile& file : filesAt(path))
            names << QString::fromStdString(file.path.string());
        return names;
    };
    const auto path = co_await m_state.files().askWhereToSave(
        QStringLiteral("Export the cave"), QString::fromLatin1(kind.filter),
        u'.' + QString::fromLatin1(kind.suffix), std::move(companions));
    if (!path)
        co_return;
    try {
        const std::vector<SurveyFile> files = filesAt(*path);
        for (const SurveyFile& file : files)
            writeFileReplacing(file.path, file.content);
        tell(QStringLiteral("Saved %1").arg(QFileInfo(*path).fileName()));
    } catch (const std::exception& e) {
        tell(QStringLiteral("Error saving %1: %2").arg(*path, QString::fromUtf8(e.what())));
        co_return;
    }
    if (const std::string notice = cave::excludedLegsNotice(contents); !notice.empty())
        tell(fromStd(notice));
}

QCoro::Task<> CaveSession::onExportGeo(QString kind) {
    if (!m_file)
        co_return;
    std::optional<cave::GeoExport> geo;
    try {
        geo = cave::geoExportOf(m_map, m_file->path().stem().string());
    } catch (const std::exception& e) {
        tell(QStringLiteral("Nothing exported: %1").arg(QString::fromUtf8(e.what())));
        co_return;
    }
    const QString filter = kind == u"geojson" ? QStringLiteral("GeoJSON files (*.geojson)")
                           : kind == u"kml"   ? QStringLiteral("KML files (*.kml)")
                                              : QStringLiteral("GPX files (*.gpx)");
    const std::string text = kind == u"geojson" ? cave::toGeoJson(geo->cave)
                             : kind == u"kml"   ? cave::toKml(geo->cave)
                                                : cave::toGpx(geo->cave);
    std::function<void(const std::filesystem::path&)> write =
        [text](const std::filesystem::path& path) { writeText(path, text); };
    co_await m_state.onExportDrawn(QStringLiteral("Export the cave"), filter, kind,
                                   std::move(write));
    if (!geo->notice.empty())
        tell(fromStd(geo->notice));
}

QString CaveSession::surveyOf(const Section& section) const {
    for (const cave::CaveSurvey& s : m_contents.surveys)
        if (sameSection(s.section, section))
            return fromStd(s.name);
    return {};
}

QString CaveSession::pairNotice(const SectionList& downloaded) const {
    if (!m_file)
        return {};
    cave::CaveContents trial = m_contents;
    NameBook names;
    for (const cave::CaveSurvey& s : trial.surveys)
        names.claim(s.name);
    const std::size_t known = trial.surveys.size();
    for (const Section& section : downloaded.sections) {
        const bool inCave =
            std::any_of(m_contents.surveys.begin(), m_contents.surveys.end(),
                        [&](const cave::CaveSurvey& s) { return sameSection(s.section, section); });
        if (inCave || section.shots.empty())
            continue;
        cave::CaveSurvey survey;
        survey.name = names.claim(surveyNameBase(section.name));
        survey.section = section;
        trial.surveys.push_back(std::move(survey));
    }
    for (const cave::PairSuggestion& pair : cave::suggestPairs(trial)) {
        if (pair.out < known && pair.in < known)
            continue;
        cave::CaveContents paired = trial;
        const std::size_t end = paired.surveys[pair.in].section.shots.size();
        const std::size_t outEnd = paired.surveys[pair.out].section.shots.size();
        paired.ties.push_back({{pair.out, 0}, {pair.in, end}, 0});
        paired.ties.push_back({{pair.out, outEnd}, {pair.in, 0}, 0});
        paired.surveys[pair.out].edits.duplicate = true;
        const cave::Network network = cave::buildNetwork(paired);
        const std::vector<cave::Loop> loops = cave::independentLoops(network);
        const std::string& out = paired.surveys[pair.out].name;
        for (const cave::LoopQuality& q : cave::assessLoops(network, loops, paired.errors)) {
            const bool passesOut =
                std::any_of(q.stations.begin(), q.stations.end(), [&](const std::string& station) {
                    return cave::surveyOfStation(station) == out;
                });
            if (!q.flagged || !passesOut)
                continue;
            QString text = QStringLiteral("%1 closes to %2 % against %3")
                               .arg(fromStd(out), QString::number(q.horizontalPercent, 'f', 1),
                                    fromStd(paired.surveys[pair.in].name));
            if (q.likelyBlunder)
                text += QStringLiteral(": likely blunder %1")
                            .arg(fromStd(cave::legName(network.legs[q.likelyBlunder->leg])));
            return text;
        }
    }
    return {};
}

} // namespace vexo
