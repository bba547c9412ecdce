#include "dumpreader.h"

#include "dmpfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

namespace vexo {
namespace {

namespace fs = std::filesystem;

DumpRefusal notADump(std::string reason) {
    return {DumpRefusal::Kind::NotADump, std::move(reason)};
}

DumpRefusal unreadable(std::string reason) {
    return {DumpRefusal::Kind::Unreadable, std::move(reason)};
}

std::string sizeText(std::uintmax_t bytes) {
    char text[32];
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    if (mib < 1024.0)
        std::snprintf(text, sizeof text, "%.1f MiB", mib);
    else
        std::snprintf(text, sizeof text, "%.1f GiB", mib / 1024.0);
    return text;
}

DumpRefusal tooLarge(std::uintmax_t size) {
    return notADump("it is " + (size > kMaxDumpFileSize ? sizeText(size) : "more than 64 MiB") +
                    ", larger than any instrument's memory");
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::FILE* openForReading(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// At most one byte more than the limit, so that a stream that goes on is known to be too large
// without reading it all.
std::variant<std::vector<std::uint8_t>, DumpRefusal> readBounded(const fs::path& path,
                                                                 std::uintmax_t expected) {
    const std::unique_ptr<std::FILE, FileCloser> file(openForReading(path));
    if (!file)
        return unreadable(std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(expected));
    std::uint8_t chunk[1 << 16];
    while (bytes.size() <= kMaxDumpFileSize) {
        const std::size_t wanted =
            std::min<std::size_t>(sizeof chunk, kMaxDumpFileSize + 1 - bytes.size());
        const std::size_t got = std::fread(chunk, 1, wanted, file.get());
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < wanted)
            break;
    }
    if (std::ferror(file.get()))
        return unreadable(std::strerror(errno));
    if (bytes.size() > kMaxDumpFileSize)
        return tooLarge(0);
    return bytes;
}

} // namespace

std::variant<SavedDump, DumpRefusal> readDumpFile(const fs::path& path,
                                                  const DumpReadRules& rules) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec)
        return unreadable(ec.message());
    if (fs::is_directory(status))
        return notADump("it is a folder");
    const bool regular = fs::is_regular_file(status);
    // Asked before opening it, so that a FIFO or a device never blocks a window's read.
    if (!regular && !rules.streams)
        return notADump("it is not a regular file");
    std::uintmax_t size = 0;
    if (regular) {
        size = fs::file_size(path, ec);
        if (!ec && size > kMaxDumpFileSize)
            return tooLarge(size);
    }
    auto read = readBounded(path, size);
    if (auto* refusal = std::get_if<DumpRefusal>(&read))
        return std::move(*refusal);
    auto& content = std::get<std::vector<std::uint8_t>>(read);
    if (content.empty())
        return notADump("it is empty");

    const bool text = rules.format == DumpFormat::Text ||
                      (rules.format == DumpFormat::Detect && isDmpText(content));
    SavedDump dump;
    if (!text) {
        if (const auto problem = rawDumpProblem(content, rules.currentYear))
            return notADump(*problem);
        dump.bytes = std::move(content);
        return dump;
    }
    const std::string_view chars(reinterpret_cast<const char*>(content.data()), content.size());
    auto parsed = readDmpText(chars);
    if (const auto* error = std::get_if<DmpError>(&parsed)) {
        if (!error->cut)
            return notADump(error->message);
        // A file cut short: the entries before the cut are whole.
        dump.cut = DecodeStop{error->offset, error->message};
        parsed = readDmpText(chars.substr(0, error->offset));
    }
    dump.bytes = std::get<std::vector<std::uint8_t>>(std::move(parsed));
    return dump;
}

} // namespace vexo
