#pragma once

#include "mapsurvey.h"
#include "section.h"

#include <QPicture>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <string>

class QFont;
class QPainter;
class QRect;

namespace vexo {

// The Data tab's card for one section: plan-view thumbnail (north up, east right: the card's
// SVG text has them the other way round, so its drawing is turned by half a turn), name, "#" with
// the shots minus one, and the survey date. An object holds what is costly to make, the map, the
// SVG text and the picture, built in the constructor; the list makes one when a section is first
// shown and keeps it while the section stays the same. The picture is turned into pixels once for
// the screen: played back at every repaint, it made up much of the list's repaint. The texts and
// the painting read the section itself, which stays in the page state's list.
class SectionCard {
public:
    static constexpr int thumbnailSize = 200;
    static constexpr int elevation = 2;

    explicit SectionCard(const Section& section);

    const MapSurvey& mapSurvey() const { return m_mapSurvey; }
    const std::string& svgText() const { return m_svgText; }
    const QPicture& thumbnail() const { return m_thumbnail; }
    // The thumbnail in pixels for a device of `dpr` device pixels per pixel, drawn from the
    // picture the first time it is asked for (again when the ratio changes).
    const QPixmap& thumbnailPixmap(qreal dpr) const;

    // Whether this card was built from a section equal to `section`, field by field.
    bool shows(const Section& section) const;

    // The name as shown: without the NUL padding at its end, any other control character as
    // a visible escape such as "\x07", so nothing unprintable reaches the screen.
    static QString title(const Section& section);
    static QString subtitle(const Section& section); // "#" and the number of shots minus one
    // What the "#" counts, in words: "9 shots" (the closing record is no shot).
    static QString countText(const Section& section);
    static QString trailing(const Section& section); // the date, yyyy-MM-dd
    // What assistive technology reads: name, count and date, and whether the section is new
    // since the previous download.
    static QString accessibleText(const Section& section, bool isNew = false);
    // The mark a new section's card shows beside its name.
    static QString newMark() { return QStringLiteral("New"); }

    // The size of a card with its shadow margins; `width` is the width the list gives it.
    static int height();
    static int minimumWidth();
    // The width of every card with its shadow margins: the list lays out as many side by side
    // as fit.
    static int width();
    // Where paint() puts the "#" count within `rect`, for its tooltip.
    static QRect countRect(const QRect& rect, const QFont& font, const Section& section);
    // Paints the card of `section` in `rect`, which includes the shadow margins, with the
    // thumbnail's pixels for the painter's device. A focused card has a ring.
    static void paint(QPainter& painter, const QRect& rect, const QFont& font,
                      const Section& section, const QPixmap& thumbnail, bool isNew, bool focused);

private:
    std::uint64_t m_fingerprint;
    MapSurvey m_mapSurvey;
    std::string m_svgText;
    QPicture m_thumbnail;
    mutable QPixmap m_pixmap;
};

} // namespace vexo
