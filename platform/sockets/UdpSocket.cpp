/*
 * Wraps one IPv4 datagram socket over POSIX calls, turning failures into ESocketError with
 * strerror's text and errno as a system error code. Every send passes through SendDatagram, where
 * a process-wide function set by SetSendFailure may fail it before sendto runs. SendTo retries
 * interrupted calls and one refusal. Receiving is split: Wait polls a wake handle and the socket,
 * then ReceiveFrom reads one datagram without blocking.
 */
#include "platform/sockets/UdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/base/Exceptions.h"
#include "platform/sockets/HostLookup.h"

namespace {

std::string Reason(int error) { return std::strerror(error); }
std::error_code Code(int error) { return {error, std::system_category()}; }

TSendFailure& SendFailure() {
  // One function-local static shared by every socket in the process; it starts empty, so sends go
  // straight to sendto.
  static TSendFailure failure;
  return failure;
}

// sendto, unless the test seam fails the datagram first.
long SendDatagram(int handle, const void* data, std::size_t length, const sockaddr_in& remote) {
  if (const TSendFailure& failure = SendFailure()) {
    if (const int error = failure(remote.sin_addr.s_addr, ntohs(remote.sin_port)); error != 0) {
      // Setting errno sends a faked failure down the same path in SendTo as a real one.
      errno = error;
      return -1;
    }
  }
  return sendto(handle, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&remote),
                sizeof remote);
}

// Option is SO_RCVBUF or SO_SNDBUF; Forced, when not 0, the option that
// passes over the host's cap, tried first. A queue the host refuses to
// enlarge stays as it was: the socket works, only with less room.
void Enlarge(int handle, int option, int forced, int bytes) {
  int current = 0;
  socklen_t size = sizeof current;
  // A queue already holding at least this many bytes is left alone, so it is never shrunk; a
  // failed getsockopt still falls through to the set.
  if (getsockopt(handle, SOL_SOCKET, option, &current, &size) == 0 && current >= bytes) return;
  // If the forced option is refused, the plain option is tried, which the host caps.
  if (forced != 0 && setsockopt(handle, SOL_SOCKET, forced, &bytes, sizeof bytes) == 0) return;
  setsockopt(handle, SOL_SOCKET, option, &bytes, sizeof bytes);
}

}  // namespace

TUdpSocket::TUdpSocket() {
  // SOCK_CLOEXEC keeps the handle out of programs this process starts.
  FHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (FHandle < 0) {
    const int error = errno;
    throw ESocketError("Cannot create a UDP socket: " + Reason(error), Code(error));
  }
}

TUdpSocket::~TUdpSocket() {
  if (FHandle >= 0) close(FHandle);
}

void TUdpSocket::Bind(int Port) {
  // Port 0 passes and lets the host choose; values outside 0..65535 would wrap in the 16-bit cast
  // below, so they are refused first.
  if (Port < 0 || Port > 65535)
    throw ESocketError("Cannot open UDP port " + std::to_string(Port) + ": no such port");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(static_cast<std::uint16_t>(Port));
  if (bind(FHandle, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    const int error = errno;
    throw ESocketError("Cannot open UDP port " + std::to_string(Port) + ": " + Reason(error),
                       Code(error));
  }
}

int TUdpSocket::LocalPort() const {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  // A failed query also reports 0, the same as an unbound socket.
  if (getsockname(FHandle, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

void TUdpSocket::EnlargeReceiveBuffer(int Bytes) { Enlarge(FHandle, SO_RCVBUF, 0, Bytes); }

void TUdpSocket::ForceReceiveBuffer(int Bytes) { Enlarge(FHandle, SO_RCVBUF, SO_RCVBUFFORCE, Bytes); }

void TUdpSocket::EnlargeSendBuffer(int Bytes) { Enlarge(FHandle, SO_SNDBUF, 0, Bytes); }

void TUdpSocket::SendTo(std::uint32_t Address, int Port, const void* Data, std::size_t Length) {
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_addr.s_addr = Address;
  remote.sin_port = htons(static_cast<std::uint16_t>(Port));
  auto fail = [&](const std::string& why, std::error_code code) {
    throw ESocketError("Cannot send to " + AddressToText(Address) + " port " +
                       std::to_string(Port) + ": " + why, code);
  };
  // Unlike Bind, port 0 is refused here as a destination.
  if (Port <= 0 || Port > 65535) fail("no such port", {});
  // An unconnected socket may still hold the refusal of an earlier datagram
  // to a closed port; it says nothing about this one, so it is sent again.
  bool retried = false;
  for (;;) {
    const long sent = SendDatagram(FHandle, Data, Length, remote);
    if (sent >= 0) {
      // A partial count is a failure with no errno, so its error code is left empty.
      if (std::size_t(sent) != Length) fail("datagram cut short", {});
      return;
    }
    const int error = errno;
    // EINTR retries without limit; ECONNREFUSED gets a single retry.
    if (error == EINTR) continue;
    if (error == ECONNREFUSED && !retried) {
      retried = true;
      continue;
    }
    fail(Reason(error), Code(error));
  }
}

TUdpSocket::TWaitResult TUdpSocket::Wait(int WakeHandle, bool ForDatagram,
                                          int TimeoutMilliseconds) const {
  // poll passes over an entry whose handle is negative.
  pollfd watch[2] = {{WakeHandle, POLLIN, 0}, {ForDatagram ? FHandle : -1, POLLIN, 0}};
  int ready = poll(watch, 2, TimeoutMilliseconds < 0 ? -1 : TimeoutMilliseconds);
  if (ready < 0) return errno == EINTR ? TWaitResult::Timeout : TWaitResult::Failed;
  if (watch[0].revents != 0) return TWaitResult::Wake;
  if (watch[1].revents != 0) return TWaitResult::Datagram;
  return TWaitResult::Timeout;
}

long TUdpSocket::ReceiveFrom(void* Buffer, std::size_t Capacity, std::uint32_t& FromAddress,
                             int& FromPort) {
  sockaddr_in remote{};
  socklen_t size = sizeof remote;
  // MSG_TRUNC: the result is the datagram's real length, so a cut is seen.
  ssize_t length = recvfrom(FHandle, Buffer, Capacity, MSG_DONTWAIT | MSG_TRUNC,
                            reinterpret_cast<sockaddr*>(&remote), &size);
  // On failure FromAddress and FromPort are left untouched.
  if (length < 0) return -1;
  FromAddress = remote.sin_addr.s_addr;
  FromPort = ntohs(remote.sin_port);
  return long(length);
}

void SetSendFailure(TSendFailure Failure) { SendFailure() = std::move(Failure); }

std::uint32_t SendAddressOf(const std::string& Host, const std::string& Failure) {
  std::uint32_t address = 0;
  // A dotted address skips the lookup; otherwise only the first address found is used, and it must
  // parse as dotted IPv4.
  if (ParseDottedAddress(Host, address)) return address;
  std::vector<std::string> found = LookupHostAddresses(Host);
  if (found.empty() || !ParseDottedAddress(found.front(), address)) throw ESocketError(Failure);
  return address;
}
