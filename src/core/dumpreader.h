#pragma once

#include "decoder.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vexo {

// Files larger than this hold no dump: several times any instrument's memory as .dmp text.
inline constexpr std::uintmax_t kMaxDumpFileSize = 64u * 1024u * 1024u;

// What a saved dump is expected to be.
enum class DumpFormat {
    Detect, // .dmp text when it starts like text, otherwise the dump's bytes
    Text,   // .dmp text only
    Raw,    // the dump's bytes only, beginning as the instrument's dumps do
};

struct DumpReadRules {
    DumpFormat format = DumpFormat::Detect;
    // Bounds the year of a raw dump's first header.
    int currentYear = 0;
    // Whether a pipe or a device may be read (up to the size limit); a window must not block on
    // one, a converter in a pipeline reads them.
    bool streams = false;
};

// A saved dump read whole: its bytes, and where a .dmp text cut short ends (the entries before
// it are whole), for the decoder's stop.
struct SavedDump {
    std::vector<std::uint8_t> bytes;
    std::optional<DecodeStop> cut;
};

// Why a file is not read as a dump.
struct DumpRefusal {
    enum class Kind {
        Unreadable, // the system would not give its bytes; `reason` says why
        NotADump,   // it was read, or looked at, and is no dump; `reason` says why
    };
    Kind kind;
    std::string reason;
};

// The one reader of saved dumps for the window, the archive and the converter: a regular file
// (or, by the rules, a stream) of at most kMaxDumpFileSize bytes, refused by its size before
// anything is read and a stream stopped at the limit; never empty; .dmp text read strictly and
// raw bytes checked to begin like a dump.
std::variant<SavedDump, DumpRefusal> readDumpFile(const std::filesystem::path& path,
                                                  const DumpReadRules& rules);

} // namespace vexo
