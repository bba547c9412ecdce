/*
 * Checks that a NameBook hands out names that differ even when case is ignored, adding a counter
 * within the length limit of each call.
 */
#include "namebook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;

TEST(NameBook, NamesDifferIgnoringCaseAndFitTheLimit) {
    // In the first row the third claim skips _2, because a1_2 already blocks A1_2, and the fourth
    // base then needs a counter of its own.
    const struct {
        std::size_t maxLength;
        std::vector<std::string> bases;
        std::vector<std::string> names;
    } cases[] = {
        {std::string::npos, {"A1", "a1", "A1", "A1_2"}, {"A1", "a1_2", "A1_3", "A1_2_2"}},
        // Cut to the limit, and cut further to make room for the counter.
        {5, {"Entrance", "entrance", "ENTR"}, {"Entra", "ent_2", "ENTR"}},
        {3, {"abc", "ABC", "a_2x"}, {"abc", "A_2", "a_3"}},
        {2, {"x", "X", "x"}, {"x", "_2", "_3"}},
    };
    for (const auto& c : cases) {
        NameBook book;
        std::vector<std::string> names;
        for (const std::string& base : c.bases)
            names.push_back(book.claim(base, c.maxLength));
        EXPECT_EQ(names, c.names) << c.bases.front();
    }
}

TEST(NameBook, EachCallMayHaveItsOwnLimit) {
    NameBook book;
    EXPECT_EQ(book.claim("Sump", 12), "Sump");
    // SUMP is taken, so the base shrinks to two characters to fit _2.
    EXPECT_EQ(book.claim("SUMP2025", 4), "SU_2");
    EXPECT_EQ(book.claim("sump", 12), "sump_2");
}

TEST(NameBook, RunningOutOfNamesIsAnError) {
    NameBook book;
    for (int i = 0; i < 8; ++i)
        book.claim("a", 2); // a, _2, ... _8
    // The next counter, _10, needs three characters where two are allowed.
    EXPECT_EQ(book.claim("a", 2), "_9");
    EXPECT_THROW(book.claim("a", 2), std::length_error);
}
