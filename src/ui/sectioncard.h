#pragma once

#include "cardframe.h"

#include "mapsurvey.h"
#include "section.h"

#include <QPicture>
#include <QString>

#include <optional>
#include <string>

namespace vexo {

// The Data tab's entry for one section: plan-view thumbnail, name, "#" with the shots minus one,
// and the survey date. The map and the SVG text are built in the constructor, the picture when
// the card is first drawn (most cards of a long list are never scrolled into view), each once;
// the card is reused at every repaint that still shows the same section. It keeps its own copy
// of the section, since a new download replaces the list's sections while the cards of the
// previous frame still exist.
class SectionCard : public CardFrame {
    Q_OBJECT
public:
    static constexpr int thumbnailSize = 200;

    explicit SectionCard(const Section& section, QWidget* parent = nullptr);

    const Section& section() const { return m_section; }
    const MapSurvey& mapSurvey() const { return m_mapSurvey; }
    const std::string& svgText() const { return m_svgText; }
    const QPicture& thumbnail() const;

    // The name as shown: without the NUL padding at its end, any other control character as
    // a visible escape such as "\x07", so nothing unprintable reaches the screen.
    QString title() const;
    QString subtitle() const; // "#" and the number of shots minus one
    QString trailing() const; // the date, yyyy-MM-dd
    // What assistive technology reads: name, count and date, and ", new" when marked new.
    QString accessibleText() const;

    // Marks the section as one the previous download of the instrument lacked: a "New" badge.
    void setNew(bool isNew);
    bool isNew() const { return m_new; }

    // Whether this card was built from a section equal to `section`, field by field.
    bool shows(const Section& section) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A double click, or Enter on the focused card: show the section in detail.
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Section m_section;
    MapSurvey m_mapSurvey;
    std::string m_svgText;
    mutable std::optional<QPicture> m_thumbnail;
    bool m_new = false;
};

} // namespace vexo
