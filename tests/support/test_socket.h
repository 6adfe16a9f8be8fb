// The few socket calls the tests' raw servers and clients make, the same on
// Linux and Windows: a socket is a TestSocket, closed with CloseSocket,
// waited on with WaitReadable. Windows needs its sockets started once per
// process, which the first TestSocket made does.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstddef>

namespace tarvik::test {

#if defined(_WIN32)
using TestSocket = SOCKET;
inline constexpr TestSocket kNoSocket = INVALID_SOCKET;
inline constexpr int kNoSignal = 0;  // Windows raises nothing on a closed peer
inline void StartSockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  static_cast<void>(started);
}
inline void CloseSocket(TestSocket s) { ::closesocket(s); }
inline bool WaitReadable(TestSocket s, int ms) {
  WSAPOLLFD p{s, POLLRDNORM, 0};
  return ::WSAPoll(&p, 1, ms) > 0;
}
inline bool WaitWritable(TestSocket s, int ms) {
  WSAPOLLFD p{s, POLLWRNORM, 0};
  return ::WSAPoll(&p, 1, ms) > 0;
}
inline constexpr int kConnectionReset = WSAECONNRESET;
inline int LastSocketError() { return WSAGetLastError(); }
inline void SetNonBlocking(TestSocket s) {
  u_long on = 1;
  ::ioctlsocket(s, FIONBIO, &on);
}
inline bool WouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }
inline void SetReceiveTimeout(TestSocket s, int ms) {
  DWORD timeout = static_cast<DWORD>(ms);
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
}
#else
using TestSocket = int;
inline constexpr TestSocket kNoSocket = -1;
inline constexpr int kNoSignal = MSG_NOSIGNAL;  // a closed peer fails the send, no SIGPIPE
inline void StartSockets() {}
inline void CloseSocket(TestSocket s) { ::close(s); }
inline bool WaitReadable(TestSocket s, int ms) {
  pollfd p{s, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}
inline bool WaitWritable(TestSocket s, int ms) {
  pollfd p{s, POLLOUT, 0};
  return ::poll(&p, 1, ms) > 0;
}
inline constexpr int kConnectionReset = ECONNRESET;
inline int LastSocketError() { return errno; }
inline void SetNonBlocking(TestSocket s) { ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK); }
inline bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }
inline void SetReceiveTimeout(TestSocket s, int ms) {
  timeval timeout{ms / 1000, (ms % 1000) * 1000};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}
#endif

inline TestSocket OpenTcpSocket() {
  StartSockets();
  return ::socket(AF_INET, SOCK_STREAM, 0);
}

// Sends |size| bytes from |data|; what send returns.
inline long SendSome(TestSocket s, const char* data, size_t size) {
  return static_cast<long>(::send(s, data, static_cast<int>(size), kNoSignal));
}

inline long ReceiveSome(TestSocket s, char* data, size_t size) {
  return static_cast<long>(::recv(s, data, static_cast<int>(size), 0));
}

}  // namespace tarvik::test
