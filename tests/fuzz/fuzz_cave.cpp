// A cave file of arbitrary bytes (a damaged or hostile one: the seeds are real cave files, so
// that most inputs are SQLite databases with a byte or a row changed): it is refused with a
// CaveError or a DatabaseError, or it opens and everything the tools do with a cave runs on it.

#include "adjustment.h"
#include "caveexport.h"
#include "cavefile.h"
#include "cavenetwork.h"
#include "layout.h"
#include "loopquality.h"
#include "loops.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace vexo::cave;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("fuzz-cave-" + std::to_string(getpid()) + ".vxcave");
    std::filesystem::remove(file.string() + "-journal");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        CaveFile cave = CaveFile::open(file);
        const CaveContents contents = cave.contents();
        const Network network = buildNetwork(contents);
        layOut(network);
        assessLoops(network, independentLoops(network), contents.errors);
        adjust(network, contents.errors);
        if (!contents.surveys.empty()) {
            caveToJson(contents);
            for (const CaveFormat f :
                 {CaveFormat::Survex, CaveFormat::Therion, CaveFormat::Compass, CaveFormat::Csv})
                caveFiles(f, "out.svx", contents, "fuzz");
            cave.tie(contents.surveys.front().name + ".0", contents.surveys.back().name + ".end");
        }
        cave.undo();
        cave.redo();
    } catch (const CaveError&) {
    } catch (const DatabaseError&) {
    }
    return 0;
}
