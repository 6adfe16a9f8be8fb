// The demo site's socket tricks on Windows, which has no table of a
// process's descriptors to search: a connection cannot be found by its ports
// (trying every handle value took most of a second under Wine), so none is
// reset or shut down. Idle keep-alive connections are kept for a second
// only, which bounds how long a stop waits for them.
#include <winsock2.h>

#include "demo/demo_sockets.h"

namespace tarvik {

void KeepRunningWhenClientsHangUp() {}

long IdleConnectionSeconds() { return 1; }

const bool kCanResetConnections = false;

void PrepareListeningSocket(intptr_t socket) {
  // Windows lets a second socket take over a bound port unless the first
  // claims it exclusively.
  BOOL on = TRUE;
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
             reinterpret_cast<const char*>(&on), sizeof(on));
}

bool ResetServerConnection(int serverPort, int clientPort) {
  static_cast<void>(serverPort);
  static_cast<void>(clientPort);
  return false;
}

int ShutdownServerConnections(int serverPort) {
  static_cast<void>(serverPort);
  return 0;
}

}  // namespace tarvik
