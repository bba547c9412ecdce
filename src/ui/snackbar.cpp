#include "snackbar.h"

#include "liveregion.h"
#include "theme.h"

#include <QEvent>

#include <algorithm>

namespace vexo {

namespace {
constexpr int edgeGap = 16;
constexpr int narrowest = 344;
constexpr int widest = 600;
constexpr int readingMsPerCharacter = 60;
constexpr int maximumShownMs = 10000;
} // namespace

Snackbar::Snackbar(QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("snackbar"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Material's dark surface with white text, as a snackbar is in the light theme.
    setStyleSheet(QStringLiteral("#snackbar { background: %1; color: white; "
                                 "border-radius: 4px; }")
                      .arg(Theme::snackbar.name()));
    setContentsMargins(16, 14, 16, 14);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    parent->installEventFilter(this);
    hide();
}

int Snackbar::shownMs() const {
    // 50 characters give 3000 ms and are raised to 4000, 100 give 6000, and 200 give 12000 and are
    // cut to 10000.
    return std::clamp(static_cast<int>(text().size()) * readingMsPerCharacter, minimumShownMs,
                      maximumShownMs);
}

void Snackbar::showMessage(const QString& text) {
    setText(text);
    place();
    show();
    raise();
    // Starting a running timer restarts it, so a message that replaces another gets its full time.
    m_timer.start(shownMs());
    announceText(this, text);
}

bool Snackbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void Snackbar::place() {
    const QWidget* window = parentWidget();
    const QMargins m = contentsMargins();
    const int natural = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 1;
    // The parent's limit is applied last and wins over `narrowest`: in a parent 300 wide the label
    // is 268 wide, not 344.
    const int width =
        std::min(std::clamp(natural, narrowest, widest), window->width() - 2 * edgeGap);
    const int height = heightForWidth(width);
    setGeometry((window->width() - width) / 2, window->height() - edgeGap - height, width, height);
}

} // namespace vexo
