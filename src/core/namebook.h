#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace vexo {

// Hands out names that differ from every earlier one even when letter case is ignored, as
// survey software compares them, and that fit a length limit.
class NameBook {
public:
    // `base` cut to `maxLength`, or when that is taken, the base shortened to make room for
    // "_2", "_3", … . `base` must not be empty.
    std::string claim(std::string_view base, std::size_t maxLength = std::string::npos);

private:
    std::set<std::string> m_taken; // lower case
};

} // namespace vexo
