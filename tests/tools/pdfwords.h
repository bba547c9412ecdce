#pragma once

// The words poppler's pdftotext -bbox reads from a PDF, with their boxes, for tests that look at
// where texts stand on a page.

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace vexo::test {

// A word poppler read from a page, its box in points.
struct Word {
    int page;
    double xMin, yMin, xMax, yMax;
    std::string text;
};

inline std::vector<Word> words(const std::string& bboxHtml) {
    std::vector<Word> out;
    int page = 0;
    const std::regex item("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                          "yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(bboxHtml.begin(), bboxHtml.end(), item);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m.str(0) == "<page ") {
            ++page;
            continue;
        }
        out.push_back(
            {page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return out;
}

// The pairs of words of one page whose boxes overlap by more than a hair of the font's own
// spacing: at most `most` of them.
inline std::vector<std::pair<Word, Word>> overlappingWords(const std::vector<Word>& all,
                                                           std::size_t most = 6) {
    std::vector<std::pair<Word, Word>> pairs;
    const double slack = 0.3;
    for (std::size_t i = 0; i < all.size() && pairs.size() < most; ++i)
        for (std::size_t j = i + 1; j < all.size() && pairs.size() < most; ++j) {
            const Word& a = all[i];
            const Word& b = all[j];
            if (a.page == b.page && a.xMin < b.xMax - slack && b.xMin < a.xMax - slack &&
                a.yMin < b.yMax - slack && b.yMin < a.yMax - slack)
                pairs.emplace_back(a, b);
        }
    return pairs;
}

} // namespace vexo::test
