// The executables' command lines follow the GNU conventions: --help and --version answer on
// standard output with status 0, without a display; an unknown option is a usage error on
// standard error with status 2. The manual pages name every option the help names.

#include "process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>

using vexo::test::Outcome;
using vexo::test::readText;

namespace {

struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {
    {"vexo-link", VEXO_LINK},
    {"vexo-link-demo", VEXO_LINK_DEMO},
    {"vexo-convert", VEXO_CONVERT},
    {"vexo-cave", VEXO_CAVE},
};

class CommandLineTest : public vexo::test::ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        // A window executable that opened its window here would fail for want of a display:
        // help and the version must not need one.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
};

TEST_F(CommandLineTest, HelpAndVersionAnswerOnStandardOutputWithoutADisplay) {
    for (const Program& p : kPrograms) {
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(p.name) + " " + option);
            const Outcome help = run(p.path, {option});
            EXPECT_EQ(help.exitCode, 0);
            EXPECT_EQ(help.err, "");
            EXPECT_NE(help.out.find(p.name), std::string::npos) << help.out;
            EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
        }
        SCOPED_TRACE(std::string(p.name) + " --version");
        const Outcome version = run(p.path, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.err, "");
        EXPECT_EQ(version.out, std::string(p.name) + " (Vexo Link) " + VEXO_VERSION + "\n");
    }
}

TEST_F(CommandLineTest, UnknownOptionIsAUsageErrorOnStandardError) {
    // The window executables learn which options Qt takes from Qt itself, so they need a
    // platform here; none of them gets as far as a window.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const Outcome r = run(p.path, {"--no-such-option"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("--no-such-option"), std::string::npos) << r.err;
    }
}

// "\-" in a manual page's source is the hyphen the reader sees.
std::string manualText(const std::string& name) {
    const std::string source = readText(std::string(VEXO_MAN_DIR) + "/" + name + ".1");
    return std::regex_replace(source, std::regex(R"(\\-)"), "-");
}

std::set<std::string> longOptions(const std::string& text) {
    static const std::regex option(R"(--[a-z][a-z-]*)");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

TEST_F(CommandLineTest, ManualPageNamesEveryOptionOfTheHelp) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const std::string page = manualText(p.name);
        ASSERT_FALSE(page.empty());
        const std::set<std::string> documented = longOptions(page);
        const Outcome help = run(p.path, {"--help"});
        ASSERT_EQ(help.exitCode, 0);
        const std::set<std::string> offered = longOptions(help.out);
        ASSERT_FALSE(offered.empty());
        for (const std::string& option : offered)
            EXPECT_TRUE(documented.contains(option)) << option << " is missing from the page";
    }
}

} // namespace
