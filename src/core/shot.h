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
// Each whole-number member is as wide as the dump's value (a 16-bit word or a byte), and the
// three doubles come last so that no padding sits between the members: a shot is 40 bytes,
// and a dump decodes into about 2.2 times its size. Lengths and depths stay double, the value
// every output uses.
struct Shot {
    TypeShot typeShot = TypeShot::STD;
    std::int16_t headingIn = 0;
    std::int16_t headingOut = 0;
    std::int16_t pitchIn = 0;
    std::int16_t pitchOut = 0;
    std::int16_t temperature = 0;
    std::uint8_t hr = 0;
    std::uint8_t min = 0;
    std::uint8_t sec = 0;
    std::uint8_t marker = 0;
    double length = 0.0;
    double depthIn = 0.0;
    double depthOut = 0.0;

    friend bool operator==(const Shot&, const Shot&) = default;
};
static_assert(sizeof(Shot) == 40, "members are ordered so that no padding is needed");

} // namespace vexo
