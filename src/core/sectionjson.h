#pragma once

#include "decoder.h"
#include "sectionlist.h"

#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// A JSON string literal: quotes, backslashes and control characters escaped (NUL as \u0000).
std::string jsonString(std::string_view utf8);

// The decoded sections as one compact JSON object, with "error" holding the stop message or
// null, as vexo-convert writes it.
std::string sectionsToJson(const SectionList& list, const std::optional<DecodeStop>& stop);

} // namespace vexo
