// vexo-convert --raw on a 16 MiB dump, the whole process as a user runs it, side by side with
// md5sum of the same file: reading the file is the floor. Goal: within 3 × md5sum.

#include "benchdump.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::filesystem::path& dumpFile() {
    static const std::filesystem::path path = [] {
        const auto p = std::filesystem::temp_directory_path() /
                       ("vexo-convert-bench-" + std::to_string(getpid()) + ".bin");
        const auto bytes = vexo::bench::makeDump();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

// Runs the program with its output thrown away; false when it did not exit with `expected`.
bool run(const std::vector<std::string>& args, int expected) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == expected;
}

void runProcess(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state)
        if (!run(args, 0))
            state.SkipWithError("the process failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(std::filesystem::file_size(dumpFile())));
}

void BM_Md5sum(benchmark::State& state) {
    runProcess(state, {"md5sum", dumpFile().string()});
}

void BM_ConvertRaw(benchmark::State& state) {
    runProcess(state, {VEXO_CONVERT, "--raw", dumpFile().string()});
}

BENCHMARK(BM_Md5sum)->Name("md5sum")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertRaw)->Name("vexo-convert --raw")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(dumpFile());
}
