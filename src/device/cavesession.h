#pragma once

#include "adjustment.h"
#include "caveexport.h"
#include "cavefile.h"
#include "caveplaces.h"
#include "loopquality.h"
#include "sectionlist.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vexo {

class MyHomePageState;

// The cave open in the window: its file, and what the Cave page draws from, read again after
// every change (the network on the map, the raw layout, the adjustment, the loops' quality).
// Every change is one transaction of the file; a refusal (a read-only file, an unknown station, a
// place that cannot be used) changes nothing and is told through the page state's notice.
class CaveSession : public QObject {
    Q_OBJECT
public:
    explicit CaveSession(MyHomePageState& state, QObject* parent = nullptr);
    ~CaveSession() override;

    bool isOpen() const { return m_file != nullptr; }
    const cave::CaveFile* file() const { return m_file.get(); }
    // The cave file's name without its folder; "" while none is open.
    QString name() const;
    bool readOnly() const { return m_file && m_file->readOnly(); }
    // Why the file is read-only, or "".
    QString readOnlyNotice() const;

    const cave::CaveContents& contents() const { return m_contents; }
    const cave::StoredPlaces& places() const { return m_places; }
    const cave::CaveMap& map() const { return m_map; }
    const cave::Adjustment& adjustment() const { return m_adjustment; }
    const std::vector<cave::Loop>& loops() const { return m_loops; }
    // Every loop assessed, worst first.
    const std::vector<cave::LoopQuality>& quality() const { return m_quality; }
    // The positions the plan shows: adjusted where the cave has loops and the user wants them,
    // else as laid; each piece after the first set apart to the east of the ones before, as
    // every piece hangs on its own station at the origin until it is tied or fixed.
    const std::vector<cave::Position>& shownPositions() const { return m_shownPositions; }
    bool showAdjusted() const { return m_showAdjusted; }
    void setShowAdjusted(bool adjusted);
    // Bumped at every change of what is shown, so the views can tell when to rebuild.
    std::uint64_t generation() const { return m_generation; }

    // Opens an existing cave file or makes a new one (an existing file is refused); the cave
    // open before is closed only when that succeeds. True on success.
    bool openCave(const QString& path);
    bool createCave(const QString& path);
    // The same after asking which file; isOpen() says whether one is open then.
    QCoro::Task<> onOpenCave();
    QCoro::Task<> onNewCave();

    // Adds the sections behind `bytes` (a dump as received) to the open cave, or first asks
    // for a cave file (a new one, or an existing one when the user declines a new one).
    QCoro::Task<> onAddDump(std::vector<std::uint8_t> bytes, cave::DumpOrigin origin);
    // The same for a saved or archived dump file, read on a worker; `origin` says where it came
    // from (an archived download's time and instrument).
    QCoro::Task<> onAddFile(QString path, cave::DumpOrigin origin);

    // The changes of the cave, each told when done; false when refused.
    bool tie(const QString& a, const QString& b);
    bool untie(const QString& a, const QString& b);
    bool rename(const QString& survey, const QString& newName);
    bool excludeLeg(const QString& leg, const QString& reason);
    // "Resurvey of…": OUT surveyed IN's line coming back (tied both ends, OUT a duplicate).
    bool pairSurveys(const QString& out, const QString& in);
    bool includeLeg(const QString& leg);
    bool fixStation(const QString& station, const cave::Fix& place);
    bool setDeclination(const QString& survey, const cave::DeclinationChoice& choice);
    bool undo();
    bool redo();

    // The survey exports of the whole cave: asks where, writes the file and its companions.
    QCoro::Task<> onExport(cave::CaveFormat format);
    // GeoJSON, KML or GPX of the fixed pieces ("geojson", "kml", "gpx").
    QCoro::Task<> onExportGeo(QString kind);
    // The survey of the open cave that holds `section` (same name, date and shots), or "".
    QString surveyOf(const Section& section) const;

    // For the Data page after a download: the first new section whose likely pair of an
    // in-survey in the cave closes badly, as "GAL closes to 4.2 % against ENT: likely blunder
    // GAL.7–8"; "" when none does or no cave is open.
    QString pairNotice(const SectionList& downloaded) const;

signals:
    void changed();
    // A cave file was opened or made.
    void opened();

private:
    // Runs one change of the file; a refusal is told and changes nothing.
    bool edit(const std::function<std::string(cave::CaveFile&)>& change);
    bool take(std::unique_ptr<cave::CaveFile> file);
    void reload();
    void placeShown();
    void tell(const QString& text);

    MyHomePageState& m_state;
    std::unique_ptr<cave::CaveFile> m_file;
    cave::CaveContents m_contents;
    cave::StoredPlaces m_places;
    cave::CaveMap m_map;
    cave::Adjustment m_adjustment;
    std::vector<cave::Loop> m_loops;
    std::vector<cave::LoopQuality> m_quality;
    std::vector<cave::Position> m_shownPositions;
    bool m_showAdjusted = true;
    std::uint64_t m_generation = 0;
};

} // namespace vexo
