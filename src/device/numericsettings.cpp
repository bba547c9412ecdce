#include "numericsettings.h"

#include "myhomepagestate.h"

#include <algorithm>

namespace vexo {
namespace {

using Choices = std::vector<std::pair<QString, qint64>>;

Choices disabledEnabled() {
    return {{QStringLiteral("DISABLED"), 0}, {QStringLiteral("ENABLED"), 1}};
}

// "-1" is the one-byte form of −1 that the instrument stores for a reversed axis.
Choices axis() {
    return {{QStringLiteral("1"), 1}, {QStringLiteral("-1"), 255}};
}

NumericSetting eeprom(NumericSettingId id, const char* card, int address,
                      qint64 MyHomePageState::*field, Choices choices) {
    return {id,
            QString::fromLatin1(card),
            QStringLiteral("eepromread %1").arg(address),
            QStringLiteral("eepromwrite %1").arg(address),
            field,
            std::move(choices)};
}

std::vector<NumericSetting> makeTable() {
    using Id = NumericSettingId;
    using S = MyHomePageState;
    return {
        eeprom(Id::TimeFormat, "Date & Time", 35, &S::timeFormat,
               {{QStringLiteral("24H"), 0}, {QStringLiteral("12AM/12PM"), 1}}),
        eeprom(Id::DateFormat, "Date & Time", 36, &S::dateFormat,
               {{QStringLiteral("DD/MM"), 0}, {QStringLiteral("MM/DD"), 1}}),
        // Its write alone ends only once the value has been read back.
        {Id::Stabilization,
         QStringLiteral("Stabilization"),
         QStringLiteral("getstabilizationfactor"),
         QStringLiteral("setstabilizationfactor"),
         &S::stabilizationFactor,
         {{QStringLiteral("LOW"), 5}, {QStringLiteral("MID"), 10}, {QStringLiteral("HIGH"), 20}},
         true},
        {Id::ClickThreshold,
         QStringLiteral("Slider Button"),
         QStringLiteral("getclickthreshold"),
         QStringLiteral("setclickthreshold"),
         &S::clickThreshold,
         {{QStringLiteral("LOW"), 50},
          {QStringLiteral("MID"), 40},
          {QStringLiteral("HIGH"), 30},
          {QStringLiteral("ULTRA HIGH"), 25}}},
        {Id::BasicMode,
         QStringLiteral("Basic Mode"),
         QStringLiteral("getBMclickfactor"),
         QStringLiteral("setBMclickfactor"),
         &S::bmClickDurationFactor,
         {{QStringLiteral("EXTRA FAST"), 25},
          {QStringLiteral("FAST"), 50},
          {QStringLiteral("NORMAL"), 100},
          {QStringLiteral("SLOW"), 150}}},
        eeprom(Id::SafetySwitch, "Switch ON Safety", 57, &S::safetySwitchOn, disabledEnabled()),
        eeprom(Id::DoubleTap, "Double Tap", 56, &S::doubleTap, disabledEnabled()),
        eeprom(Id::XCompass, "Compass HW parameter", 32, &S::xCompass, axis()),
        eeprom(Id::YCompass, "Compass HW parameter", 33, &S::yCompass, axis()),
        eeprom(Id::ZCompass, "Compass HW parameter", 34, &S::zCompass, axis()),
        eeprom(Id::CalMode, "Compass HW parameter", 37, &S::calMode,
               {{QStringLiteral("SLOW"), 0}, {QStringLiteral("FAST"), 1}}),
    };
}

} // namespace

const std::vector<NumericSetting>& numericSettings() {
    static const std::vector<NumericSetting> table = makeTable();
    return table;
}

const NumericSetting& numericSetting(NumericSettingId id) {
    const auto& table = numericSettings();
    return *std::find_if(table.begin(), table.end(),
                         [id](const NumericSetting& setting) { return setting.id == id; });
}

} // namespace vexo
