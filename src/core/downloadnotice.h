#pragma once

#include "counttext.h"
#include "decoder.h"

#include <cstddef>
#include <optional>
#include <string>

namespace vexo {

// What a download came to, in a line for the Data page: how many sections came, how many of them
// are new, and where decoding broke off. `newSections` counts the sections no earlier download
// of the instrument held; without an earlier download to compare with it is absent and the
// line says nothing about new ones. `count` writes the numbers.
std::string downloadNotice(std::size_t sections, std::optional<std::size_t> newSections,
                           const std::optional<DecodeStop>& stop = std::nullopt,
                           const CountText& count = plainCount);

} // namespace vexo
