/*
 * Converts the unit code and its text forms; METRIC, code 0, is the only value accepted.
 */
#include "sectionlist.h"

namespace vexo {

std::optional<UnitType> unitTypeFromCode(int code) {
    if (code != 0)
        return std::nullopt;
    return UnitType::METRIC;
}

std::string_view name(UnitType) {
    return "METRIC";
}

std::string_view textForm(UnitType) {
    return "UnitType.METRIC";
}

} // namespace vexo
