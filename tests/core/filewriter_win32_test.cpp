// The writer's Windows branch (CreateFile, FlushFileBuffers, MoveFileEx), run under Wine by the
// Windows build; filewriter_test covers the same behaviour and more with POSIX calls.
#include "filewriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace vexo {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct FileWriterWin32Test : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vexo-fw-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::set<std::string> names(const fs::path& folder) const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::u8string name = entry.path().filename().u8string();
            found.insert(std::string(name.begin(), name.end()));
        }
        return found;
    }
    fs::path dir;
};

// A new file, a file replaced, and one in folders that do not exist yet, named beyond ASCII:
// the content is what was written, and no temporary file stays beside it.
TEST_F(FileWriterWin32Test, WritesAndReplacesLeavingNothingElse) {
    const fs::path target = dir / pathFromUtf8("Höhle 洞.dmp");
    writeFileReplacing(target, std::string_view("1;2;"));
    EXPECT_EQ(readAll(target), "1;2;");
    writeFileReplacing(target, std::string_view("3;"));
    EXPECT_EQ(readAll(target), "3;");
    const fs::path nested = dir / "a" / "b" / "new.dmp";
    writeFileReplacing(nested, std::string_view(""));
    EXPECT_TRUE(fs::exists(nested));
    EXPECT_EQ(fs::file_size(nested), 0u);
    EXPECT_EQ(names(dir).size(), 2u);
    EXPECT_EQ(names(dir / "a" / "b"), std::set<std::string>{"new.dmp"});
}

// Where the file cannot be written (its folder is a file), the writer says so and changes
// nothing.
TEST_F(FileWriterWin32Test, AFailureChangesNothing) {
    std::ofstream(dir / "plain.txt", std::ios::binary) << "keep";
    EXPECT_THROW(writeFileReplacing(dir / "plain.txt" / "x.dmp", std::string_view("1;")),
                 FileWriteError);
    EXPECT_EQ(readAll(dir / "plain.txt"), "keep");
    EXPECT_EQ(names(dir), std::set<std::string>{"plain.txt"});
}

} // namespace
} // namespace vexo
