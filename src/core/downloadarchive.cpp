#include "downloadarchive.h"

#include "decoder.h"
#include "dmpfile.h"
#include "dumpreader.h"
#include "filewriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

namespace vexo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".dmp";
constexpr std::string_view kJournalExtension = ".journal";
// The mark of a folder tightened once.
constexpr std::string_view kPrivateMark = ".private";
constexpr std::string_view kSerialMark = "_SN";
// "2026-12-16_103012"
constexpr std::size_t kStampLength = 17;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// ASCII ranges only, so the result does not depend on the locale.
bool isAlnum(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::optional<int> number(std::string_view digits) {
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

std::string fileNameOf(const fs::path& path) {
    // u8string gives UTF-8 on every platform, but in char8_t, so the characters are copied over
    // into a plain string.
    const auto name = path.filename().u8string();
    return {name.begin(), name.end()};
}

std::optional<std::string> readWhole(const fs::path& path) {
    // Binary mode, so that no line-end translation changes the content that archiveDownload
    // compares byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return content;
}

bool sameSection(const Section& a, const Section& b) {
    return a.name == b.name && a.dateSurvey == b.dateSurvey && a.direction == b.direction &&
           a.shots == b.shots;
}

// Dropping everything but letters and digits leaves '-' free to mark the sequence number: "A-7" is
// kept as "A7". latestOf has to filter the serial it looks for in the same way.
std::string serialInName(std::string_view serial) {
    std::string kept;
    std::copy_if(serial.begin(), serial.end(), std::back_inserter(kept), isAlnum);
    return kept;
}

} // namespace

std::string archiveFileName(const LocalDateTime& when, std::string_view serial) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d%02d%02dZ", when.year, when.month,
                  when.day, when.hour, when.minute, when.second);
    std::string name = stamp;
    const std::string kept = serialInName(serial);
    if (!kept.empty())
        name += std::string(kSerialMark) + kept;
    return name + std::string(kExtension);
}

namespace {

std::optional<ArchivedDump> parseStampedName(const fs::path& path, std::string_view extension) {
    const std::string name = fileNameOf(path);
    if (name.size() < kStampLength + extension.size() || !name.ends_with(extension))
        return std::nullopt;
    const std::string_view stem(name.data(), name.size() - extension.size());
    const std::string_view stamp = stem.substr(0, kStampLength);
    if (stamp[4] != '-' || stamp[7] != '-' || stamp[10] != '_')
        return std::nullopt;
    const auto year = number(stamp.substr(0, 4));
    const auto month = number(stamp.substr(5, 2));
    const auto day = number(stamp.substr(8, 2));
    const auto hour = number(stamp.substr(11, 2));
    const auto minute = number(stamp.substr(13, 2));
    const auto second = number(stamp.substr(15, 2));
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
        *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    std::string_view rest = stem.substr(kStampLength);
    const bool utc = rest.starts_with('Z');
    if (utc)
        rest.remove_prefix(1);
    // A second download within the same second with other bytes gets "-2", "-3", ...
    int sequence = 1;
    if (const auto dash = rest.rfind('-'); dash != std::string_view::npos) {
        const auto n = number(rest.substr(dash + 1));
        if (!n || *n < 2)
            return std::nullopt;
        sequence = *n;
        rest = rest.substr(0, dash);
    }
    std::string serial;
    if (!rest.empty()) {
        if (!rest.starts_with(kSerialMark) || rest.size() == kSerialMark.size())
            return std::nullopt;
        serial = rest.substr(kSerialMark.size());
        if (!std::all_of(serial.begin(), serial.end(), isAlnum))
            return std::nullopt;
    }
    return ArchivedDump{
        path,     LocalDateTime::fromComponents(*year, *month, *day, *hour, *minute, *second),
        serial,   0,
        sequence, utc};
}

} // namespace

std::optional<ArchivedDump> parseArchiveFileName(const fs::path& path) {
    return parseStampedName(path, kExtension);
}

std::vector<ArchivedDump> listArchive(const fs::path& folder) {
    std::vector<ArchivedDump> found;
    std::error_code ec;
    // The error_code overloads do not throw on a folder that is missing or cannot be read: the
    // loop ends and what was found so far is returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        if (auto dump = parseArchiveFileName(it->path()))
            found.push_back(std::move(*dump));
    }
    // The sequence follows the second, so "-3" is listed before "-2" and both before the file
    // without a suffix. The file name settles what is still equal, which keeps the order the same
    // on every run.
    const auto key = [](const ArchivedDump& d) {
        const LocalDateTime& t = d.when;
        return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, d.sequence,
                          fileNameOf(d.path));
    };
    std::sort(found.begin(), found.end(),
              [&](const ArchivedDump& a, const ArchivedDump& b) { return key(a) > key(b); });
    return found;
}

std::vector<ArchivedDump> listArchiveCounted(const fs::path& folder, std::size_t limit,
                                             const Clock& clock) {
    std::vector<ArchivedDump> dumps = listArchive(folder);
    if (dumps.size() > limit)
        dumps.resize(limit);
    for (ArchivedDump& dump : dumps) {
        const auto read = readDumpFile(dump.path, DumpReadRules{DumpFormat::Text, 0, false});
        if (const auto* saved = std::get_if<SavedDump>(&read)) {
            SectionList list;
            analyzeTransferBuffer(saved->bytes, list, clock);
            dump.sections = list.sections.size();
            dump.counted = true;
        }
    }
    return dumps;
}

// The list is newest first, so the first match is the latest. An empty serial matches downloads
// archived without one.
std::optional<ArchivedDump> latestOf(const fs::path& folder, std::string_view serial) {
    const std::string wanted = serialInName(serial);
    for (ArchivedDump& dump : listArchive(folder)) {
        if (dump.serial == wanted)
            return std::move(dump);
    }
    return std::nullopt;
}

std::optional<SectionList> latestWholeDownload(const fs::path& folder, std::string_view serial,
                                               const Clock& clock) {
    const std::string wanted = serialInName(serial);
    for (const ArchivedDump& dump : listArchive(folder)) {
        if (dump.serial != wanted)
            continue;
        const auto read = readDumpFile(dump.path, DumpReadRules{DumpFormat::Text, 0, false});
        const auto* saved = std::get_if<SavedDump>(&read);
        if (!saved || saved->cut)
            continue;
        SectionList list;
        if (!analyzeTransferBuffer(saved->bytes, list, clock) && !list.sections.empty())
            return list;
    }
    return std::nullopt;
}

void makePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    const bool existed = fs::is_directory(folder, ec);
    fs::create_directories(folder, ec);
    if (ec)
        throw FileWriteError(ec.message(), ec);
    const fs::path mark = folder / kPrivateMark;
    if (existed && fs::exists(mark, ec))
        return;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (!ec)
        writeFileReplacing(mark, std::string_view(), FileAccess::OwnerOnly);
}

ArchiveOutcome archiveDownload(const fs::path& folder, std::span<const std::uint8_t> bytes,
                               const LocalDateTime& when, std::string_view serial) {
    makePrivateFolder(folder);
    const std::string text = toDmpText(bytes);
    std::error_code ec;
    for (const ArchivedDump& dump : listArchive(folder)) {
        if (fs::file_size(dump.path, ec) != text.size() || ec)
            continue;
        if (readWhole(dump.path) == text)
            return {dump.path, false};
    }
    const std::string name = archiveFileName(when, serial);
    fs::path path = folder / name;
    const std::string stem = name.substr(0, name.size() - kExtension.size());
    for (int n = 2; fs::exists(path, ec); ++n)
        path = folder / (stem + "-" + std::to_string(n) + std::string(kExtension));
    writeFileReplacing(path, text, FileAccess::OwnerOnly);
    return {path, true};
}

namespace {

// A temporary file of the file writer: ".vexo-" and six letters or digits.
bool isTemporaryName(const std::string& name) {
    return name.size() == 16 && name.starts_with(".vexo-") && name.ends_with(".tmp");
}

LocalDateTime modifiedUtc(const fs::path& path, const LocalDateTime& fallback) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (ec)
        return fallback;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(written)));
    std::tm tm{};
#ifdef _WIN32
    if (gmtime_s(&tm, &seconds) != 0)
        return fallback;
#else
    if (!gmtime_r(&seconds, &tm))
        return fallback;
#endif
    return LocalDateTime::fromComponents(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                         tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

} // namespace

std::vector<RecoveredDownload> recoverArchive(const fs::path& folder, const LocalDateTime& utcNow) {
    std::vector<fs::path> found;
    std::error_code ec;
    // An archive others could read since an earlier version made it is tightened at start.
    if (fs::is_directory(folder, ec)) {
        try {
            makePrivateFolder(folder);
        } catch (const FileWriteError&) {
        }
    }
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = fileNameOf(it->path());
        if (it->is_regular_file(ec) && (isTemporaryName(name) || name.ends_with(kJournalExtension)))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<RecoveredDownload> recovered;
    for (const fs::path& file : found) {
        const bool journal = fileNameOf(file).ends_with(kJournalExtension);
        const auto read = readDumpFile(file, DumpReadRules{DumpFormat::Text, 0, false});
        std::vector<std::uint8_t> bytes;
        if (const auto* saved = std::get_if<SavedDump>(&read))
            bytes = saved->bytes;
        else if (std::get<DumpRefusal>(read).reason != "it is empty")
            continue;
        RecoveredDownload download;
        download.bytes = bytes.size();
        download.fromJournal = journal;
        if (!bytes.empty()) {
            const auto named = journal ? parseStampedName(file, kJournalExtension) : std::nullopt;
            const LocalDateTime when = named ? named->when : modifiedUtc(file, utcNow);
            try {
                download.outcome = archiveDownload(folder, bytes, when, named ? named->serial : "");
            } catch (const FileWriteError&) {
                continue; // kept where it is for another try
            }
        }
        fs::remove(file, ec);
        if (!bytes.empty())
            recovered.push_back(std::move(download));
    }
    return recovered;
}

// Marks stand in the order of current's sections, one for each. With an empty previous every mark
// is true; a section that has gained a shot since then counts as new too.
std::vector<bool> newSince(const SectionList& current, const SectionList& previous) {
    std::vector<bool> marks;
    marks.reserve(current.sections.size());
    for (const Section& section : current.sections)
        marks.push_back(
            std::none_of(previous.sections.begin(), previous.sections.end(),
                         [&](const Section& earlier) { return sameSection(section, earlier); }));
    return marks;
}

} // namespace vexo
