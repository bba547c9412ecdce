#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vexo {

// Codes are the byte values the instrument's dump uses for the kinds.
enum class TypeShot : std::uint8_t { CSA = 0, CSB = 1, STD = 2, EOC = 3 };

std::optional<TypeShot> typeShotFromCode(int code);
constexpr int code(TypeShot t) {
    return static_cast<int>(t);
}
std::string_view name(TypeShot t);     // "EOC"
std::string_view textForm(TypeShot t); // "TypeShot.EOC"

// One survey shot. Angles and temperature are tenths as sent; lengths and depths are metres.
struct Shot {
    TypeShot typeShot = TypeShot::STD;
    double length = 0.0;
    std::int64_t headingIn = 0;
    std::int64_t headingOut = 0;
    std::int64_t pitchIn = 0;
    std::int64_t pitchOut = 0;
    std::int64_t temperature = 0;
    std::int64_t hr = 0;
    std::int64_t min = 0;
    std::int64_t sec = 0;
    std::int64_t marker = 0;
    double depthIn = 0.0;
    double depthOut = 0.0;
};

} // namespace vexo
