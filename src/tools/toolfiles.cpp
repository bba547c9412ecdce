#include "toolfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vexo {

std::variant<std::vector<std::uint8_t>, std::string>
readWholeFile(const std::filesystem::path& path, std::uintmax_t limit) {
    const auto tooLarge = [&] {
        return "cannot read " + path.string() + ": it is larger than " + std::to_string(limit) +
               " bytes";
    };
#ifdef _WIN32
    std::FILE* f = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
    if (!f)
        return "cannot read " + path.string() + ": " + std::strerror(errno);
    // Sized from the file, so it is read in one piece into one allocation; whatever the size did
    // not tell (a file still growing, a pipe) is appended after.
    std::vector<std::uint8_t> bytes;
    std::error_code sizeUnknown;
    const auto size = std::filesystem::file_size(path, sizeUnknown);
    if (!sizeUnknown) {
        if (size > limit) {
            std::fclose(f);
            return tooLarge();
        }
        bytes.resize(size);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    }
    std::uint8_t chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > limit) {
            std::fclose(f);
            return tooLarge();
        }
    }
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed)
        return "cannot read " + path.string() + ": " + std::strerror(err);
    return bytes;
}

std::optional<std::string> writeToStandardOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0)
        return std::string("cannot write standard output: ") + std::strerror(errno);
    return std::nullopt;
}

} // namespace vexo
