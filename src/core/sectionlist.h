/*
 * Declares the container that holds a dump's sections in order, and the unit type with its code
 * and text conversions.
 */
#pragma once

#include "section.h"

#include <string_view>
#include <vector>

namespace vexo {

enum class UnitType : std::uint8_t { METRIC = 0 };

std::optional<UnitType> unitTypeFromCode(int code);
constexpr int code(UnitType u) {
    return static_cast<int>(u);
}
std::string_view name(UnitType u);
std::string_view textForm(UnitType u);

struct SectionList {
    std::vector<Section> sections;
};

} // namespace vexo
