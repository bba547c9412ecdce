#include "clipage.h"

#include "cancelkey.h"
#include "cardframe.h"
#include "cardlist.h"
#include "consoletext.h"
#include "myhomepagestate.h"
#include "theme.h"
#include "toolbar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vexo {

namespace {

const QString hintText = QStringLiteral("[Enter Command or type listcommands]");

// The instrument's commands: an entry that starts with one of them is its echo.
const QStringList commandWords = {QStringLiteral("getname"),
                                  QStringLiteral("getdata"),
                                  QStringLiteral("readfile"),
                                  QStringLiteral("syncdatetime"),
                                  QStringLiteral("eepromread"),
                                  QStringLiteral("eepromwrite"),
                                  QStringLiteral("getclickthreshold"),
                                  QStringLiteral("getBMclickfactor"),
                                  QStringLiteral("getstabilizationfactor"),
                                  QStringLiteral("setclickthreshold"),
                                  QStringLiteral("setBMclickfactor"),
                                  QStringLiteral("setstabilizationfactor"),
                                  QStringLiteral("getcolor"),
                                  QStringLiteral("setcolor"),
                                  QStringLiteral("defaultcolorscheme"),
                                  QStringLiteral("listwifinet"),
                                  QStringLiteral("addwifinet"),
                                  QStringLiteral("removewifinet"),
                                  QStringLiteral("listcommands")};

ConsoleText* consoleCard(const QString& text, QWidget* parent) {
    auto* card = new CardFrame(parent, 1);
    auto* entry = new ConsoleText(text, card);
    entry->setAccessibleName(CliPage::entryName(text));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(entry);
    return entry;
}

} // namespace

CliPage::CliPage(MyHomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    auto* bar = new ToolBar(this);
    auto* fieldBox = new QVBoxLayout;
    fieldBox->setSpacing(0);
    m_label = new QLabel(QStringLiteral("Command"), bar);
    QFont small = m_label->font();
    small.setPixelSize(Theme::smallTextPixels);
    m_label->setFont(small);
    m_field = new QLineEdit(bar);
    m_field->setAccessibleName(QStringLiteral("Command"));
    m_field->installEventFilter(this);
    setLabelColour(Theme::textSecondary);
    fieldBox->addWidget(m_label);
    fieldBox->addWidget(m_field);
    bar->layout()->setContentsMargins(16, 8, 16, 8);
    bar->layout()->addLayout(fieldBox, 1);
    connect(m_field, &QLineEdit::returnPressed, this, &CliPage::submit);

    m_console = new CardList(this);
    // Between the entries, and from the keyboard (the menu key on the focused console), the
    // context menu offers "Copy all" too.
    m_console->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_console, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = consoleMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_console->mapToGlobal(at));
    });
    connect(m_console->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { m_state.cliScrollController.notifyOffsetChanged(); });
    // New output grows the range without moving the offset: that too is a change to report,
    // or the jump to the end would wait for the user to scroll.
    connect(m_console->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { m_state.cliScrollController.notifyOffsetChanged(); });
    m_console->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_console, 1);
    m_cancelKey = new CancelKey(m_state, this);
}

CliPage::~CliPage() {
    // The attached callbacks hold a plain pointer to the scroll bar. This body runs before the
    // child widgets are destroyed, so the controller lets go while the pointer is still valid.
    m_state.cliScrollController.detach();
}

void CliPage::showEvent(QShowEvent*) {
    QScrollBar* bar = m_console->verticalScrollBar();
    m_state.cliScrollController.attach({
        [bar] { return bar->value(); },
        [bar] { return bar->maximum(); },
        [bar](int offset) { bar->setValue(offset); },
    });
    // A jump asked for while the tab was hidden is made when it shows.
    m_state.cliScrollController.notifyOffsetChanged();
}

void CliPage::hideEvent(QHideEvent*) {
    m_state.cliScrollController.detach();
}

// The hint shows only while the field is empty and has the focus, under its label.
bool CliPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool inField = watched == m_field;
        const bool inConsole = watched == m_console || qobject_cast<ConsoleText*>(watched);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool home = key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        const bool page = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        // The field keeps Home and End for its cursor; with Ctrl they are the console's.
        const bool forConsole = (page && mods == Qt::NoModifier && (inField || inConsole)) ||
                                (home && ((inConsole && mods == Qt::NoModifier) ||
                                          (inField && mods == Qt::ControlModifier)));
        if (forConsole && scrollConsole(key->key()))
            return true;
    }
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn) {
            m_field->setPlaceholderText(hintText);
            setLabelColour(Theme::primaryDark);
        } else if (event->type() == QEvent::FocusOut) {
            m_field->setPlaceholderText(QString());
            setLabelColour(Theme::textSecondary);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CliPage::scrollConsole(int key) {
    QScrollBar* bar = m_console->verticalScrollBar();
    switch (key) {
    case Qt::Key_Home:
        bar->setValue(bar->minimum());
        return true;
    case Qt::Key_End:
        bar->setValue(bar->maximum());
        return true;
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - bar->pageStep());
        return true;
    case Qt::Key_PageDown:
        bar->setValue(bar->value() + bar->pageStep());
        return true;
    default:
        return false;
    }
}

QString CliPage::entryName(const QString& line) {
    if (line.isEmpty())
        return QStringLiteral("empty entry");
    const QString first = line.section(u' ', 0, 0);
    if (!line.contains(u'\n') && commandWords.contains(first))
        return QStringLiteral("command ") + line;
    return QStringLiteral("answer: ") + line.trimmed();
}

void CliPage::setLabelColour(const QColor& colour) {
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_label->setPalette(palette);
}

void CliPage::focusCommandField() {
    m_field->setFocus(Qt::OtherFocusReason);
}

QMenu* CliPage::consoleMenu() {
    auto* menu = new QMenu(this);
    menu->addAction(tr("Copy all"), this, &CliPage::copyAll);
    return menu;
}

void CliPage::copyAll() const {
    QGuiApplication::clipboard()->setText(m_state.consoleLines.join(QLatin1Char('\n')));
}

void CliPage::submit() {
    // While the state is busy Enter does nothing, and the field keeps its text and selection.
    if (m_state.busy)
        return;
    m_state.onExecuteCLICommand(m_field->text());
    // The text stays for sending again with Enter; selected, what is typed next replaces it.
    m_field->selectAll();
}

void CliPage::refreshFromState() {
    m_cancelKey->refreshFromState();
    syncConsole();
    // The console may have had its last entry before the exchange asked for the jump.
    if (m_state.scrollToEnd)
        m_state.cliScrollController.notifyOffsetChanged();
}

void CliPage::syncConsole() {
    const QStringList& lines = m_state.consoleLines;
    const auto shown = static_cast<qsizetype>(m_lines.size());
    for (qsizetype i = 0; i < std::min(shown, lines.size()); ++i)
        if (m_lines[i]->text() != lines[i]) {
            m_lines[i]->setText(lines[i]);
            m_lines[i]->setAccessibleName(entryName(lines[i]));
        }
    if (lines.size() == shown)
        return;
    // Settled on return, so that a jump to the end reaches the new last card.
    m_console->edit([&] {
        for (qsizetype i = lines.size(); i < shown; ++i)
            delete m_lines[i]->parentWidget();
        m_lines.resize(std::min<std::size_t>(m_lines.size(), lines.size()));
        for (qsizetype i = shown; i < lines.size(); ++i) {
            ConsoleText* entry = consoleCard(lines[i], m_console->column());
            connect(entry, &ConsoleText::copyAllRequested, this, &CliPage::copyAll);
            entry->installEventFilter(this);
            m_console->insertCard(static_cast<int>(i), entry->parentWidget());
            m_lines.push_back(entry);
        }
    });
}

} // namespace vexo
