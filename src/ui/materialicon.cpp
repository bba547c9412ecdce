#include "materialicon.h"

#include "theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace vexo {

namespace {

// Family name of the loaded font, or "" when the resource is missing or unreadable.
const QString& iconFontFamily() {
    // A failed load gives the id -1, for which Qt lists no families, so failure ends up as an
    // empty name. The result is kept either way: a failed load is not tried again. Qt's font
    // database needs the application object to exist by the first call.
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QStyle::StandardPixmap fallbackFor(MaterialIcon icon) {
    switch (icon) {
    case MaterialIcon::Refresh:
        return QStyle::SP_BrowserReload;
    case MaterialIcon::Save:
        return QStyle::SP_DialogSaveButton;
    case MaterialIcon::SaveAlt:
        return QStyle::SP_ArrowDown;
    case MaterialIcon::Timer:
        return QStyle::SP_MediaPlay;
    case MaterialIcon::Wifi:
        return QStyle::SP_DriveNetIcon;
    case MaterialIcon::Palette:
        return QStyle::SP_DesktopIcon;
    case MaterialIcon::Vibration:
        return QStyle::SP_MediaVolume;
    case MaterialIcon::TouchApp:
        return QStyle::SP_ArrowRight;
    case MaterialIcon::Hardware:
        return QStyle::SP_ComputerIcon;
    case MaterialIcon::Lock:
        return QStyle::SP_DialogNoButton;
    case MaterialIcon::LockOpen:
        return QStyle::SP_DialogYesButton;
    case MaterialIcon::Delete:
        return QStyle::SP_TrashIcon;
    case MaterialIcon::FolderOpen:
        return QStyle::SP_DialogOpenButton;
    case MaterialIcon::Map:
        return QStyle::SP_FileDialogDetailedView;
    case MaterialIcon::ArrowBack:
        return QStyle::SP_ArrowBack;
    case MaterialIcon::ZoomOutMap:
        return QStyle::SP_TitleBarMaxButton;
    case MaterialIcon::History:
        return QStyle::SP_FileDialogContentsView;
    case MaterialIcon::Print:
        return QStyle::SP_DialogSaveButton;
    case MaterialIcon::Undo:
        return QStyle::SP_ArrowBack;
    case MaterialIcon::Redo:
        return QStyle::SP_ArrowForward;
    case MaterialIcon::CreateNewFolder:
        return QStyle::SP_FileDialogNewFolder;
    case MaterialIcon::LibraryAdd:
        return QStyle::SP_FileDialogNewFolder;
    }
    return QStyle::SP_CustomBase;
}

// Paints the glyph at whatever size is asked, so icons stay sharp at every scale.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QChar glyph, QColor colour, IconStyle style)
        : m_glyph(glyph)
        , m_colour(colour)
        , m_style(style) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QFont font(iconFontFamily());
        // The shorter side sets the size, so the glyph keeps its proportions in a rectangle that
        // is not square.
        const int pixels = qMin(rect.width(), rect.height());
        font.setPixelSize(pixels);
        const QColor colour = mode == QIcon::Disabled ? Theme::iconDisabled : m_colour;
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setRenderHint(QPainter::Antialiasing);
        if (m_style == IconStyle::Filled) {
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(rect, Qt::AlignCenter, QString(m_glyph));
        } else {
            // The glyph's contour, drawn inside the shape as thick as the outlined set draws
            // its lines (2 of 24).
            // Placed where drawText() centres the filled glyph.
            const QFontMetricsF metrics(font);
            // addText() wants the left end of the baseline, not a rectangle. In a rectangle 24
            // high from y = 0, with ascent 20 and descent 4, the baseline is at 12 - 12 + 20 = 20.
            // QRectF keeps the half pixel that QRect::center() would round away.
            const QPointF origin(QRectF(rect).center().x() - metrics.horizontalAdvance(m_glyph) / 2,
                                 QRectF(rect).center().y() -
                                     (metrics.ascent() + metrics.descent()) / 2 + metrics.ascent());
            QPainterPath glyph;
            glyph.addText(origin, font, QString(m_glyph));
            // A pen straddles the contour, and the clip removes its outer half. At 24 pixels the
            // pen is 4 wide and 2 remain visible, inside the glyph's shape. Intersecting keeps a
            // clip the caller has already set.
            painter->setClipPath(glyph, Qt::IntersectClip);
            painter->setPen(QPen(colour, pixels / 6.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(glyph);
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new pixmap's contents are undefined, so it is cleared before the glyph is drawn over
        // it.
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_glyph, m_colour, m_style); }

private:
    QChar m_glyph;
    QColor m_colour;
    IconStyle m_style;
};

} // namespace

bool materialIconFontAvailable() {
    return !iconFontFamily().isEmpty();
}

QIcon materialIcon(MaterialIcon icon, const QColor& colour, IconStyle style) {
    // The style's icon takes neither the colour nor the filled or outlined look.
    if (!materialIconFontAvailable())
        return QApplication::style()->standardIcon(fallbackFor(icon));
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(QChar(static_cast<char16_t>(icon)), colour, style));
}

QIcon materialIcon(MaterialIcon icon, IconStyle style) {
    return materialIcon(icon, Theme::icon, style);
}

} // namespace vexo
