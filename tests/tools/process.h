#pragma once

// Runs a program to completion with its output collected, for tests that treat our tools and
// the survey tools as the processes users run.

#include "testfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace vexo::test {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The stations of dump3d's listing of a .3d file: x (east), y (north), z (up) by station name.
inline std::map<std::string, std::array<double, 3>> dump3dNodes(const std::string& listing) {
    std::map<std::string, std::array<double, 3>> nodes;
    static const std::regex node(R"(^NODE (\S+) (\S+) (\S+) \[([^\]]+)\])");
    for (const auto& line : linesOf(listing)) {
        std::smatch m;
        if (std::regex_search(line, m, node))
            nodes[m[4]] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
    }
    return nodes;
}

// Standard output and error go through files in `workDir`, which is also the working folder.
// Their names are this process's and this call's own: tests running side by side may share a
// folder such as /tmp, and one must not read or remove what another's program wrote.
inline Outcome runProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& workDir) {
    static std::atomic<unsigned> calls{0};
    const std::string stem = ".process-" + std::to_string(getpid()) + "-" + std::to_string(calls++);
    const auto out = workDir / (stem + ".stdout.txt"), err = workDir / (stem + ".stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome r;
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = readText(out);
    r.err = readText(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

// A test in a fresh folder of its own, which is also the working folder of what it runs.
// The folder of a failed test is kept for a look at what the tools were given.
class ProcessTest : public FolderTest {
protected:
    void SetUp() override {
        static int counter = 0;
        makeFolder("vexo-tools-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    }

    Outcome run(const std::string& program, const std::vector<std::string>& args) {
        return runProcess(program, args, m_dir);
    }
};

} // namespace vexo::test
