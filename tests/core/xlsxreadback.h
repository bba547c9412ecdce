#pragma once

// Reads a workbook back with openpyxl (a reader of its own, not ours) through the checker script
// beside the test data, so the tests see sheets, values and types as spreadsheet users do.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace vexo::test {

struct ReadCell {
    char type = 0;     // s text, i integer, f floating point, e error
    std::string value; // text as UTF-8; numbers as Python writes them (shortest round trip)
};

struct ReadSheet {
    std::string name;
    std::map<std::string, ReadCell> cells; // by "A1" reference
};

struct ReadWorkbook {
    bool opened = false;
    std::string error; // what the reader said when it could not open the file
    std::vector<ReadSheet> sheets;

    std::vector<std::string> sheetNames() const {
        std::vector<std::string> names;
        for (const auto& s : sheets)
            names.push_back(s.name);
        return names;
    }
};

inline std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

inline std::string readAllFrom(std::FILE* f) {
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        out.append(buf, n);
    return out;
}

// One run of the reader for all files (starting it is what takes the time).
inline std::vector<ReadWorkbook> readWithOpenpyxl(const std::vector<std::filesystem::path>& files) {
    const auto script = std::filesystem::path(VEXO_TEST_DATA_DIR) / "read_xlsx.py";
    std::string command = std::string(VEXO_PYTHON3) + " '" + script.string() + "'";
    for (const auto& file : files)
        command += " '" + file.string() + "'";
    std::vector<ReadWorkbook> books;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return books;
    const std::string output = readAllFrom(pipe);
    pclose(pipe);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "file") {
            std::string status;
            std::string reason;
            fields >> status >> reason;
            books.push_back({status == "ok", fromHex(reason), {}});
        } else if (kind == "sheet" && !books.empty()) {
            std::string hex;
            fields >> hex;
            books.back().sheets.push_back({fromHex(hex), {}});
        } else if (kind == "cell" && !books.empty() && !books.back().sheets.empty()) {
            std::string ref;
            std::string type;
            std::string value; // absent for the empty text
            fields >> ref >> type >> value;
            const bool hexed = type != "i" && type != "f";
            books.back().sheets.back().cells[ref] = {type[0], hexed ? fromHex(value) : value};
        }
    }
    books.resize(files.size(), ReadWorkbook{false, "no answer from the reader", {}});
    return books;
}

inline ReadWorkbook readWithOpenpyxl(const std::filesystem::path& file) {
    return readWithOpenpyxl(std::vector<std::filesystem::path>{file})[0];
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("vexo-xlsx-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace vexo::test
