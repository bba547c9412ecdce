#include "demoinstrument.h"

#include <string_view>

namespace vexo {

SimInstrument::Options demoInstrumentOptions() {
    SimInstrument::Options options;
    // No serial port is ever called this, so the lock taken for it is the demo's alone.
    options.portName = "vexo-simulated";
    options.timing = SimTiming::usb();
    options.memory.sections = 12;
    options.memory.maxShots = 120;
    options.otherPorts = {{"/dev/ttyS0", std::nullopt, std::nullopt}};
    return options;
}

std::unique_ptr<SimInstrument> makeDemoInstrument() {
    auto instrument = std::make_unique<SimInstrument>(demoInstrumentOptions());
    // Something for "readfile log.txt" to fetch.
    constexpr std::string_view log = "boot ok\r\ncompass calibrated\r\nsurvey 12 sections\r\n";
    instrument->addFile("log.txt", {log.begin(), log.end()});
    return instrument;
}

} // namespace vexo
