#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vexo {

// How a count is written in a line for the user: the window groups its digits by the locale
// ("100,000"), the command-line tools write them plain.
using CountText = std::function<std::string(std::size_t)>;

inline std::string plainCount(std::size_t count) {
    return std::to_string(count);
}

} // namespace vexo
