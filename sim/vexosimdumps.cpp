// vexo-sim-dumps: writes COUNT dumps of the simulated instrument's survey memory into DIR
// (sim-001.raw, ...: the dump's bytes), each from its own seed, every other one with stray
// bytes between sections: a corpus on which two builds of vexo-convert can be compared.
#include "surveymemory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "usage: vexo-sim-dumps DIR COUNT\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const int count = std::atoi(argv[2]);
    for (int i = 1; i <= count; ++i) {
        vexo::SurveyMemoryOptions options;
        options.seed = static_cast<unsigned>(i);
        options.sections = 1 + i % 9;
        // A fixed date keeps the corpus the same from run to run.
        options.now = vexo::LocalDateTime::fromComponents(2025, 6, 1, 12, 0, 0);
        const auto dump = vexo::encodeDump(vexo::generateSurveyMemory(options), i % 2 == 0);
        char name[32];
        std::snprintf(name, sizeof name, "sim-%03d.raw", i);
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(dump.data()),
                   static_cast<std::streamsize>(dump.size()));
    }
    return 0;
}
