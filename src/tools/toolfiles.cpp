#include "toolfiles.h"

#include "clock.h"
#include "dumpreader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vexo {

std::variant<std::vector<std::uint8_t>, std::string>
readSavedDump(const std::filesystem::path& path, bool raw) {
    const DumpReadRules rules{raw ? DumpFormat::Raw : DumpFormat::Text, SystemClock().now().year,
                              true};
    auto read = readDumpFile(path, rules);
    if (const auto* refusal = std::get_if<DumpRefusal>(&read))
        return refusal->kind == DumpRefusal::Kind::Unreadable
                   ? "cannot read " + path.string() + ": " + refusal->reason
                   : path.string() + ": " + refusal->reason;
    SavedDump& dump = std::get<SavedDump>(read);
    if (dump.cut)
        return path.string() + ": " + dump.cut->message;
    return std::move(dump.bytes);
}

std::optional<std::string> writeToStandardOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0)
        return std::string("cannot write standard output: ") + std::strerror(errno);
    return std::nullopt;
}

} // namespace vexo
