#pragma once

namespace vexo {

// Whether this process runs on the simulated instrument (vexo-link-demo): its downloads then go
// to an archive of their own, never among the user's real surveys, and the window says that the
// Vexo it talks to is simulated. Set before the window is made.
bool isSimulatedRun();
void setSimulatedRun(bool simulated);

} // namespace vexo
