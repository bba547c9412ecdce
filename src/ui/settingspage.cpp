#include "settingspage.h"

#include "cancelkey.h"
#include "colorpicker.h"
#include "flowlayout.h"
#include "myhomepagestate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Shared by the buttons of the colour card and by the "Picked" label, so that the swatches beside
// them all start at the same distance from the left.
constexpr int colourButtonWidth = 150;
constexpr int padlockSize = 32;
constexpr int padlockInset = 12; // how far a card sits in from its padlock's corner

// A GET button and the radio list it reads, kept together when a row wraps.
QWidget* pairOf(QWidget* button, QWidget* list) {
    // The outer row sees the pair as a single item and so cannot put its button and list on
    // different lines. Both widgets arrive without a parent and are adopted through the layout;
    // top alignment keeps the button level with the first radio instead of centring it beside a
    // tall list.
    auto* pair = new QWidget;
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button, 0, Qt::AlignTop);
    layout->addWidget(list, 0, Qt::AlignTop);
    return pair;
}

// A row of controls that wraps onto further lines in a narrow window.
QWidget* rowOf(std::initializer_list<QWidget*> widgets) {
    auto* row = new QWidget;
    auto* layout = new FlowLayout(row);
    // List order is display order. The widgets pass to the row here, so callers need not keep or
    // delete them.
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    return row;
}

} // namespace

SettingsPage::SettingsPage(MyHomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_cancelKey(new CancelKey(state, this))
    , m_cards(new QWidget) {
    auto* cardColumn = new QVBoxLayout(m_cards);
    cardColumn->setSpacing(4);

    addCard(materialIcon(MaterialIcon::Timer), "Date & Time",
            "Synchronize date and time with the computer", dateTimeRow());
    addCard(materialIcon(MaterialIcon::Wifi), "WIFI", "Manage known WIFI networks", wifiRow());
    addCard(materialIcon(MaterialIcon::Palette, IconStyle::Outlined), "Color Scheme",
            "Colors defining survey steps", colourSchemeRow());
    addCard(materialIcon(MaterialIcon::Vibration),
            numericSetting(NumericSettingId::Stabilization).card,
            "How much stability is required to get a compass reading",
            rowOf({button("GET CURRENT", &MyHomePageState::getCurrentStabilizationFactor),
                   radioList(NumericSettingId::Stabilization,
                             &MyHomePageState::setStabilizationFactor)}),
            &MyHomePageState::stabilizationLocked);
    addCard(
        materialIcon(MaterialIcon::TouchApp), numericSetting(NumericSettingId::ClickThreshold).card,
        "Adjust the sensitivity of the slider button",
        rowOf({button("GET CURRENT", &MyHomePageState::getCurrentClickThreshold),
               radioList(NumericSettingId::ClickThreshold, &MyHomePageState::setClickThreshold)}),
        &MyHomePageState::clickThresholdLocked);
    addCard(materialIcon(MaterialIcon::TouchApp), numericSetting(NumericSettingId::BasicMode).card,
            "Adjust the duration required to validate a command with the slider button",
            rowOf({button("GET CURRENT", &MyHomePageState::getCurrentBMClickDurationFactor),
                   radioList(NumericSettingId::BasicMode, &MyHomePageState::setBMDurationFactor)}),
            &MyHomePageState::bmDurationLocked);
    addCard(materialIcon(MaterialIcon::TouchApp),
            numericSetting(NumericSettingId::SafetySwitch).card,
            "Require to click right before switching on the device",
            rowOf({button("GET CURRENT", &MyHomePageState::getCurrentsafetySwitchON),
                   radioList(NumericSettingId::SafetySwitch,
                             &MyHomePageState::setCurrentsafetySwitchON)}),
            &MyHomePageState::safetySwitchLocked);
    addCard(materialIcon(MaterialIcon::TouchApp), numericSetting(NumericSettingId::DoubleTap).card,
            "Double tap the Vexo to display the current survey",
            rowOf({button("GET CURRENT", &MyHomePageState::getCurrentDoubleTap),
                   radioList(NumericSettingId::DoubleTap, &MyHomePageState::setCurrentDoubleTap)}),
            &MyHomePageState::doubleTapLocked);
    addCard(materialIcon(MaterialIcon::Hardware), "Compass HW parameter",
            "Set Compass Orientation (Factory Settings)", compassRow(),
            &MyHomePageState::compassLocked);
    cardColumn->addStretch();

    auto* scroll = new QScrollArea;
    // Tab moves through the cards' controls and scrolls each into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_cards);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);

    refreshFromState();
}

void SettingsPage::refreshFromState() {
    m_cancelKey->refreshFromState();
    // While a command runs nothing may start another; the padlocks, the picker and the WIFI
    // fields send nothing and stay usable.
    const bool idle = !m_state.busy;
    for (const Button& b : m_buttons) {
        b.button->setAction(idle ? b.action : SettingActionButton::Action());
    }
    for (const RadioList& r : m_radioLists) {
        r.list->setCurrentValue(m_state.*r.value);
        r.list->setAction(idle ? r.action : SettingActionRadioList::Action());
    }
    for (const Swatch& s : m_swatches) {
        s.swatch->setColour(m_state.*s.colour);
    }
    m_pickedSwatch->setColour(m_state.pickerColor);
    for (const Padlock& p : m_padlocks) {
        const bool locked = m_state.*p.locked;
        // A click has already flipped the button; the state says what it is.
        p.button->setChecked(locked);
        if (locked == p.card->isLocked() && !p.button->icon().isNull()) {
            continue;
        }
        p.card->setLocked(locked);
        p.button->setIcon(materialIcon(locked ? MaterialIcon::Lock : MaterialIcon::LockOpen));
        p.button->setToolTip(locked ? tr("Unlock") : tr("Lock"));
    }
    m_wifiList->setNetworks(m_state.wifiList);
    m_wifiList->setAction(idle ? SettingWifiList::Action([this](const QString& name) {
        m_state.launch(m_state.removeFromWifiList(name));
    })
                               : SettingWifiList::Action());
    m_wifiAdd->setAction(idle ? SettingWifiActionButton::Action([this](const QString& name,
                                                                       const QString& password) {
        // The state refuses such an entry itself; the card
        // says why.
        m_wifiAdd->showMessage(MyHomePageState::wifiEntryProblem(name, password));
        m_state.launch(m_state.addToWifiList(name, password));
    })
                              : SettingWifiActionButton::Action());
    m_picker->setPickerColor(m_state.pickerColor);
}

// Creates the button and records its action, but does not set it: refreshFromState() does that.
// The action holds a reference to the state itself, which must outlive the page. When run, it
// calls the operation through its member pointer and hands the resulting task to launch(). A width
// of 0 leaves the button unboxed.
SettingActionButton* SettingsPage::button(const QString& label, Operation operation, int width) {
    auto* b = new SettingActionButton(label, width);
    m_buttons.push_back({b, [&state = m_state, operation] { state.launch((state.*operation)()); }});
    return b;
}

SettingActionRadioList* SettingsPage::radioList(NumericSettingId id, Setter setter) {
    const NumericSetting& setting = numericSetting(id);
    auto* list = new SettingActionRadioList(setting.choices);
    m_radioLists.push_back({list, setting.field, [&state = m_state, setter](qint64 v) {
                                state.launch((state.*setter)(v));
                            }});
    return list;
}

QWidget* SettingsPage::swatchLine(const QString& label, Operation operation,
                                  Colour MyHomePageState::*colour) {
    auto* swatch = new ColourSwatch;
    // Drops the first word of the label: in "SET READY" the space is at 3, so the prefix starts at
    // 4 and is "READY". A label without a space gives -1 + 1 = 0 and is used whole.
    swatch->setAccessiblePrefix(label.mid(label.indexOf(u' ') + 1));
    m_swatches.push_back({swatch, colour});
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button(label, operation, colourButtonWidth));
    layout->addWidget(swatch);
    layout->addStretch();
    return line;
}

void SettingsPage::addCard(const QIcon& cardIcon, const QString& title, const QString& subtitle,
                           QWidget* content, bool MyHomePageState::*locked) {
    // Every card is inset by the same amount so that the padlocks of cards 4 to 9 can sit
    // over their card's top-left corner and all cards still line up.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(padlockInset, padlockInset, 0, 0);
    if (locked) {
        // Made before the card joins the holder, so the padlock comes first in the Tab order
        // and the controls it reveals follow it.
        auto* padlock = new QToolButton(holder);
        padlock->setAutoRaise(true);
        padlock->setFixedSize(padlockSize, padlockSize);
        padlock->setIconSize(QSize(20, 20));
        padlock->setStyleSheet(QStringLiteral("padding: 4px; border-radius: 16px;"));
        padlock->setAccessibleName(title + QStringLiteral(" lock"));
        // A toggle that is checked while locked, so that a screen reader says which it is.
        padlock->setCheckable(true);
        padlock->move(0, 0);
        connect(padlock, &QToolButton::clicked, this, [this, locked] {
            m_state.*locked = !(m_state.*locked);
            m_state.refresh();
        });
        m_padlocks.push_back({padlock, nullptr, locked});
    }
    auto* card = new SettingCard(cardIcon, title, subtitle, content);
    layout->addWidget(card);
    if (locked) {
        m_padlocks.back().card = card;
        m_padlocks.back().button->raise();
    }
    m_cards->layout()->addWidget(holder);
}

QWidget* SettingsPage::dateTimeRow() {
    return rowOf(
        {button("SYNC NOW", &MyHomePageState::onSyncDateTime),
         pairOf(button("GET TIME FORMAT", &MyHomePageState::getCurrentTimeFormat),
                radioList(NumericSettingId::TimeFormat, &MyHomePageState::setTimeFormat)),
         pairOf(button("GET DATE FORMAT", &MyHomePageState::getCurrentDateFormat),
                radioList(NumericSettingId::DateFormat, &MyHomePageState::setDateFormat))});
}

QWidget* SettingsPage::wifiRow() {
    // Kept in members and not in the record vectors, since their actions take a name, or a name
    // and a password. refreshFromState() relies on both being set.
    m_wifiList = new SettingWifiList;
    m_wifiAdd = new SettingWifiActionButton("ADD NEW");
    return rowOf(
        {button("GET CURRENT", &MyHomePageState::getCurrentWifiList), m_wifiList, m_wifiAdd});
}

QWidget* SettingsPage::colourSchemeRow() {
    auto* lines = new QWidget;
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        button("RESET TO DEFAULT", &MyHomePageState::resetColorScheme, colourButtonWidth));
    // The swatch on each line shows the colour held in the state for that step, while its button
    // sends the picked one. The two can differ until the state field is updated.
    column->addWidget(swatchLine("SET READINGA", &MyHomePageState::setCurrentColorSchemeReadingA,
                                 &MyHomePageState::colorReadingA));
    column->addWidget(swatchLine("SET READINGB", &MyHomePageState::setCurrentColorSchemeReadingB,
                                 &MyHomePageState::colorReadingB));
    column->addWidget(swatchLine("SET STANDBY", &MyHomePageState::setCurrentColorSchemeStandBy,
                                 &MyHomePageState::colorStandBy));
    column->addWidget(swatchLine("SET READY", &MyHomePageState::setCurrentColorSchemeReady,
                                 &MyHomePageState::colorReady));
    column->addWidget(swatchLine("SET STABILIZE", &MyHomePageState::setCurrentColorSchemeStabilize,
                                 &MyHomePageState::colorStabilize));
    column->addWidget(pickedLine());

    m_picker = new ColorPicker;
    // Picking a colour changes the state only; the instrument gets it when one of the SET buttons
    // is pressed.
    connect(m_picker, &ColorPicker::colorPicked, this,
            [this](Colour colour) { m_state.changeColor(colour); });

    auto* row = new QWidget;
    auto* layout = new FlowLayout(row);
    layout->addWidget(
        button("GET CURRENT", &MyHomePageState::getCurrentColorScheme, colourButtonWidth));
    layout->addWidget(lines);
    // Spacers 50 pixels wide and 0 high set the picker apart sideways without asking for any
    // height.
    layout->addItem(new QSpacerItem(50, 0));
    layout->addWidget(m_picker);
    layout->addItem(new QSpacerItem(50, 0));
    return row;
}

// The colour that every SET button sends, so that it is seen before it is sent.
QWidget* SettingsPage::pickedLine() {
    // Not listed in m_swatches, because refreshFromState() sets it directly from pickerColor.
    m_pickedSwatch = new ColourSwatch;
    auto* label = new QLabel(QStringLiteral("Picked"));
    label->setTextFormat(Qt::PlainText);
    // Lined up with the labels of the SET buttons above it.
    label->setFixedWidth(colourButtonWidth);
    label->setContentsMargins(2, 0, 0, 0);
    m_pickedSwatch->setAccessiblePrefix(QStringLiteral("Picked"));
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(label);
    layout->addWidget(m_pickedSwatch);
    layout->addStretch();
    return line;
}

QWidget* SettingsPage::compassRow() {
    return rowOf({pairOf(button("GET X", &MyHomePageState::getCurrentXCompass),
                         radioList(NumericSettingId::XCompass, &MyHomePageState::setXCompass)),
                  pairOf(button("GET Y", &MyHomePageState::getCurrentYCompass),
                         radioList(NumericSettingId::YCompass, &MyHomePageState::setYCompass)),
                  pairOf(button("GET Z", &MyHomePageState::getCurrentZCompass),
                         radioList(NumericSettingId::ZCompass, &MyHomePageState::setZCompass)),
                  pairOf(button("GET CAL. MODE", &MyHomePageState::getCurrentCalMode),
                         radioList(NumericSettingId::CalMode, &MyHomePageState::setCalMode))});
}

} // namespace vexo
