#pragma once

#include "clock.h"
#include "counttext.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vexo {

// How many sections of the dump are dated after the clock's year. The decoder leaves them out
// (no instrument can have surveyed in the future), which on a computer whose clock is behind
// would lose them without a word: this is the count to tell the user.
std::size_t countSectionsAfterYear(std::span<const std::uint8_t> bytes, const Clock& clock);

// "2 sections dated after 2024 were left out: check the computer's clock; the bytes are kept",
// or "" for none. `countText` writes the count; the year stays as it is.
std::string sectionsAfterYearNotice(std::size_t count, int year,
                                    const CountText& countText = plainCount);

} // namespace vexo
