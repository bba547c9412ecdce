#include "settingcard.h"

#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

constexpr QRgb lockedShade = 0x1F000000; // black at alpha 0x1F

} // namespace

SettingCard::SettingCard(MaterialIcon icon, const QString& title, const QString& subtitle,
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
    iconLabel->setPixmap(materialIcon(icon).pixmap(24, 24));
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
    QPalette secondary = subtitleLabel->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary);
    subtitleLabel->setPalette(secondary);
    texts->addWidget(subtitleLabel);
    heading->addLayout(texts, 1);
    column->addLayout(heading);

    auto* row = new QHBoxLayout(m_contentRow);
    row->setContentsMargins(0, 8, 0, 0);
    row->addWidget(m_content);
    row->addStretch();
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
    : QPushButton(label, parent) {
    setFlat(true);
    if (width > 0) {
        setFixedWidth(width);
    }
    if (height > 0) {
        setFixedHeight(height);
    }
    if (width > 0 || height > 0) {
        setStyleSheet(QStringLiteral("text-align: left; padding: 6px 0px 6px 2px;"));
    }
    setEnabled(false);
    connect(this, &QPushButton::clicked, this, [this] {
        // Copy first: the operation may lead to a repaint that replaces m_action.
        if (const Action action = m_action) {
            action();
        }
    });
}

void SettingActionButton::setAction(Action action) {
    m_action = std::move(action);
    setEnabled(bool(m_action));
}

SettingActionRadioList::SettingActionRadioList(Choices choices, QWidget* parent)
    : QWidget(parent)
    , m_choices(std::move(choices)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* radio = new QRadioButton;
        // The selection is owned by whoever sets currentValue, not by the radios.
        radio->setAutoExclusive(false);
        radio->setAccessibleName(m_choices[i].first);
        radio->setEnabled(false);
        connect(radio, &QRadioButton::clicked, this, [this, i] { onClicked(i); });
        row->addWidget(radio);
        auto* label = new QLabel(m_choices[i].first);
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label);
        row->addStretch();
        column->addLayout(row);
        m_radios.push_back(radio);
    }
    showCurrentValue();
}

void SettingActionRadioList::setAction(Action action) {
    m_action = std::move(action);
    for (QRadioButton* radio : m_radios) {
        radio->setEnabled(bool(m_action));
    }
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
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        m_radios[i]->setChecked(m_choices[i].second == m_currentValue);
    }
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
        row.remove->setToolTip(tr("Delete"));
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
        m_rows[i].name->setText(shown ? m_networks[qsizetype(i)] : QString());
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
    , m_button(new SettingActionButton(label)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button);
    m_name = addLabelledField(row, tr("Name"));
    m_password = addLabelledField(row, tr("Password"));
    m_password->setEchoMode(QLineEdit::Password);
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
    m_name->clear();
    m_password->clear();
    action(name, password);
}

} // namespace vexo
