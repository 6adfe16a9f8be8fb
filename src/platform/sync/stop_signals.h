// The ways a user or the system asks a headless run to end: Ctrl-C, a
// termination request, a closed terminal, Ctrl-\. Each asks for a clean stop
// (transfers ended, the ledger flushed, no partial file) that the caller
// carries out; a second request ends the process at once. A closed pipe on
// stdout or stderr never ends the process: the write fails instead.
#pragma once

namespace tarvik {

// Installs the handlers; call once, early, on the main thread.
void InstallStopSignals();

// The number of the signal that first asked to stop; 0 while none did. Any
// thread.
int StopSignal();

// The exit status of a run a signal stopped: 128 + its number, as shells
// report it (130 for Ctrl-C).
inline int StopStatus(int signal) { return 128 + signal; }

}  // namespace tarvik
