#include "filewriter.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo {
namespace {

namespace fs = std::filesystem;
using testing::modeOf;
using testing::readAll;
using testing::writeRaw;

// A fresh folder per test; every test ends by checking that only the expected names are in it,
// so a temporary file left behind on any path shows up.
struct FileWriterTest : ::testing::Test {
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vexo-fw-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            found.insert(entry.path().filename().string());
        return found;
    }
    fs::path dir;
};

TEST_F(FileWriterTest, ReplacesTheContentAndLeavesNothingElse) {
    const fs::path target = dir / "survey.dmp";
    writeRaw(target, "old content that is longer than the new one");
    writeFileReplacing(target, std::string_view("1;2;"));
    EXPECT_EQ(readAll(target), "1;2;");
    writeFileReplacing(dir / "sub" / "new.dmp", std::string_view(""));
    EXPECT_EQ(readAll(dir / "sub" / "new.dmp"), "");
    EXPECT_EQ(names(), (std::set<std::string>{"survey.dmp", "sub"}));
}

TEST_F(FileWriterTest, LongNamesDoNotOverflowTheNameLimit) {
    // 250 characters: a temporary name built by appending to it would pass the 255 limit.
    const fs::path target = dir / (std::string(246, 'n') + ".dmp");
    writeFileReplacing(target, std::string_view("5;"));
    EXPECT_EQ(readAll(target), "5;");
    EXPECT_EQ(names().size(), 1u);
}

TEST_F(FileWriterTest, SymbolicLinksAreWrittenThrough) {
    fs::create_directory(dir / "real");
    writeRaw(dir / "real" / "data.dmp", "old");
    const struct {
        const char* link;
        fs::path target; // as stored in the link
    } cases[] = {
        {"relative.dmp", fs::path("real") / "data.dmp"},
        {"absolute.dmp", dir / "real" / "data.dmp"},
        {"chained.dmp", "relative.dmp"},
    };
    for (const auto& c : cases) {
        fs::create_symlink(c.target, dir / c.link);
        const std::string content = std::string("via ") + c.link;
        writeFileReplacing(dir / c.link, content);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / c.link))) << c.link;
        EXPECT_EQ(readAll(dir / "real" / "data.dmp"), content) << c.link;
    }
    // A link to a file not yet there creates that file.
    fs::create_symlink("later.dmp", dir / "dangling.dmp");
    writeFileReplacing(dir / "dangling.dmp", std::string_view("7;"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dangling.dmp")));
    EXPECT_EQ(readAll(dir / "later.dmp"), "7;");
    EXPECT_EQ(names(), (std::set<std::string>{"real", "relative.dmp", "absolute.dmp", "chained.dmp",
                                              "dangling.dmp", "later.dmp"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), {}), 1);
}

TEST_F(FileWriterTest, ReplacedFileKeepsItsPermissionBits) {
    for (const unsigned mode : {0600u, 0640u, 0755u, 0620u}) {
        const fs::path target = dir / "kept.dmp";
        writeRaw(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        writeFileReplacing(target, std::string_view("new"));
        EXPECT_EQ(modeOf(target), mode) << std::oct << mode;
        EXPECT_EQ(readAll(target), "new");
    }
    EXPECT_EQ(names(), std::set<std::string>{"kept.dmp"});
}

TEST_F(FileWriterTest, RefusalsKeepTheOldFileAndLeaveNoTemporary) {
    const fs::path readOnly = dir / "readonly.dmp";
    writeRaw(readOnly, "precious");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    fs::create_directory(dir / "folder.dmp");
    writeRaw(dir / "blocker", "a file where a folder should be");
    const struct {
        fs::path target;
        const char* reason;
    } cases[] = {
        {readOnly, "the file is read-only"},
        {dir / "folder.dmp", "a folder of that name is in the way"},
        {dir / "blocker" / "x.dmp", nullptr}, // the OS says why
    };
    for (const auto& c : cases) {
        try {
            writeFileReplacing(c.target, std::string_view("new"));
            ADD_FAILURE() << c.target << " was written";
        } catch (const FileWriteError& e) {
            EXPECT_STREQ(e.what(), c.reason ? c.reason : std::strerror(ENOTDIR));
        }
    }
    EXPECT_EQ(readAll(readOnly), "precious");
    EXPECT_EQ(modeOf(readOnly), 0444u);
    EXPECT_EQ(names(), (std::set<std::string>{"readonly.dmp", "folder.dmp", "blocker"}));
}

TEST_F(FileWriterTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const fs::path target = dir / "big.dmp";
    writeRaw(target, "old");
    // A file size limit makes the write itself fail part-way (EFBIG), as a full disk would.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string large(100000, '7');
    EXPECT_THROW(writeFileReplacing(target, large), FileWriteError);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(names(), std::set<std::string>{"big.dmp"});
}

// A file shared with others keeps its owner and group when it is replaced, as far as the user
// may set them: all of it for root, who can test it here.
TEST_F(FileWriterTest, ReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file another owner";
    const fs::path target = dir / "shared.dmp";
    writeRaw(target, "old");
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    writeFileReplacing(target, std::string_view("new"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(readAll(target), "new");
}

// Makes `folder` take no new entries: its write permission off, or for root, who ignores that,
// the immutable attribute. False when neither holds on this file system.
bool lockFolder(const fs::path& folder, bool locked) {
    if (::geteuid() != 0)
        return ::chmod(folder.c_str(), locked ? 0555 : 0755) == 0;
    const std::string command =
        std::string("chattr ") + (locked ? "+i '" : "-i '") + folder.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// A folder that takes no new file, say one shared read-only with a writable file in it: the file
// is written where it stands, and only a file that is not there yet is refused.
TEST_F(FileWriterTest, AFolderWithoutRoomForATemporaryIsWrittenInPlace) {
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    writeRaw(shared / "cave.dmp", "old content, longer than the new");
    ASSERT_EQ(::chmod((shared / "cave.dmp").c_str(), 0640), 0);
    if (!lockFolder(shared, true))
        GTEST_SKIP() << "cannot lock a folder here";
    std::string failure;
    try {
        writeFileReplacing(shared / "cave.dmp", std::string_view("1;2;"));
    } catch (const FileWriteError& e) {
        failure = e.what();
    }
    EXPECT_THROW(writeFileReplacing(shared / "new.dmp", std::string_view("1;")), FileWriteError);
    lockFolder(shared, false);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(readAll(shared / "cave.dmp"), "1;2;");
    EXPECT_EQ(modeOf(shared / "cave.dmp"), 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), {}), 1);
}

// A tiny file system of its own, so that a full disk and a table of files without a free entry
// are real, not simulated. Mounting needs root; elsewhere the tests that use it are skipped.
struct SmallFileSystem {
    SmallFileSystem(const fs::path& at, const std::string& options)
        : path(at) {
        fs::create_directory(path);
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted)
            ::umount(path.c_str());
    }
    fs::path path;
    bool mounted = false;
};

// The file to be replaced fills most of a small disk; then no temporary file fits beside it,
// either for want of a free entry or of room. Writing in place would empty the old survey and
// then fail part-way: it must stay byte for byte, and the message must say why.
TEST_F(FileWriterTest, AFullDiskKeepsTheOldFileByteForByte) {
    const std::string old(12000, '5');
    const std::string larger(100000, '7');
    const struct {
        const char* what;
        const char* options;
        std::string reason;
    } cases[] = {
        {"no free entry", "size=16k,nr_inodes=2", std::strerror(ENOSPC)},
        {"no room", "size=16k,nr_inodes=16", std::strerror(ENOSPC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SmallFileSystem disk(dir / "disk", c.options);
        if (!disk.mounted)
            GTEST_SKIP() << "cannot mount a small file system here";
        const fs::path target = disk.path / "cave.dmp";
        writeRaw(target, old);
        ASSERT_EQ(readAll(target), old);
        std::string failure;
        try {
            writeFileReplacing(target, larger);
        } catch (const FileWriteError& e) {
            failure = e.what();
        }
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        EXPECT_NE(failure.find("the old file is unchanged"), std::string::npos) << failure;
        EXPECT_EQ(readAll(target), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(disk.path), {}), 1);
    }
}

// A file in a folder everyone may write, owned by someone else and not writable by us: its mode
// has write bits (the owner's), but we may not write it, so it is not replaced by a file of ours.
TEST_F(FileWriterTest, AFileThisUserMayNotWriteIsNotTakenOver) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const fs::path theirs = dir / "theirs.dmp";
    writeRaw(theirs, "their survey");
    ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
    constexpr uid_t nobody = 65534;
    ASSERT_EQ(::seteuid(nobody), 0);
    std::string failure;
    try {
        writeFileReplacing(theirs, std::string_view("mine"));
    } catch (const FileWriteError& e) {
        failure = e.what();
    }
    ASSERT_EQ(::seteuid(0), 0);
    EXPECT_EQ(failure, "you may not write this file");
    EXPECT_EQ(readAll(theirs), "their survey");
    struct stat st {};
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(names(), std::set<std::string>{"theirs.dmp"});
}

} // namespace
} // namespace vexo
