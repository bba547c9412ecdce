#pragma once

// A test in a fresh folder of its own under the system's temporary folder; the folder of a failed
// test is kept for a look at what it held. Portable: the Windows build's tests use it too.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vexo::test {

class FolderTest : public ::testing::Test {
protected:
    // `name` is the folder's, unique to this test among those that may run at the same time.
    void makeFolder(const std::string& name) {
        m_dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        if (!HasFailure())
            std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path path(const std::string& name) const { return m_dir / name; }

    std::filesystem::path m_dir;
};

} // namespace vexo::test
