// The Debian package as users install it, judged by Debian's own tools (lintian,
// desktop-file-validate, appstreamcli), with its contents at their standard places, its
// binaries running from where dpkg puts them, and its maintainer scripts harmless without udev.

#include "process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using vexo::test::linesOf;
using vexo::test::Outcome;
using vexo::test::readText;
namespace fs = std::filesystem;

namespace {

// The sizes the icon theme looks in, besides the scalable icon.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// The package of this version; one of another version may be left from an earlier build.
fs::path builtPackage() {
    // The closing underscore ends the version, so a build of 1.2 does not pick up
    // vexo-link_1.20_amd64.deb.
    const std::string prefix = std::string("vexo-link_") + VEXO_VERSION + "_";
    std::vector<fs::path> debs;
    for (const auto& entry : fs::directory_iterator(VEXO_DEB_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".deb"))
            debs.push_back(entry.path());
    }
    // None and several both give an empty path: with two candidates there is no telling which one
    // the tests should judge. SetUp turns the empty path into a failure.
    return debs.size() == 1 ? debs.front() : fs::path();
}

// Each test gets the package unpacked into its own folder: files under root/, control files
// under control/.
class DebPackageTest : public vexo::test::ProcessTest {
protected:
    // A failed ASSERT here makes GoogleTest skip the test's body, so the tests can take m_deb and
    // both unpacked trees for granted.
    void SetUp() override {
        ProcessTest::SetUp();
        m_deb = builtPackage();
        ASSERT_FALSE(m_deb.empty()) << "no single .deb of this version in " << VEXO_DEB_DIR;
        // -x unpacks the installed files and -e the control files. Neither installs anything, so
        // no root rights are needed and no maintainer script runs.
        ASSERT_EQ(run("dpkg-deb", {"-x", m_deb.string(), root().string()}).exitCode, 0);
        ASSERT_EQ(run("dpkg-deb", {"-e", m_deb.string(), path("control").string()}).exitCode, 0);
    }

    fs::path root() const { return path("root"); }

    // Given one field name, dpkg-deb -f prints only its value and a newline, hence the "\n" in the
    // callers' comparisons. The status is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    std::string field(const std::string& name) {
        const Outcome r = run("dpkg-deb", {"-f", m_deb.string(), name});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    fs::path m_deb;
};

TEST_F(DebPackageTest, LintianFindsNoErrorOrWarning) {
    // Without --no-tag-display-limit a tag that occurs often would be cut short in the output.
    // --info adds explanations, which the pattern below passes over.
    const Outcome r = run("lintian", {"--no-tag-display-limit", "--info", m_deb.string()});
    std::cout << "lintian says:\n" << r.out << r.err;
    // Status 0 and 1 both count as a finished run; the verdict comes from the lines themselves.
    // Any other status ends the test with what lintian wrote on standard error.
    ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err;
    // Only lines that begin with "E: " or "W: " count, so lintian's notes and lesser remarks are
    // printed but fail nothing.
    static const std::regex complaint(R"(^[EW]: )");
    for (const std::string& line : linesOf(r.out))
        EXPECT_FALSE(std::regex_search(line, complaint)) << line;
}

TEST_F(DebPackageTest, DesktopEntriesAreValidAndLaunchTheirBinaries) {
    struct Entry {
        const char* file;
        const char* exec;
    };
    for (const Entry& e : {Entry{"vexo-link.desktop", "vexo-link %f"},
                           Entry{"vexo-link-demo.desktop", "vexo-link-demo"}}) {
        SCOPED_TRACE(e.file);
        const fs::path entry = root() / "usr/share/applications" / e.file;
        const Outcome r = run("desktop-file-validate", {entry.string()});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out + r.err, "") << "desktop-file-validate has remarks";
        const std::string text = readText(entry);
        EXPECT_NE(text.find(std::string("\nExec=") + e.exec + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nIcon=vexo-link\n"), std::string::npos) << text;
    }
    const std::string main = readText(root() / "usr/share/applications/vexo-link.desktop");
    EXPECT_NE(main.find("\nMimeType=application/x-vexo-dump;application/x-vexo-cave;\n"),
              std::string::npos);
}

TEST_F(DebPackageTest, AppStreamMetadataIsValidForThisRelease) {
    const fs::path metainfo = root() / "usr/share/metainfo/example.vexo.VexoLink.metainfo.xml";
    const Outcome r = run("appstreamcli", {"validate", "--no-net", metainfo.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string text = readText(metainfo);
    EXPECT_NE(text.find(std::string("<release version=\"") + VEXO_VERSION + "\""),
              std::string::npos);
    for (const char* binary : {"vexo-link", "vexo-link-demo", "vexo-convert", "vexo-cave"}) {
        EXPECT_NE(text.find(std::string("<binary>") + binary + "</binary>"), std::string::npos)
            << binary;
        EXPECT_TRUE(fs::exists(root() / "usr/bin" / binary)) << binary;
    }
}

TEST_F(DebPackageTest, DesktopKnowsASavedDumpByItsFileType) {
    // Other programs claim *.dmp as well (packet captures); the desktop must still hand a saved
    // dump to Vexo Link.
    const fs::path share = root() / "usr/share";
    // The desktop reads the compiled database, not the XML under mime/packages, so the package's
    // type has no effect until this has run on the unpacked tree.
    ASSERT_EQ(run("update-mime-database", {(share / "mime").string()}).exitCode, 0);
    // The system's own types stay in the search path, so their claims on *.dmp compete with the
    // package's as they would on a user's machine.
    const std::string dirs = share.string() + ":/usr/share";
    // XDG_DATA_HOME points into the test's folder, so file types registered in the account running
    // the test cannot change the answer.
    const Outcome r =
        run("env", {"XDG_DATA_DIRS=" + dirs, "XDG_DATA_HOME=" + path("home").string(), "gio",
                    "info", "--attributes=standard::content-type", VEXO_SAMPLE_DUMP});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("standard::content-type: application/x-vexo-dump\n"), std::string::npos)
        << r.out;
}

TEST_F(DebPackageTest, DesktopKnowsACaveFileByItsFileType) {
    // A cave file is an SQLite database: the desktop must hand it to Vexo Link all the same.
    const fs::path share = root() / "usr/share";
    ASSERT_EQ(run("update-mime-database", {(share / "mime").string()}).exitCode, 0);
    const fs::path cave = path("sump.vxcave");
    std::ofstream(cave, std::ios::binary)
        << std::string("SQLite format 3\0", 16) << std::string(84, '\0');
    const std::string dirs = share.string() + ":/usr/share";
    const Outcome r =
        run("env", {"XDG_DATA_DIRS=" + dirs, "XDG_DATA_HOME=" + path("home").string(), "gio",
                    "info", "--attributes=standard::content-type", cave.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("standard::content-type: application/x-vexo-cave\n"), std::string::npos)
        << r.out;
}

TEST_F(DebPackageTest, ContentsAreAtTheirStandardPaths) {
    const Outcome listing = run("dpkg-deb", {"-c", m_deb.string()});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    // path -> permissions as dpkg-deb -c shows them
    std::map<std::string, std::string> listed;
    for (const std::string& line : linesOf(listing.out)) {
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, file;
        fields >> mode >> owner >> size >> date >> time >> file;
        EXPECT_EQ(owner, "root/root") << line;
        listed[file] = mode;
    }
    const std::string executable = "-rwxr-xr-x", data = "-rw-r--r--";
    std::vector<std::pair<std::string, std::string>> expected = {
        {"./usr/bin/vexo-link", executable},
        {"./usr/bin/vexo-link-demo", executable},
        {"./usr/bin/vexo-convert", executable},
        {"./usr/bin/vexo-cave", executable},
        {"./usr/share/applications/vexo-link.desktop", data},
        {"./usr/share/applications/vexo-link-demo.desktop", data},
        {"./usr/share/icons/hicolor/scalable/apps/vexo-link.svg", data},
        {"./usr/share/metainfo/example.vexo.VexoLink.metainfo.xml", data},
        {"./usr/share/mime/packages/vexo-link.xml", data},
        {"./usr/lib/udev/rules.d/70-vexo-link.rules", data},
        {"./usr/share/man/man1/vexo-link.1.gz", data},
        {"./usr/share/man/man1/vexo-link-demo.1.gz", data},
        {"./usr/share/man/man1/vexo-convert.1.gz", data},
        {"./usr/share/man/man1/vexo-cave.1.gz", data},
        {"./usr/share/doc/vexo-link/copyright", data},
        {"./usr/share/doc/vexo-link/changelog.gz", data},
    };
    for (const int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        expected.push_back({"./usr/share/icons/hicolor/" + folder + "/apps/vexo-link.png", data});
    }
    for (const auto& [file, mode] : expected) {
        const auto it = listed.find(file);
        ASSERT_NE(it, listed.end()) << file << " is not in the package";
        EXPECT_EQ(it->second, mode) << file;
    }
}

TEST_F(DebPackageTest, IconsAreRenderedAtTheirSizes) {
    for (const int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::string png =
            readText(root() / "usr/share/icons/hicolor" / folder / "apps/vexo-link.png");
        // Height occupies bytes 20 to 23, so 24 bytes are the least that word() can read without
        // running past the end.
        ASSERT_GE(png.size(), 24u) << folder;
        // The PNG signature starts with a byte that is not text; the three letters follow it.
        ASSERT_EQ(png.substr(1, 3), "PNG") << folder;
        // IHDR: width and height, big-endian, at bytes 16 and 20.
        const auto word = [&png](std::size_t at) {
            // The casts matter where char is signed: a byte of 0x80 or more would otherwise turn
            // negative and spoil the sum. A width of 512 is stored as 00 00 02 00, and 2 << 8
            // gives 512 again.
            return (static_cast<unsigned char>(png[at]) << 24) |
                   (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) |
                   static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(word(16), size) << folder;
        EXPECT_EQ(word(20), size) << folder;
    }
}

TEST_F(DebPackageTest, ControlFieldsDescribeThePackage) {
    EXPECT_EQ(field("Package"), "vexo-link\n");
    EXPECT_EQ(field("Version"), std::string(VEXO_VERSION) + "\n");
    EXPECT_EQ(field("Maintainer"),
              "Vexo Link maintainers <maintainers@users.noreply.c-seed-c3a2876a.example>\n");
    EXPECT_EQ(field("Section"), "science\n");
    const auto description = linesOf(field("Description"));
    ASSERT_GE(description.size(), 3u);
    EXPECT_EQ(description[1].front(), ' ');
    // Worked out by dpkg-shlibdeps from what the binaries link, with the minimum versions the
    // libraries declare (libserialport declares none). Qt SVG is not needed: our own code draws
    // the thumbnails and writes the plan SVGs.
    const std::string depends = field("Depends");
    for (const char* library :
         {"libc6 (>= ", "libqt6widgets6 (>= ", "libqt6gui6 (>= ", "libzip4 (>= ", "libserialport0"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    EXPECT_EQ(depends.find("libqt6svg"), std::string::npos) << depends;
}

TEST_F(DebPackageTest, InstalledBinariesRunAndConvertAsTheBuildDoes) {
    for (const char* binary : {"vexo-link", "vexo-link-demo", "vexo-convert", "vexo-cave"}) {
        const Outcome r = run((root() / "usr/bin" / binary).string(), {"--version"});
        EXPECT_EQ(r.exitCode, 0) << binary << ": " << r.err;
        EXPECT_EQ(r.out, std::string(binary) + " (Vexo Link) " + VEXO_VERSION + "\n");
    }
    const std::string installed = (root() / "usr/bin/vexo-convert").string();
    const std::vector<std::vector<std::string>> conversions = {
        {VEXO_SAMPLE_DUMP}, {"--json", "-", VEXO_SAMPLE_DUMP}, {"--csv", "-", VEXO_SAMPLE_DUMP}};
    for (const auto& args : conversions) {
        SCOPED_TRACE(args.front());
        const Outcome fromPackage = run(installed, args);
        const Outcome fromBuild = run(VEXO_CONVERT, args);
        EXPECT_EQ(fromPackage.exitCode, fromBuild.exitCode);
        EXPECT_FALSE(fromPackage.out.empty());
        EXPECT_EQ(fromPackage.out, fromBuild.out);
        EXPECT_EQ(fromPackage.err, fromBuild.err);
    }
}

TEST_F(DebPackageTest, MaintainerScriptsReloadUdevAndNeverFailWithoutIt) {
    // A stand-in udevadm that records its calls and answers with the given status; "absent"
    // leaves it out of PATH altogether.
    const fs::path bin = path("bin");
    fs::create_directories(bin);
    const fs::path calls = path("udevadm-calls.txt");
    struct Case {
        const char* script;
        const char* action;
        const char* udevadm; // "absent", "works", "fails"
        // Whether the script is expected to call udevadm, whatever status that call returns.
        bool reloads;
    };
    // A failing udevadm must still have been called, and the script must still exit with 0. An
    // upgrade's postrm is expected to leave udev alone even though udevadm works.
    const Case cases[] = {
        {"postinst", "configure", "works", true},   {"postinst", "configure", "fails", true},
        {"postinst", "configure", "absent", false}, {"postrm", "remove", "works", true},
        {"postrm", "purge", "fails", true},         {"postrm", "remove", "absent", false},
        {"postrm", "upgrade", "works", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.action + ", udevadm " + c.udevadm);
        // The cases share one folder, so the previous case's udevadm and its record go first.
        // Removing a file that does not exist is no error.
        fs::remove(bin / "udevadm");
        fs::remove(calls);
        if (std::string(c.udevadm) != "absent") {
            // The stream is a temporary that closes at the end of this statement, so the script is
            // complete on disk before it is run. "$*" joins the arguments with spaces, giving one
            // line per call.
            std::ofstream(bin / "udevadm")
                << "#!/bin/sh\necho \"$*\" >> '" << calls.string() << "'\nexit "
                << (std::string(c.udevadm) == "works" ? 0 : 1) << "\n";
            fs::permissions(bin / "udevadm", fs::perms::owner_all);
        }
        // With -i and a PATH of just this folder, the script cannot reach the machine's real
        // udevadm. It also finds no other command by name, so it has to manage with what the shell
        // has built in.
        const Outcome r = run("env", {"-i", "PATH=" + bin.string(), "/bin/sh",
                                      (path("control") / c.script).string(), c.action});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string recorded = readText(calls);
        // The order is part of the check: trigger replays events against the rules udev has
        // loaded, so the reload has to come first. In the cases with no call the record file does
        // not exist, and readText is relied on to give an empty string.
        const std::string reload =
            "control --reload-rules\ntrigger --subsystem-match=tty --action=change\n";
        EXPECT_EQ(recorded, c.reloads ? reload : "");
    }
}

} // namespace
