#include "simulatedrun.h"

#include <atomic>

namespace vexo {
namespace {

std::atomic<bool> simulatedRun{false};

} // namespace

bool isSimulatedRun() {
    return simulatedRun;
}

void setSimulatedRun(bool simulated) {
    simulatedRun = simulated;
}

} // namespace vexo
