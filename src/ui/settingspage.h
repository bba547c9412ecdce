#pragma once

#include "myhomepagestate.h"
#include "settingcard.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class QToolButton;

namespace vexo {

class CancelKey;
class ColorPicker;
class ColourSwatch;

// The "Settings" tab: nine setting cards driving the instrument's settings operations.
// Its controls are built once; refreshFromState() shows the page state's values on them and
// gives them their operations, or none while a command runs.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(MyHomePageState& state, QWidget* parent = nullptr);
    void refreshFromState();

private:
    using Operation = QCoro::Task<> (MyHomePageState::*)();
    using Setter = QCoro::Task<> (MyHomePageState::*)(qint64);

    // Keeps the action apart from the widget, whose own copy is emptied while a command runs.
    struct Button {
        SettingActionButton* button;
        SettingActionButton::Action action;
    };
    struct RadioList {
        SettingActionRadioList* list;
        qint64 MyHomePageState::*value;
        SettingActionRadioList::Action action;
    };
    struct Swatch {
        ColourSwatch* swatch;
        Colour MyHomePageState::*colour;
    };
    // The widget pointers in these records do not own anything; the widgets belong to their Qt
    // parents.
    struct Padlock {
        QToolButton* button;
        SettingCard* card;
        bool MyHomePageState::*locked;
    };

    SettingActionButton* button(const QString& label, Operation operation, int width = 0);
    // The choices and the field come from the table of numeric settings.
    SettingActionRadioList* radioList(NumericSettingId id, Setter setter);
    QWidget* swatchLine(const QString& label, Operation operation, Colour MyHomePageState::*colour);
    void addCard(const QIcon& icon, const QString& title, const QString& subtitle, QWidget* content,
                 bool MyHomePageState::*locked = nullptr);

    QWidget* dateTimeRow();
    QWidget* wifiRow();
    QWidget* colourSchemeRow();
    QWidget* pickedLine();
    QWidget* compassRow();

    MyHomePageState& m_state;
    CancelKey* m_cancelKey;
    QWidget* m_cards;
    std::vector<Button> m_buttons;
    std::vector<RadioList> m_radioLists;
    std::vector<Swatch> m_swatches;
    std::vector<Padlock> m_padlocks;
    // Null until wifiRow() and colourSchemeRow() have run, which the constructor ensures before
    // its first refresh.
    SettingWifiList* m_wifiList = nullptr;
    SettingWifiActionButton* m_wifiAdd = nullptr;
    ColorPicker* m_picker = nullptr;
    ColourSwatch* m_pickedSwatch = nullptr;
};

} // namespace vexo
