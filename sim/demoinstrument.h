#pragma once

#include "siminstrument.h"

#include <memory>

namespace vexo {

// The simulated Vexo of vexo-link-demo: a dozen sections, a log file to fetch, and a port
// name of its own, so that its port lock never keeps a real instrument's window off the port.
SimInstrument::Options demoInstrumentOptions();
std::unique_ptr<SimInstrument> makeDemoInstrument();

} // namespace vexo
