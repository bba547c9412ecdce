#pragma once

// Running a program as a whole process for a benchmark, beside the reference it is compared with.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace vexo::bench {

// Runs the program with its output thrown away; nothing when it did not exit with 0,
// otherwise its resource use. A forked child rather than a spawned one: a child that shares
// the parent's memory until exec inherits the parent's peak as its own. `workDir` ("" for this
// one) is the child's working folder.
inline std::optional<rusage> runChild(const std::vector<std::string>& args,
                                      const std::string& workDir = {}) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!workDir.empty() && chdir(workDir.c_str()) != 0)
            _exit(127);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = -1;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return usage;
}

} // namespace vexo::bench
