/*
 * Finds the demo server's accepted connections by walking /proc/self/fd and comparing each
 * descriptor's local and peer ports. One connection can then be reset, or all those of a port shut
 * down. The port helpers answer -1 for anything but an IPv4 socket, so files and pipes met on the
 * walk match no port.
 */
#include "demo/demo_sockets.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

namespace tarvik {
namespace {

int LocalPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      address.sin_family != AF_INET) {
    return -1;
  }
  return ntohs(address.sin_port);
}

int PeerPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      address.sin_family != AF_INET) {
    return -1;
  }
  return ntohs(address.sin_port);
}

// Calls |visit| with every open descriptor number of the process.
void ForEachDescriptor(const std::function<void(int)>& visit) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return;
  int own = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    int fd = std::atoi(entry->d_name);
    // The walk's own directory descriptor is skipped, since closedir still needs it.
    if (fd != own) visit(fd);
  }
  closedir(dir);
}

}  // namespace

void KeepRunningWhenClientsHangUp() { std::signal(SIGPIPE, SIG_IGN); }

void PrepareListeningSocket(intptr_t socket) {
  int on = 1;
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
}

long IdleConnectionSeconds() { return 5; }

const bool kCanResetConnections = true;

bool ResetServerConnection(int serverPort, int clientPort) {
  int found = -1;
  ForEachDescriptor([&](int fd) {
    // Both ports must match in this direction: a client end living in the same process has them
    // swapped and is passed over.
    if (found < 0 && LocalPort(fd) == serverPort && PeerPort(fd) == clientPort) found = fd;
  });
  if (found < 0) return false;
  linger abort{1, 0};  // closing now sends RST and drops unsent data
  setsockopt(found, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return false;
  // dup2 replaces the descriptor in one step, so the number is never free for another thread's
  // open to take.
  dup2(null, found);  // drops the last reference to the socket: the reset goes out here
  close(null);
  return true;
}

int ShutdownServerConnections(int serverPort) {
  int count = 0;
  ForEachDescriptor([&](int fd) {
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return;
    // The listening socket has no peer, so it is left alone.
    if (LocalPort(copy) == serverPort && PeerPort(copy) > 0) {
      // shutdown acts on the connection itself, not on the descriptor, so the worker's own
      // descriptor sees it although only the copy is closed.
      shutdown(copy, SHUT_RDWR);
      ++count;
    }
    close(copy);
  });
  return count;
}

}  // namespace tarvik
