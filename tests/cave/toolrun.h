#pragma once

#include <cstdio>
#include <string>

namespace vexo::cave::test {

struct ToolRun {
    int status = -1;
    std::string output; // standard output and standard error together
};

// Runs a shell command line made only of the test's own paths and numbers.
inline ToolRun runTool(const std::string& command) {
    ToolRun run;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    run.status = pclose(pipe);
    return run;
}

} // namespace vexo::cave::test
