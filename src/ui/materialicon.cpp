#include "materialicon.h"

#include "theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace vexo {

namespace {

// Family name of the loaded font, or "" when the resource is missing or unreadable.
const QString& iconFontFamily() {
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
    }
    return QStyle::SP_CustomBase;
}

// Paints the glyph at whatever size is asked, so icons stay sharp at every scale.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QChar glyph, QColor colour)
        : m_glyph(glyph)
        , m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QFont font(iconFontFamily());
        font.setPixelSize(qMin(rect.width(), rect.height()));
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setFont(font);
        painter->setPen(mode == QIcon::Disabled ? Theme::iconDisabled : m_colour);
        painter->drawText(rect, Qt::AlignCenter, QString(m_glyph));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_glyph, m_colour); }

private:
    QChar m_glyph;
    QColor m_colour;
};

} // namespace

bool materialIconFontAvailable() {
    return !iconFontFamily().isEmpty();
}

QIcon materialIcon(MaterialIcon icon, const QColor& colour) {
    if (!materialIconFontAvailable())
        return QApplication::style()->standardIcon(fallbackFor(icon));
    return QIcon(new GlyphIconEngine(QChar(static_cast<char16_t>(icon)), colour));
}

QIcon materialIcon(MaterialIcon icon) {
    return materialIcon(icon, Theme::icon);
}

} // namespace vexo
