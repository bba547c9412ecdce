// The helper that runs the tools: programs run side by side in one folder (tests of separate
// processes share /tmp) each get their own output back.

#include "process.h"

#include <future>

using namespace vexo::test;

TEST(RunProcess, ProgramsSideBySideInOneFolderKeepTheirOwnOutput) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    std::vector<std::future<Outcome>> running;
    for (int i = 0; i < 4; ++i)
        running.push_back(std::async(std::launch::async, [i, &dir] {
            return runProcess("sh",
                              {"-c", "echo out" + std::to_string(i) + "; sleep 0.3; echo err" +
                                         std::to_string(i) + " >&2"},
                              dir);
        }));
    for (int i = 0; i < 4; ++i) {
        const Outcome r = running[static_cast<std::size_t>(i)].get();
        EXPECT_EQ(r.exitCode, 0) << i;
        EXPECT_EQ(r.out, "out" + std::to_string(i) + "\n") << i;
        EXPECT_EQ(r.err, "err" + std::to_string(i) + "\n") << i;
    }
}
