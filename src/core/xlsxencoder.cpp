#include "xlsxencoder.h"

#include "text.h"
#include "workbook.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace vexo {
namespace {

constexpr std::string_view xmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view mainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view relationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view officeRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";
// Deflate level 6 is zlib's own default: most of the gain of 9 at a fraction of its time.
constexpr zip_uint32_t compressionLevel = 6;
constexpr std::uint32_t noString = std::numeric_limits<std::uint32_t>::max();

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "_x" four hex digits "_" at `i`, which a reader would take for an escaped character.
bool looksLikeEscape(std::string_view s, std::size_t i) {
    // An escape takes seven characters, so i + 6 is the last index looked at. The caller has
    // already matched the underscore at i.
    return i + 6 < s.size() && s[i + 1] == 'x' && isHexDigit(s[i + 2]) && isHexDigit(s[i + 3]) &&
           isHexDigit(s[i + 4]) && isHexDigit(s[i + 5]) && s[i + 6] == '_';
}

// A vertical tab, 0x0B, becomes _x000B_. The four digits carry the low 16 bits of c, enough for
// control characters and for U+FFFE and U+FFFF.
void appendEscape(std::string& out, char32_t c) {
    constexpr char digits[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(c >> shift) & 0xF];
    out += '_';
}

template <typename T> void appendDecimal(std::string& out, T value) {
    // The longest 64-bit integer takes 20 characters, sign included, so to_chars has room enough.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

} // namespace

// Attribute text: markup characters as entities, white space as character references (a parser
// would turn it into spaces), what XML cannot hold as U+FFFD.
void appendXmlAttribute(std::string& out, std::string_view s) {
    // No increment here: nextCodePoint moves i past at least one byte even when it fails, so the
    // loop advances.
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const auto c = nextCodePoint(s, i);
        if (!c || !isXmlChar(*c)) {
            out += replacementCharacter;
            continue;
        }
        switch (*c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out.append(s.substr(start, i - start));
        }
    }
}

namespace {

// Pairs an entry's name in the package with the function that makes its text. The function may run
// again after the text was dropped and has to give the same text, since libzip may already know
// the size.
struct PartBuilder {
    std::string name;
    std::function<void(std::string&)> build;
};

// A zip entry whose XML is made when libzip starts reading it and dropped when it is done, so
// only one part's text is in memory at a time.
class LazyPart {
public:
    // Keeps a pointer, so the builder must stay where it is for as long as libzip can call back.
    explicit LazyPart(const PartBuilder& builder)
        : m_builder(&builder) {
        zip_error_init(&m_error);
    }
    ~LazyPart() { zip_error_fini(&m_error); }
    LazyPart(const LazyPart&) = delete;
    LazyPart& operator=(const LazyPart&) = delete;

    static zip_int64_t callback(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        return static_cast<LazyPart*>(self)->handle(data, len, cmd);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            // Text already built to answer a size query is used here instead of being made twice.
            if (!m_built && !build())
                return -1;
            m_offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Clips the request to what is left; once the text is used up n is 0, which tells
            // libzip that the data has ended.
            const std::size_t n = std::min<std::size_t>(len, m_text.size() - m_offset);
            std::copy_n(m_text.data() + m_offset, n, static_cast<char*>(data));
            m_offset += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            // Moving in an empty string lets go of the buffer, where clear() would keep it. m_size
            // stays, so a later size query needs no rebuild, while a later open makes the text
            // again.
            m_text = std::string();
            m_built = false;
            return 0;
        case ZIP_SOURCE_STAT: {
            // Gives null and records an error when the buffer libzip passes is too small for the
            // struct.
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &m_error);
            // libzip asks just before it reads the part; knowing the size then keeps it from
            // reserving room for 64-bit sizes that some readers do not expect.
            if (!st || (m_size == unknownSize && !build()))
                return -1;
            zip_stat_init(st);
            st->size = m_size;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            // Hands over the stored codes, so a failed build reaches libzip as a memory or an
            // internal error.
            return zip_error_to_data(&m_error, data, len);
        case ZIP_SOURCE_FREE:
            // Nothing to free: encodeXlsx owns the object through lazyParts.
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Seeking is not listed, so libzip reads the part as a stream from front to back. The
            // -1 ends the argument list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Makes the text and records its length. If the builder throws, m_error is set and m_size and
    // m_built keep their former values.
    bool build() {
        try {
            m_text.clear();
            m_builder->build(m_text);
        } catch (const std::bad_alloc&) {
            zip_error_set(&m_error, ZIP_ER_MEMORY, 0);
            return false;
        } catch (...) {
            // Nothing may unwind through libzip's C frames.
            zip_error_set(&m_error, ZIP_ER_INTERNAL, 0);
            return false;
        }
        m_size = m_text.size();
        m_built = true;
        return true;
    }

    // Marks a size not measured yet; 0 would not do, as it is the size of an empty text.
    static constexpr std::size_t unknownSize = std::numeric_limits<std::size_t>::max();
    const PartBuilder* m_builder;
    std::string m_text;
    std::size_t m_offset = 0;
    std::size_t m_size = unknownSize;
    bool m_built = false;
    zip_error_t m_error;
};

// Shared-string numbers in order of first use by the sheets that are left; texts only used by
// replaced cells or deleted sheets are not written.
struct SharedStrings {
    std::vector<std::uint32_t> numberOf; // pool index -> shared-string number or noString
    std::vector<std::uint32_t> order;    // shared-string number -> pool index
    std::size_t references = 0;
};

// Numbers a text when a cell first uses it, going through the sheets in order. Cells with pool
// indices 5, 2, 5 give order {5, 2}, numberOf[5] = 0, numberOf[2] = 1 and references = 3.
SharedStrings collectSharedStrings(const Workbook& workbook) {
    SharedStrings shared;
    shared.numberOf.assign(workbook.strings().size(), noString);
    for (std::size_t s = 0; s < workbook.sheetCount(); ++s) {
        for (const Cell& cell : workbook.sheet(s).cells()) {
            if (cell.type != CellType::Text)
                continue;
            ++shared.references;
            if (shared.numberOf[cell.text] == noString) {
                shared.numberOf[cell.text] = static_cast<std::uint32_t>(shared.order.size());
                shared.order.push_back(cell.text);
            }
        }
    }
    return shared;
}

// Opens and closes row elements as the row number changes, which works because the cells come in
// row-major order; unsorted cells would produce the same row twice. A sheet without cells yields
// an empty sheetData element.
void buildSheet(std::string& out, const Sheet& sheet, const SharedStrings& shared) {
    const auto& cells = sheet.cells();
    // A rough guess of 32 bytes a cell to spare reallocations; longer output still fits, as the
    // string grows.
    out.reserve(200 + cells.size() * 32);
    out += xmlDeclaration;
    out += "<worksheet xmlns=\"";
    out += mainNamespace;
    out += "\"><sheetData>";
    // Stands for no row opened yet. Cell rows stay below 1048576, so none can equal it.
    std::uint32_t row = std::numeric_limits<std::uint32_t>::max();
    for (const Cell& cell : cells) {
        if (cell.row != row) {
            if (row != std::numeric_limits<std::uint32_t>::max())
                out += "</row>";
            row = cell.row;
            out += "<row r=\"";
            appendDecimal(out, row + 1);
            out += "\">";
        }
        out += "<c r=\"";
        appendCellReference(out, cell.position());
        // Each case closes the quote of the r attribute and opens the v element; the line after
        // the switch closes v and the cell.
        switch (cell.type) {
        case CellType::Text:
            out += "\" t=\"s\"><v>";
            // Uses the file's own numbering, not the pool index. collectSharedStrings has visited
            // this cell too, so the entry is not noString.
            appendDecimal(out, shared.numberOf[cell.text]);
            break;
        case CellType::Integer:
            out += "\"><v>";
            appendDecimal(out, cell.integer);
            break;
        case CellType::Double:
            // A number cell cannot hold NaN or an infinity; the error value says so instead.
            if (std::isfinite(cell.number)) {
                out += "\"><v>";
                out += formatNumber(cell.number);
            } else {
                out += "\" t=\"e\"><v>#NUM!";
            }
            break;
        }
        out += "</v></c>";
    }
    if (row != std::numeric_limits<std::uint32_t>::max())
        out += "</row>";
    out += "</sheetData></worksheet>";
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void buildSharedStrings(std::string& out, const StringPool& pool, const SharedStrings& shared) {
    out += xmlDeclaration;
    out += "<sst xmlns=\"";
    out += mainNamespace;
    out += "\" count=\"";
    // count is the number of text cells and uniqueCount the number of distinct texts: 3 and 2 for
    // the texts a, b, a.
    appendDecimal(out, shared.references);
    out += "\" uniqueCount=\"";
    appendDecimal(out, shared.order.size());
    out += "\">";
    // A text's position in this list is the number the sheets refer to, so the order must match
    // numberOf.
    for (const std::uint32_t index : shared.order) {
        const std::string_view text = pool.text(index);
        // Without the attribute a reader may drop white space at the ends of the text.
        const bool keepSpace =
            !text.empty() && (isXmlSpace(text.front()) || isXmlSpace(text.back()));
        out += keepSpace ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        appendXmlStringText(out, text);
        out += "</t></si>";
    }
    out += "</sst>";
}

// Relationship files and plain XML get their type by extension; the workbook, the sheets and the
// shared strings are named one by one. These names must equal the entry names in encodeXlsx, with
// a leading slash added.
std::string contentTypes(std::size_t sheets) {
    std::string out(xmlDeclaration);
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (std::size_t i = 1; i <= sheets; ++i) {
        out += "<Override PartName=\"/xl/worksheets/sheet";
        appendDecimal(out, i);
        out += ".xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    out += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>";
    return out;
}

// A reader starts here: this relationship leads it to the workbook part.
std::string packageRelationships() {
    std::string out(xmlDeclaration);
    out += "<Relationships xmlns=\"";
    out += relationshipsNamespace;
    out += "\"><Relationship Id=\"rId1\" Type=\"";
    out += officeRelationships;
    out += "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    return out;
}

// Lists the sheets in workbook order, which is the order of their tabs. The r:id of a sheet must
// be the id that workbookRelationships gives to its file; both count from 1.
std::string workbookXml(const Workbook& workbook) {
    std::string out(xmlDeclaration);
    out += "<workbook xmlns=\"";
    out += mainNamespace;
    out += "\" xmlns:r=\"";
    out += officeRelationships;
    out += "\"><sheets>";
    for (std::size_t i = 1; i <= workbook.sheetCount(); ++i) {
        out += "<sheet name=\"";
        appendXmlAttribute(out, workbook.sheet(i - 1).name());
        out += "\" sheetId=\"";
        appendDecimal(out, i);
        out += "\" r:id=\"rId";
        appendDecimal(out, i);
        out += "\"/>";
    }
    out += "</sheets></workbook>";
    return out;
}

std::string workbookRelationships(std::size_t sheets) {
    std::string out(xmlDeclaration);
    out += "<Relationships xmlns=\"";
    out += relationshipsNamespace;
    out += "\">";
    // The id after the last sheet goes to the shared strings: with two sheets, rId1 and rId2 are
    // worksheets and rId3 is the string table. Targets are relative to the xl folder.
    for (std::size_t i = 1; i <= sheets + 1; ++i) {
        out += "<Relationship Id=\"rId";
        appendDecimal(out, i);
        out += "\" Type=\"";
        out += officeRelationships;
        if (i <= sheets) {
            out += "/worksheet\" Target=\"worksheets/sheet";
            appendDecimal(out, i);
            out += ".xml\"/>";
        } else {
            out += "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        }
    }
    out += "</Relationships>";
    return out;
}

// Abandons an archive that has not been closed, freeing its sources without writing anything.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
// Gives up one reference; libzip counts them and frees the source with the last one.
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// Reads the whole content of an in-memory zip source.
std::optional<std::vector<std::uint8_t>> readAll(zip_source_t* source) {
    zip_stat_t st;
    if (zip_source_open(source) < 0)
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes;
    // An unknown size or a short read gives nothing rather than partial bytes.
    if (zip_source_stat(source, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        bytes.emplace(st.size);
        if (zip_source_read(source, bytes->data(), st.size) != static_cast<zip_int64_t>(st.size))
            bytes.reset();
    }
    zip_source_close(source);
    return bytes;
}

} // namespace

// Decodes one code point and moves pos past it; pos must be inside s on entry. On malformed input
// pos stops at the first byte that does not fit, but at least one past the start: E2 82 41 fails
// once and leaves pos at 41, so a caller writes one replacement character for the broken part.
std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos++);
    if (lead < 0x80)
        return lead;
    int length;
    char32_t c;
    // Bounds for the second byte. E0 and F0 raise the lower one to exclude overlong forms; ED and
    // F4 reduce the upper one to exclude surrogates and values above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return std::nullopt;
    }
    for (int k = 1; k < length; ++k) {
        if (pos >= s.size() || byte(pos) < low || byte(pos) > high)
            return std::nullopt;
        c = (c << 6) | (byte(pos++) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return c;
}

// Writes element text for the string table. What XML cannot hold is kept as an _xHHHH_ escape,
// whereas appendXmlAttribute replaces it with U+FFFD; malformed bytes become U+FFFD in both.
void appendXmlStringText(std::string& out, std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // Copy runs of characters that need nothing in one go.
        std::size_t run = i;
        while (run < s.size()) {
            const auto b = static_cast<unsigned char>(s[run]);
            // Bytes from 0x80 up end the run so that the sequence they belong to is decoded and
            // checked.
            if (b < 0x20 || b >= 0x80 || b == '&' || b == '<' || b == '>' || b == '_')
                break;
            ++run;
        }
        out.append(s.substr(i, run - i));
        i = run;
        if (i == s.size())
            break;
        const std::size_t start = i;
        const auto c = nextCodePoint(s, i);
        if (!c) {
            out += replacementCharacter;
        } else if (*c == '&') {
            out += "&amp;";
        } else if (*c == '<') {
            out += "&lt;";
        } else if (*c == '>') {
            out += "&gt;";
        } else if (*c == '_') {
            // A literal _x000D_ in the text is written _x005F_x000D_, so a reader restores the
            // same seven characters instead of a carriage return.
            out += looksLikeEscape(s, start) ? "_x005F_" : "_";
        } else if (*c == '\t' || *c == '\n') {
            out += static_cast<char>(*c);
        } else if (!isXmlChar(*c) || *c == '\r') {
            // A parser would turn a raw carriage return into a line feed.
            appendEscape(out, *c);
        } else {
            out.append(s.substr(start, i - start));
        }
    }
}

std::optional<std::vector<std::uint8_t>> encodeXlsx(const Workbook& workbook) {
    const std::size_t sheets = workbook.sheetCount();
    // Computed once before the parts, since the sheets and the string table must use the same
    // numbering.
    const SharedStrings shared = collectSharedStrings(workbook);

    std::vector<PartBuilder> parts;
    const auto fixed = [&](std::string name, std::string text) {
        // The builder keeps its text and copies it out, so it can run again.
        parts.push_back(
            {std::move(name), [text = std::move(text)](std::string& out) { out = text; }});
    };
    fixed("[Content_Types].xml", contentTypes(sheets));
    fixed("_rels/.rels", packageRelationships());
    fixed("xl/workbook.xml", workbookXml(workbook));
    fixed("xl/_rels/workbook.xml.rels", workbookRelationships(sheets));
    for (std::size_t i = 0; i < sheets; ++i) {
        // i is captured by value because the loop changes it before the builder runs; the
        // references stay good until this function returns.
        parts.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                         [&, i](std::string& out) { buildSheet(out, workbook.sheet(i), shared); }});
    }
    parts.push_back({"xl/sharedStrings.xml", [&](std::string& out) {
                         buildSharedStrings(out, workbook.strings(), shared);
                     }});

    // Outlives the archive, whose sources call back into these until it is closed or discarded.
    std::vector<std::unique_ptr<LazyPart>> lazyParts;
    lazyParts.reserve(parts.size());

    zip_error_t error;
    zip_error_init(&error);
    // An empty memory buffer that grows as the archive is written takes the place of a file.
    std::unique_ptr<zip_source_t, SourceFreer> buffer(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!buffer)
        return std::nullopt;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(buffer.get(), ZIP_TRUNCATE, nullptr));
    // After a failed open the source still belongs to buffer, which frees it.
    if (!archive)
        return std::nullopt;
    // The archive releases its source when it is closed; keep it to read the result.
    zip_source_keep(buffer.get());

    // LazyPart points into parts, so nothing may be added to parts from here on.
    for (const PartBuilder& part : parts) {
        lazyParts.push_back(std::make_unique<LazyPart>(part));
        zip_source_t* source =
            zip_source_function(archive.get(), &LazyPart::callback, lazyParts.back().get());
        if (!source)
            return std::nullopt;
        const zip_int64_t index =
            zip_file_add(archive.get(), part.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over the source only when zip_file_add succeeds; after a failure
            // it is still ours to free.
            zip_source_free(source);
            return std::nullopt;
        }
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index),
                                     ZIP_CM_DEFLATE, compressionLevel) < 0)
            return std::nullopt;
    }
    // The builders run in here, as libzip reads, compresses and writes the parts while closing. If
    // that fails the archive stays open and its deleter discards it.
    if (zip_close(archive.get()) < 0)
        return std::nullopt;
    // A successful close has already freed the archive, so the deleter must not touch it again.
    archive.release();
    return readAll(buffer.get());
}

} // namespace vexo
