#pragma once

namespace vexo {

// Where a message to the user goes: the console, the notice shown where the user acted, the
// line on the Data page. Combined with `|`.
enum class Where : unsigned {
    Console = 1,
    Notice = 2,
    DataLine = 4,
    // Not a place: the console jumps to its end at its next scroll, to show what came.
    ScrollToEnd = 8,
};

constexpr Where operator|(Where a, Where b) {
    return static_cast<Where>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool goesTo(Where where, Where one) {
    return (static_cast<unsigned>(where) & static_cast<unsigned>(one)) != 0;
}

} // namespace vexo
