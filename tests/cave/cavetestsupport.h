#pragma once

// Dumps built from a few legs, and a fresh folder per test, for the cave's tests.

#include "cavefile.h"
#include "dumpbuilder.h"
#ifdef _WIN32
#include "../tools/testfolder.h"
#else
#include "process.h"
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace vexo::cave::test {

// One shot: metres, degrees and gauge depths as the instrument sends them (to the centimetre).
struct TestShot {
    double length;
    double heading;
    double depthIn;
    double depthOut;
};

struct TestSection {
    std::string name; // three characters
    int day;
    std::vector<TestShot> shots; // the closing shot is added
    std::uint8_t direction = 0;
};

inline std::int16_t centi(double v) {
    return static_cast<std::int16_t>(std::lround(v * 100.0));
}

inline std::vector<std::uint8_t> dumpOf(std::initializer_list<TestSection> sections) {
    vexo::testing::DumpBuilder b;
    for (const TestSection& s : sections) {
        b.header(2, 24, 5, static_cast<std::uint8_t>(s.day), 10, 45, s.name, s.direction);
        for (const TestShot& shot : s.shots) {
            const auto heading = static_cast<std::int16_t>(std::lround(shot.heading * 10.0));
            b.record({.kind = 2,
                      .headingIn = heading,
                      .headingOut = heading,
                      .lengthCm = centi(shot.length),
                      .depthInCm = centi(shot.depthIn),
                      .depthOutCm = centi(shot.depthOut)});
        }
        b.eoc();
    }
    return b.data();
}

inline DumpToAdd fromFile(std::vector<std::uint8_t> bytes, std::string name = "test.dmp") {
    return {std::move(bytes), {std::move(name), std::nullopt, ""}};
}

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A test in a fresh folder of its own, kept when the test fails.
#ifdef _WIN32
// The tools' process runner is POSIX; here the folder is named after the test, which ctest runs
// alone in its process.
class CaveTest : public vexo::test::FolderTest {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        makeFolder("vexo-cave-test-" + std::string(test->test_suite_name()) + "-" + test->name());
    }
};
#else
using CaveTest = vexo::test::ProcessTest;
#endif

} // namespace vexo::cave::test
