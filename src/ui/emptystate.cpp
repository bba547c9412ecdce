/*
 * Builds a centred column of labels and two buttons once, in the constructor, and afterwards only
 * shows, hides and enables parts of it from the shared MyHomePageState, which must outlive the
 * widget. Clicks start that state's operations and change nothing here directly. The constructor
 * does not look at the connection, so until refreshFromState() has run, the request to connect and
 * the download button both take part in the column.
 */
#include "emptystate.h"

#include "myhomepagestate.h"
#include "theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

// In the window's text colour: the grey of secondary text is too faint on the grey page.
QLabel* centredLine(const QString& text, int pixels, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

QPushButton* textButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

EmptyState::EmptyState(MyHomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_headline = centredLine(QStringLiteral("No survey shown yet"), Theme::titleTextPixels,
                             QFont::Medium, this);
    m_connect =
        centredLine(QStringLiteral("Connect the Vexo to your computer and restart the application"),
                    Theme::bodyTextPixels, QFont::Normal, this);
    m_download = textButton(QStringLiteral("Download from the Vexo"), this);
    m_open = textButton(QStringLiteral("Open a saved dump"), this);
    m_dropHint = centredLine(QStringLiteral("A saved .dmp file can also be dropped on the window"),
                             Theme::smallTextPixels + 1, QFont::Normal, this);
    // The same operations as "Read Data from Device" and "Open DMP"; neither waits for the end.
    connect(m_download, &QPushButton::clicked, this, [this] { m_state.onReadData(); });
    connect(m_open, &QPushButton::clicked, this, [this] { m_state.launch(m_state.onOpenDMP()); });

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(12);
    m_column->addStretch(1);
    m_column->addWidget(m_headline);
    m_column->addWidget(m_connect);
    m_column->addWidget(m_download, 0, Qt::AlignHCenter);
    m_column->addWidget(m_open, 0, Qt::AlignHCenter);
    m_column->addWidget(m_dropHint);
    m_column->addStretch(1);
}

// The column ends with a stretch, so the line goes in just before it. The constructor leaves seven
// items, stretches included: the first added line gets index 6, under the drop hint, and a second
// gets index 7, under the first. Appending after the stretch would push the line to the bottom
// edge.
void EmptyState::addLine(QWidget* line) {
    m_column->insertWidget(m_column->count() - 1, line);
}

void EmptyState::refreshFromState() {
    const bool connected = m_state.isConnected;
    m_connect->setVisible(!connected);
    m_download->setVisible(connected);
    // Opening a saved dump needs no instrument, so that button depends on busy alone.
    m_download->setEnabled(connected && !m_state.busy);
    m_open->setEnabled(!m_state.busy);
}

} // namespace vexo
