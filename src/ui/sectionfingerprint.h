#pragma once

#include "section.h"

#include <cstdint>

namespace vexo {

// FNV-1a, a value at a time, over the values of a section's fields, so that two sections compare
// equal exactly when each field does, without a copy kept of either; doubles go in bitwise, so a
// NaN equals itself.

// The direction, the name and the date.
std::uint64_t headerFingerprint(const Section& section);
// Every field, the shots' included.
std::uint64_t sectionFingerprint(const Section& section);

} // namespace vexo
