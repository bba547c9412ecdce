#pragma once

#include "clock.h"
#include "sectionlist.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace vexo {

// Why a decoding stopped before the end of the buffer.
struct DecodeStop {
    std::size_t offset; // read position at which it stopped
    std::string message;
};

// Decodes the instrument's dump and appends each complete section of two or more shots to
// `list` (which it does not empty). `sectionDone` runs after every section read, appended or
// dropped. The clock supplies the current year. A direction byte other than 0 or 1 ends the
// decoding quietly; data that runs out or a name byte above 0x7F is reported as a DecodeStop,
// with the sections appended before it left in `list`.
std::optional<DecodeStop> analyzeTransferBuffer(std::span<const std::uint8_t> bytes,
                                                SectionList& list, const Clock& clock,
                                                const std::function<void()>& sectionDone = {});

// How far the decoder would read a dump. `stop` as analyzeTransferBuffer would report it, and
// `resumeAt`, where the section it stopped in starts (or where the unread rest starts): the
// sections are read one after another from where the last one ended, so a dump that is still
// arriving decodes the same when the walk starts again there.
struct DumpScan {
    std::optional<DecodeStop> stop;
    std::size_t resumeAt;
};
// The decoder's walk without building a record: the headers and one byte per record.
DumpScan scanDump(std::span<const std::uint8_t> bytes, const Clock& clock);

} // namespace vexo
