#include "titlebar.h"

#include "busyindicator.h"
#include "elidedlabel.h"
#include "myhomepagestate.h"
#include "simulatedrun.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Works on a copy of the label's current font, so the family and the other font settings stay. The
// weight arrives as an int and needs the cast because setWeight takes the enum.
void setPixelFont(QLabel* label, int pixels, int weight) {
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
}

QLabel* textLabel(const QString& text, int pixels, int weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps a '<' in a title, version or serial number from being read as markup.
    label->setTextFormat(Qt::PlainText);
    setPixelFont(label, pixels, weight);
    return label;
}

// Spares the label a new layout and repaint when a refresh brings the same text again.
void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

} // namespace

TitleBar::TitleBar(const QString& title, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("titleBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Text on the primary colour is white. Once any style sheet applies, a palette is no
    // longer honoured, so the colour is given as a style sheet.
    setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(Theme::onPrimary.name()));

    m_title = textLabel(title, Theme::titleTextPixels, QFont::Medium, this);
    m_version = textLabel(QString(), Theme::smallTextPixels, QFont::Normal, this);
    m_busy = new BusyIndicator(Theme::onPrimary, this);
    // ElidedLabel is a class of its own, so it cannot come from textLabel and gets its font
    // separately.
    m_connection = new ElidedLabel(this);
    setPixelFont(m_connection, Theme::bodyTextPixels + 1, QFont::Medium);
    m_serial = textLabel(QString(), Theme::smallTextPixels, QFont::Normal, this);
    m_notDetected = textLabel(QStringLiteral("Vexo Not detected"), Theme::bodyTextPixels + 1,
                              QFont::Medium, this);

    auto* start = new QVBoxLayout;
    start->setSpacing(0);
    start->addWidget(m_title);
    start->addWidget(m_version);
    auto* end = new QVBoxLayout;
    end->setSpacing(0);
    end->addWidget(m_connection);
    end->addWidget(m_serial);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    layout->addLayout(start);
    // The stretch takes the spare width and pushes everything after it to the end of the bar.
    layout->addStretch(1);
    layout->addWidget(m_busy, 0, Qt::AlignVCenter);
    layout->addLayout(end);
    layout->addWidget(m_notDetected, 0, Qt::AlignVCenter);
    setMinimumHeight(64);
}

void TitleBar::refreshFromState(const MyHomePageState& state) {
    setTextIfChanged(m_version, state.packageInfo.version);
    const bool connected = state.isConnected;
    m_busy->setVisible(connected && state.busy);
    m_connection->setVisible(connected);
    m_serial->setVisible(connected);
    m_notDetected->setVisible(!connected);
    if (!connected) {
        // A Vexo that is there but cannot be used says why, not that it is missing.
        setTextIfChanged(m_notDetected, state.connectionProblem.isEmpty()
                                            ? QStringLiteral("Vexo Not detected")
                                            : state.connectionProblem);
        return;
    }
    setTextIfChanged(m_connection,
                     u'[' + state.deviceName + QStringLiteral("] Connected on ") +
                         state.portAddress +
                         (isSimulatedRun() ? QStringLiteral(", a simulated Vexo") : QString()));
    setTextIfChanged(m_serial, QStringLiteral(" SN ") + state.usbSerialNumber());
}

} // namespace vexo
