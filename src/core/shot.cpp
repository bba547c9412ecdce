/*
 * Converts shot kinds between dump codes and text, refusing codes outside 0 to 3 before the cast.
 */
#include "shot.h"

namespace vexo {

std::optional<TypeShot> typeShotFromCode(int code) {
    if (code < 0 || code > 3)
        return std::nullopt;
    return static_cast<TypeShot>(code);
}

std::string_view name(TypeShot t) {
    switch (t) {
    case TypeShot::CSA:
        return "CSA";
    case TypeShot::CSB:
        return "CSB";
    case TypeShot::STD:
        return "STD";
    case TypeShot::EOC:
        return "EOC";
    }
    // Reached only by a value that is none of the enumerators; the result is then an empty view.
    return {};
}

std::string_view textForm(TypeShot t) {
    switch (t) {
    case TypeShot::CSA:
        return "TypeShot.CSA";
    case TypeShot::CSB:
        return "TypeShot.CSB";
    case TypeShot::STD:
        return "TypeShot.STD";
    case TypeShot::EOC:
        return "TypeShot.EOC";
    }
    return {};
}

} // namespace vexo
