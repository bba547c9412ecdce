#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace vexo {

class MyHomePageState;

// The instrument's settings that are one number each.
enum class NumericSettingId {
    TimeFormat,
    DateFormat,
    Stabilization,
    ClickThreshold,
    BasicMode,
    SafetySwitch,
    DoubleTap,
    XCompass,
    YCompass,
    ZCompass,
    CalMode,
};

// How one of them is read, written and offered: the card that shows it, the commands (the
// write's value follows its command), the page state's field, the values the card offers, and
// whether writing it waits for the value read back before it ends.
struct NumericSetting {
    NumericSettingId id;
    QString card;
    QString readCommand;
    QString writeCommand;
    qint64 MyHomePageState::*field;
    std::vector<std::pair<QString, qint64>> choices;
    bool writeWaitsForRead = false;
};

const std::vector<NumericSetting>& numericSettings();
const NumericSetting& numericSetting(NumericSettingId id);

} // namespace vexo
