// Blocking protocol client.
#include "wire/client_lib.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/text.h"
#include "wire/settings.h"

wire_client::~wire_client() { close(); }

// Setting fd_ back to -1 makes a second call do nothing, so connect() and the destructor can both
// call this whatever state the client is in.
void wire_client::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool wire_client::connect(const std::string& host, int port) {
  close();
  addrinfo hints{};
  // Only IPv4 addresses are asked for, and of those returned only the first is tried.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) {
    error_ = "cannot resolve " + host;
    return false;
  }
  fd_ = ::socket(res->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int rc = fd_ >= 0 ? ::connect(fd_, res->ai_addr, res->ai_addrlen) : -1;
  ::freeaddrinfo(res);
  if (rc != 0) {
    // The text is built before close(), because closing the socket may overwrite errno.
    error_ = std::string("cannot connect: ") + std::strerror(errno);
    close();
    return false;
  }
  // TCP_NODELAY sends a small request at once instead of holding it back until earlier data is
  // acknowledged.
  int one = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

bool wire_client::send_bytes(const char* data, std::size_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error here; without it
    // SIGPIPE would by default end the process.
    const ssize_t w = ::send(fd_, data, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error_ = std::string("send: ") + std::strerror(errno);
      return false;
    }
    // The kernel may take only part of the block, so the loop goes on from the first unsent byte.
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool wire_client::send_raw(const GUID& tag, std::int32_t id, const std::vector<char>& body) {
  CMessage m;
  m.set_tag(tag);
  m.set_id(id);
  m.set_size(static_cast<std::uint32_t>(body.size()));
  // Header and body are joined so that they leave in one send; the 24 bytes are the 16-byte tag,
  // the 4-byte id and the 4-byte size.
  std::vector<char> all(reinterpret_cast<const char*>(m.header()),
                        reinterpret_cast<const char*>(m.header()) + 24);
  all.insert(all.end(), body.begin(), body.end());
  return send_bytes(all.data(), all.size());
}

bool wire_client::receive_exact(char* data, std::size_t n, int timeout_ms) {
  while (n > 0) {
    pollfd p{fd_, POLLIN, 0};
    // The time-out covers each wait for more bytes, not the whole block: with 10000 ms, a block
    // that arrives in three pieces 9 s apart is still received.
    const int r = ::poll(&p, 1, timeout_ms);
    if (r <= 0) {
      error_ = r == 0 ? "time-out" : std::strerror(errno);
      return false;
    }
    const ssize_t got = ::recv(fd_, data, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error_ = got == 0 ? "closed by the dispatcher" : std::strerror(errno);
      return false;
    }
    data += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool wire_client::receive(wire_frame& out, int timeout_ms) {
  CMessage m;
  if (!receive_exact(reinterpret_cast<char*>(m.header()), 24, timeout_ms)) return false;
  out.tag = m.tag();
  out.id = m.id();
  out.size = m.size();
  // Checked before the body is allocated, so an announced size cannot claim more than 64 MiB. The
  // refused body stays unread in the stream, so the next read would not start at a header.
  if (out.size > (64u << 20)) {
    error_ = "frame too large";
    return false;
  }
  out.body.assign(out.size, 0);
  return out.size == 0 || receive_exact(out.body.data(), out.size, timeout_ms);
}

bool wire_client::closed_by_peer(int timeout_ms) {
  char c;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  // MSG_PEEK leaves the byte in place for a later receive. Unread data therefore gives 1 and the
  // answer false, even when the peer has closed behind it.
  return ::recv(fd_, &c, 1, MSG_PEEK) == 0;
}

int greet_service(wire_client& c, const std::string& secret, int timeout_ms) {
  ZNQCoreMessageUtils::DispatcherConnectToExisting hello{dispatcher_settings::service_client_guid(),
                                                         platform::FromUtf8(secret), L""};
  wire_frame f;
  ZNQCoreMessageUtils::DispatcherResult r;
  // The steps run strictly in this order and the first failure ends the greeting; a reply with
  // another id than 30 also counts as no answer.
  if (!c.send(29, hello) || !c.receive(f, timeout_ms) || f.id != 30 || !decode(f, r)) return -1;
  return r.result;
}
