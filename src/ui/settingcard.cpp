#include "settingcard.h"

#include "theme.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vexo {

namespace {

constexpr QRgb lockedShade = 0x1F000000; // black at alpha 0x1F

// A radio of a SettingActionRadioList as assistive technology acts on it. Qt's own toggle
// action would check the radio without a click, so the list would show a value nothing sent;
// here both actions are a click, which calls the setter and leaves the selection to the value
// read back.
class ChoiceRadioAccessible final : public QAccessibleWidget {
public:
    explicit ChoiceRadioAccessible(QRadioButton* radio)
        : QAccessibleWidget(radio, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = radio()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction() && name != toggleAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (radio()->isEnabled())
            radio()->click();
    }

private:
    QRadioButton* radio() const { return static_cast<QRadioButton*>(widget()); }
};

QAccessibleInterface* choiceRadioAccessible(const QString&, QObject* object) {
    auto* radio = qobject_cast<QRadioButton*>(object);
    if (radio && qobject_cast<SettingActionRadioList*>(radio->parent()))
        return new ChoiceRadioAccessible(radio);
    return nullptr;
}

} // namespace

SettingCard::SettingCard(const QIcon& icon, const QString& title, const QString& subtitle,
                         QWidget* content, QWidget* parent)
    : CardFrame(parent)
    , m_title(new QLabel(title))
    , m_content(content)
    , m_contentRow(new QWidget) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(24);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(icon.pixmap(24, 24));
    heading->addWidget(iconLabel, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(16);
    m_title->setFont(titleFont);
    texts->addWidget(m_title);
    auto* subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setTextFormat(Qt::PlainText);
    // A long subtitle takes a second line rather than widen the page.
    subtitleLabel->setWordWrap(true);
    QPalette secondary = subtitleLabel->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary);
    subtitleLabel->setPalette(secondary);
    texts->addWidget(subtitleLabel);
    heading->addLayout(texts, 1);
    column->addLayout(heading);

    auto* row = new QHBoxLayout(m_contentRow);
    row->setContentsMargins(0, 8, 0, 0);
    // The whole width, so that a row of controls can wrap within it.
    row->addWidget(m_content, 1);
    column->addWidget(m_contentRow);
}

QString SettingCard::title() const {
    return m_title->text();
}

void SettingCard::setLocked(bool locked) {
    if (locked == m_locked) {
        return;
    }
    m_locked = locked;
    m_contentRow->setVisible(!locked);
    update();
}

void SettingCard::paintEvent(QPaintEvent* event) {
    CardFrame::paintEvent(event);
    if (m_locked) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(lockedShade));
        painter.drawRoundedRect(QRectF(cardRect()), 4, 4);
    }
}

SettingActionButton::SettingActionButton(const QString& label, int width, int height,
                                         QWidget* parent)
    : QPushButton(label, parent)
    , m_boxWidth(width) {
    setFlat(true);
    if (width > 0) {
        setFixedWidth(width);
    }
    if (height > 0) {
        setFixedHeight(height);
    }
    if (width > 0 || height > 0) {
        setStyleSheet(QStringLiteral("text-align: left; padding: 4px 0px;"));
    }
    setEnabled(false);
    connect(this, &QPushButton::clicked, this, [this] {
        // Copy first: the operation may lead to a repaint that replaces m_action.
        if (const Action action = m_action) {
            action();
        }
    });
}

bool SettingActionButton::event(QEvent* event) {
    const bool handled = QPushButton::event(event);
    // The style sheet sets the label's weight when the button is polished.
    if (event->type() == QEvent::Polish)
        fitLabel();
    return handled;
}

void SettingActionButton::fitLabel() {
    // The transparent border that carries the focus ring, on either side, and half a pixel
    // for a scaled screen's rounding.
    constexpr qreal border = 2;
    const qreal room = m_boxWidth - 2 * border - 0.5;
    const qreal wide = QFontMetricsF(font()).horizontalAdvance(text());
    if (m_boxWidth <= 0 || wide <= room || text().isEmpty())
        return;
    QFont tighter = font();
    // No tighter than a pixel between letters: beyond that the label is cut after all.
    tighter.setLetterSpacing(QFont::AbsoluteSpacing,
                             std::max<qreal>(-1.0, (room - wide) / text().size()));
    setFont(tighter);
}

void SettingActionButton::setAction(Action action) {
    m_action = std::move(action);
    setEnabled(bool(m_action));
}

SettingActionRadioList::SettingActionRadioList(Choices choices, QWidget* parent)
    : QWidget(parent)
    , m_choices(std::move(choices)) {
    static const bool accessibleRadios = [] {
        QAccessible::installFactory(choiceRadioAccessible);
        return true;
    }();
    Q_UNUSED(accessibleRadios);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        // Siblings and auto-exclusive: one group of radio buttons to assistive technology.
        auto* radio = new QRadioButton(this);
        radio->setAccessibleName(m_choices[i].first);
        radio->setEnabled(false);
        radio->installEventFilter(this);
        connect(radio, &QRadioButton::clicked, this, [this, i] { onClicked(i); });
        row->addWidget(radio);
        auto* label = new QLabel(m_choices[i].first, this);
        label->setTextFormat(Qt::PlainText);
        label->setEnabled(false);
        row->addWidget(label);
        row->addStretch();
        column->addLayout(row);
        m_radios.push_back(radio);
        m_labels.push_back(label);
    }
    showCurrentValue();
}

void SettingActionRadioList::setAction(Action action) {
    m_action = std::move(action);
    for (std::size_t i = 0; i < m_radios.size(); ++i) {
        m_radios[i]->setEnabled(bool(m_action));
        m_labels[i]->setEnabled(bool(m_action));
    }
}

// The arrow keys move the focus within the list without selecting: a selection here is a
// command to the instrument, which only Space or a click sends.
bool SettingActionRadioList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    int step = 0;
    if (key == Qt::Key_Down || key == Qt::Key_Right)
        step = 1;
    else if (key == Qt::Key_Up || key == Qt::Key_Left)
        step = -1;
    const auto at = std::find(m_radios.begin(), m_radios.end(), watched);
    if (step == 0 || at == m_radios.end())
        return QWidget::eventFilter(watched, event);
    const auto count = static_cast<std::ptrdiff_t>(m_radios.size());
    std::ptrdiff_t index = at - m_radios.begin();
    for (std::ptrdiff_t tried = 1; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (m_radios[std::size_t(index)]->isEnabled()) {
            m_radios[std::size_t(index)]->setFocus(step > 0 ? Qt::TabFocusReason
                                                            : Qt::BacktabFocusReason);
            break;
        }
    }
    return true;
}

void SettingActionRadioList::setCurrentValue(qint64 value) {
    m_currentValue = value;
    showCurrentValue();
}

QRadioButton* SettingActionRadioList::radio(const QString& label) const {
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        if (m_choices[i].first == label) {
            return m_radios[i];
        }
    }
    return nullptr;
}

void SettingActionRadioList::onClicked(std::size_t index) {
    // Undo whatever the click did to the radio before anything else runs.
    showCurrentValue();
    const qint64 value = m_choices[index].second;
    if (value == m_currentValue) {
        return;
    }
    if (const Action action = m_action) {
        action(value);
    }
}

void SettingActionRadioList::showCurrentValue() {
    // An auto-exclusive group refuses to uncheck its checked radio; showing "none selected"
    // needs the exclusivity lifted for a moment.
    QRadioButton* selected = nullptr;
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        QRadioButton* radio = m_radios[i];
        radio->setAutoExclusive(false);
        radio->setChecked(m_choices[i].second == m_currentValue);
        radio->setAutoExclusive(true);
        if (radio->isChecked())
            selected = radio;
    }
    if (m_radios.empty())
        return;
    // One Tab stop for the list: the radio with the focus, else the selected one, else the
    // first.
    QRadioButton* stop = selected ? selected : m_radios.front();
    for (QRadioButton* radio : m_radios)
        if (radio->hasFocus())
            stop = radio;
    for (QRadioButton* radio : m_radios)
        radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

SettingWifiList::SettingWifiList(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void SettingWifiList::setNetworks(const QStringList& networks) {
    if (networks == m_networks) {
        return;
    }
    m_networks = networks;
    while (m_rows.size() < std::size_t(m_networks.size())) {
        const std::size_t index = m_rows.size();
        Row row{new QWidget(this), new QToolButton, new QLabel};
        auto* layout = new QHBoxLayout(row.widget);
        layout->setContentsMargins(0, 0, 0, 0);
        row.remove->setIcon(materialIcon(MaterialIcon::Delete));
        row.remove->setAutoRaise(true);
        row.remove->setEnabled(bool(m_action));
        connect(row.remove, &QToolButton::clicked, this, [this, index] { onRemove(index); });
        layout->addWidget(row.remove);
        // Network names come from the instrument: never let them be read as markup.
        row.name->setTextFormat(Qt::PlainText);
        layout->addWidget(row.name);
        layout->addStretch();
        m_column->addWidget(row.widget);
        m_rows.push_back(row);
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool shown = i < std::size_t(m_networks.size());
        const QString name = shown ? m_networks[qsizetype(i)] : QString();
        m_rows[i].name->setText(name);
        m_rows[i].remove->setAccessibleName(tr("Delete %1").arg(name));
        // A tooltip that looks like markup is shown as markup: the name is the instrument's.
        m_rows[i].remove->setToolTip(Qt::convertFromPlainText(tr("Delete %1").arg(name)));
        m_rows[i].widget->setVisible(shown);
    }
}

void SettingWifiList::setAction(Action action) {
    m_action = std::move(action);
    for (const Row& row : m_rows) {
        row.remove->setEnabled(bool(m_action));
    }
}

std::vector<QToolButton*> SettingWifiList::deleteButtons() const {
    std::vector<QToolButton*> buttons;
    for (qsizetype i = 0; i < m_networks.size(); ++i) {
        buttons.push_back(m_rows[std::size_t(i)].remove);
    }
    return buttons;
}

void SettingWifiList::onRemove(std::size_t index) {
    if (index >= std::size_t(m_networks.size())) {
        return;
    }
    const QString name = m_networks[qsizetype(index)];
    if (const Action action = m_action) {
        action(name);
    }
}

namespace {

// An entry field 200 wide and 80 high with its caption above it.
QLineEdit* addLabelledField(QHBoxLayout* row, const QString& caption) {
    auto* box = new QWidget;
    box->setFixedSize(200, 80);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = new QLabel(caption);
    auto* field = new QLineEdit;
    field->setAccessibleName(caption);
    label->setBuddy(field);
    column->addStretch();
    column->addWidget(label);
    column->addWidget(field);
    column->addStretch();
    row->addWidget(box);
    return field;
}

} // namespace

SettingWifiActionButton::SettingWifiActionButton(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_button(new SettingActionButton(label))
    , m_message(new QLabel) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    // At the top, as the other buttons of a settings row are.
    row->addWidget(m_button, 0, Qt::AlignTop);
    m_name = addLabelledField(row, tr("Name"));
    m_password = addLabelledField(row, tr("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    column->addLayout(row);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    QPalette error = m_message->palette();
    error.setColor(QPalette::WindowText, Theme::error);
    m_message->setPalette(error);
    m_message->hide();
    column->addWidget(m_message);
    // Enter in either field adds the network, as Enter submits the command field.
    for (QLineEdit* field : {m_name, m_password})
        connect(field, &QLineEdit::returnPressed, m_button, [this] {
            if (m_button->isEnabled())
                m_button->click();
        });
}

void SettingWifiActionButton::showMessage(const QString& text) {
    m_message->setText(text);
    m_message->setAccessibleName(text);
    m_message->setVisible(!text.isEmpty());
}

void SettingWifiActionButton::setAction(Action action) {
    m_action = std::move(action);
    m_button->setAction(m_action ? SettingActionButton::Action([this] { onPressed(); })
                                 : SettingActionButton::Action());
}

void SettingWifiActionButton::onPressed() {
    const Action action = m_action;
    const QString name = m_name->text();
    const QString password = m_password->text();
    showMessage(QString());
    action(name, password);
    // A refused entry stays for the user to correct; the action shows why it was refused.
    if (m_message->isHidden()) {
        m_name->clear();
        m_password->clear();
    }
}

} // namespace vexo
