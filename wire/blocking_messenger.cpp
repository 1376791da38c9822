/*
 * Exchanges tagged frames with a dispatcher over one TCP socket, with calls that wait until they
 * finish, time out or are interrupted. The socket itself does not block; each wait polls it
 * together with an event descriptor that interrupt() makes readable. connect sends a greeting,
 * checks its answer and then writes the queued frames; send adds to that queue, and read_frame and
 * read_raw take in the replies. Errors go through fail, which closes the socket but keeps the
 * queue for the next connection. The error handler is called when the outermost operation ends, so
 * it finds the messenger at rest.
 */
#include "wire/blocking_messenger.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/text.h"
#include "wire/settings.h"

namespace calvora {
using namespace ZNQCoreMessageUtils;

// Runs before any memory is reserved for the body, so a wrong size field cannot cause a huge
// allocation.
header_verdict check_reply_header(const CMessage& h, std::uint64_t raw_limit, const GUID& own_tag) {
  const GUID tag = h.tag();
  if (!(tag == dispatcher_message_tag() || tag == dispatcher_settings::service_client_guid() || tag == own_tag))
    return header_verdict::bad_tag;
  const std::uint64_t size = h.size();
  if (h.id() == 62) {
    // A frame of id 62 holds a 4-byte result and then raw bytes. With raw_limit 100, sizes 4 to
    // 104 pass. Sizes below 4 are tested first, as the unsigned subtraction would wrap around.
    if (size < 4 || size - 4 > raw_limit) return size == 4 ? header_verdict::ok : header_verdict::too_large;
    return header_verdict::ok;
  }
  return size <= kMaxBodySize ? header_verdict::ok : header_verdict::too_large;
}

bool decode_file_list(const char* data, std::size_t size, DispatcherFileList& out) {
  CZNQBasicArchive a(data, size);
  return out.serialize(a);
}

std::chrono::milliseconds reconnect_series::wait_after(int failed) const {
  std::chrono::milliseconds d = first_delay;
  // With a first delay of 1 s and a maximum of 5 s, failures 1 to 4 give 1, 2, 4 and 5 s. Doubling
  // stops once the maximum is reached, so a high count does not overflow.
  for (int i = 1; i < failed && d < max_delay; ++i) d *= 2;
  return std::min(d, max_delay);
}

namespace {
class messenger_error_category : public std::error_category {
 public:
  const char* name() const noexcept override { return "messenger"; }
  std::string message(int e) const override {
    switch (static_cast<messenger_errc>(e)) {
      case messenger_errc::end_of_stream:
        return "connection closed";
      case messenger_errc::host_not_found:
        return "host not found";
      case messenger_errc::service_refused:
        return "the dispatcher refused the service connection";
    }
    return "messenger error " + std::to_string(e);
  }
};
}  // namespace

const std::error_category& messenger_category() {
  // Error categories are compared by address, so there must be one instance for all error codes.
  static const messenger_error_category c;
  return c;
}
std::error_code make_error_code(messenger_errc e) { return {static_cast<int>(e), messenger_category()}; }

// If the descriptor cannot be made, wake_ is -1, which poll ignores; interrupt() then works
// through its flag alone, seen at the next check.
blocking_messenger::blocking_messenger() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

blocking_messenger::~blocking_messenger() {
  on_error = nullptr;  // nothing is told from here on
  close();
  if (wake_ >= 0) ::close(wake_);
}

blocking_messenger::operation::~operation() {
  // Operations nest, for example read_frame inside connect. An inner one leaves the pending error
  // to the outermost.
  if (--m_.depth_ != 0 || !m_.error_pending_) return;
  // Cleared before the call, so operations the handler starts do not report the same error again.
  m_.error_pending_ = false;
  // A copy: the handler may assign on_error anew.
  const error_handler h = m_.on_error;
  if (h) h(m_, m_.pending_error_, m_.pending_reconnect_possible_);
}

// Always returns false, so callers can return its result directly. An interruption replaces
// whatever error was found, since the error is then likely just its effect.
bool blocking_messenger::fail(const std::error_code& ec, const std::string& why, bool reconnect_possible) {
  error_ = interrupted_ ? "stopped" : why;
  error_code_ = interrupted_ ? std::make_error_code(std::errc::operation_canceled) : ec;
  // Any failure ends the connection: after a partial read or write the position in the byte stream
  // is no longer known.
  close_socket();
  // The end of an interrupted operation is no failure of the connection; the attempts of a
  // series are told, if at all, when the series gives up.
  if (!interrupted_ && !in_series_ && ec != std::errc::operation_canceled) {
    error_pending_ = true;
    pending_error_ = ec;
    pending_reconnect_possible_ = reconnect_possible;
  }
  return false;
}

bool blocking_messenger::fail_errno(int err, const std::string& what) {
  // The error number comes in as an argument because later calls, such as closing the socket, may
  // change errno.
  return fail(std::error_code(err, std::system_category()), what + std::strerror(err));
}

std::string blocking_messenger::endpoint_text() const {
  return host_.empty() ? std::string() : std::to_string(port_) + "@" + host_;
}

void blocking_messenger::close_socket() {
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
  }
  // The raw byte count and the writing flag belong to the connection and end with it. The queue is
  // left alone; close() is what empties it.
  fd_ = -1;
  raw_left_ = 0;
  writing_ = false;
}

void blocking_messenger::close() {
  close_socket();
  // From here on send refuses frames until connect or reconnect opens the messenger again.
  closed_ = true;
  send_queue_.clear();
}

void blocking_messenger::interrupt() {
  // The flag is set before the wake-up, so a wait that wakes finds it set.
  interrupted_ = true;
  const std::uint64_t one = 1;
  // The result can be ignored: the write is refused for a full counter, and then the descriptor is
  // readable anyway. The waits do not read the counter back, so it also ends the next poll.
  if (wake_ >= 0) (void)!::write(wake_, &one, sizeof one);
}

// Waits on the wake descriptor instead of sleeping, so interrupt() ends it early. Returns true
// when the full time has passed.
bool blocking_messenger::pause(std::chrono::milliseconds d) {
  if (interrupted_) return false;
  pollfd p{wake_, POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + d;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return !interrupted_;
    // Longer waits are done in pieces that fit poll's int. The time left is worked out anew each
    // turn, so a signal does not lengthen the pause.
    const int r = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30)));
    if (r > 0 || interrupted_) return false;
  }
}

// The time-out covers this one wait, not the whole transfer, so a slow peer that keeps moving
// bytes is not cut off. On false, fail has already run and the socket is closed.
bool blocking_messenger::wait_for(short events, int timeout_ms) {
  pollfd p[2] = {{fd_, events, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (interrupted_) return fail(std::errc::operation_canceled, "stopped");
    const int r = ::poll(p, 2, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return fail_errno(errno, "");
    if (r == 0) return fail(std::errc::timed_out, "time-out");
    // Interruption goes ahead of a ready socket when both are reported.
    if (p[1].revents) return fail(std::errc::operation_canceled, "stopped");
    return true;  // ready, or an error the next call reports
  }
}

bool blocking_messenger::connect_socket(const std::string& host, int port, int timeout_ms) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* res = nullptr;
  // The time-out does not cover the name lookup. A failure here is reported as one where
  // reconnecting is not possible.
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res)
    return fail(make_error_code(messenger_errc::host_not_found), "cannot resolve " + host, false);
  // The endpoints in their order; the first that accepts wins.
  std::string why = "no address";
  std::error_code why_code = make_error_code(messenger_errc::host_not_found);
  bool waited_out = false;
  for (addrinfo* a = res; a && fd_ < 0; a = a->ai_next) {
    fd_ = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
      why = std::strerror(errno);
      why_code = std::error_code(errno, std::system_category());
      continue;
    }
    if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
      int err = errno;
      if (err == EINPROGRESS) {
        // The connection is still being set up; the socket turns writable when that ends, well or
        // badly, and SO_ERROR below tells which.
        if (!wait_for(POLLOUT, timeout_ms)) {  // time-out or interruption: failed already
          waited_out = true;
          // Leaves the loop instead of returning, so that the address list is still freed. Further
          // addresses are not tried after a time-out.
          break;
        }
        socklen_t len = sizeof err;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
      if (err != 0) {
        why = std::string("cannot connect: ") + std::strerror(err);
        why_code = std::error_code(err, std::system_category());
        // Sets fd_ back to -1, which lets the loop go on to the next address.
        close_socket();
      }
    }
  }
  ::freeaddrinfo(res);
  if (waited_out) return false;  // a wait's time-out names itself
  if (fd_ < 0) return fail(why_code, why);
  // Header and body are sent by separate calls; without TCP_NODELAY a small body could be held
  // back until the header is acknowledged.
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A dispatcher that vanishes without a word is found by keep-alive.
  ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  // A silent peer is given up after about idle + interval * probes seconds.
  int idle = kKeepAliveIdleSeconds, interval = kKeepAliveIntervalSeconds, probes = kKeepAliveProbes;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
  return true;
}

bool blocking_messenger::connect(const std::string& host, int port, int timeout_ms, const GUID& tag) {
  if (is_connected()) throw std::runtime_error("already initialized");
  operation op(*this);
  // What waits in the queue stays for the new connection.
  closed_ = false;
  // The endpoint is stored before the attempt, so reconnect knows it even if this attempt fails.
  host_ = host;
  port_ = port;
  tag_ = tag;
  error_.clear();
  send_timeout_ms_ = timeout_ms;
  if (!connect_socket(host, port, timeout_ms)) return false;
  // The greeting goes ahead of every queued frame and is answered before they go.
  DispatcherConnectToService greeting;
  // Sent directly and not through the queue, because frames kept from an earlier connection may
  // already wait there.
  const message_ptr g = make_frame(29, greeting);
  if (!send_all(reinterpret_cast<const char*>(g->header()), kHeaderSize, timeout_ms) ||
      !send_all(g->archive().data(), g->archive().size(), timeout_ms))
    return false;
  wire_frame f;
  if (!read_frame(f, timeout_ms)) return false;
  DispatcherResult r;
  // Only a frame of id 30 that decodes and has result 0 opens the service; anything else closes
  // the connection.
  if (f.id != 30 || !decode(f, r) || r.result != 0)
    return fail(make_error_code(messenger_errc::service_refused), "the dispatcher refused the service connection");
  return write_queue();
}

bool blocking_messenger::connect_series(const std::string& host, int port, int timeout_ms,
                                   const reconnect_series& series, int& failed,
                                   const std::function<void(int)>& on_failure) {
  operation op(*this);
  if (is_connected() && is_same_endpoint(host, port, tag_)) return true;
  if (is_connected()) close();  // the queued frames were meant for the other endpoint
  // While this is set, fail records errors but does not queue them for the handler. The guard
  // below resets it on every way out, exceptions included.
  in_series_ = true;
  struct series_flag {
    bool& f;
    ~series_flag() { f = false; }
  } flag{in_series_};
  std::error_code last = make_error_code(messenger_errc::host_not_found);
  for (;;) {
    if (interrupted_) return false;
    // failed belongs to the caller and may start above 0. Started at 0 with attempts 3, the series
    // makes four attempts: it gives up when the count reaches 4.
    if (failed > series.attempts) {
      // Reset before fail, which otherwise would keep the final error from the handler.
      in_series_ = false;
      if (failed > 0) fail(last.value() == 0 ? std::make_error_code(std::errc::timed_out) : last, error_, false);
      return false;
    }
    if (failed > 0 && !pause(series.wait_after(failed))) return false;
    // Cleared so that the code copied after a failed attempt is not left from an earlier one.
    error_code_.clear();
    if (connect(host, port, timeout_ms, tag_)) return true;
    last = error_code_;
    ++failed;
    if (on_failure && !interrupted_) on_failure(failed);
  }
}

bool blocking_messenger::reconnect(const message_ptr& first, std::chrono::microseconds max_delay, int attempts) {
  if (in_series_) throw std::runtime_error("reconnect already in progress");
  if (is_connected()) throw std::runtime_error("already connected");
  if (host_.empty())
    throw std::runtime_error("reconnect is possible only if previously connection was successfully established");
  operation op(*this);
  // A frame of the same id at the front is taken to be this one, so repeated reconnects do not
  // pile up copies.
  if (first && (send_queue_.empty() || send_queue_.front()->id() != first->id())) send_queue_.push_front(first);
  closed_ = false;
  // One failure counted ahead makes the series wait before its first attempt as well: 1 s, then
  // doubled, never above max_delay.
  const reconnect_series series{std::chrono::milliseconds(1000),
                                std::chrono::duration_cast<std::chrono::milliseconds>(max_delay),
                                std::max(attempts, 0) + 1};
  // With attempts 3 and max_delay 5 s there are four attempts, after waits of 1, 2, 4 and 5 s.
  int failed = 1;
  return connect_series(host_, port_, send_timeout_ms_, series, failed);
}

bool blocking_messenger::send_all(const char* data, std::size_t n, int timeout_ms) {
  while (n > 0) {
    if (fd_ < 0) return fail(std::errc::not_connected, "not connected");
    // MSG_NOSIGNAL turns a write to a closed connection into an error code; otherwise SIGPIPE
    // would end the process by default. The call may take fewer bytes than offered, hence the
    // loop.
    const ssize_t w = ::send(fd_, data, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(POLLOUT, timeout_ms)) return false;
      continue;
    }
    if (w < 0) return fail_errno(errno, "send: ");
    if (w == 0) return fail(make_error_code(messenger_errc::end_of_stream), "send: connection closed");
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// True means queued, not delivered: if writing fails, the frame stays for the next connection and
// the handler learns of the error. False means a null frame, a closed messenger or a full queue.
bool blocking_messenger::send(const message_ptr& frame) {
  operation op(*this);
  if (!frame || closed_) return false;
  // The header takes the archive's size now, so the archive must not change while the frame waits.
  frame->set_size(static_cast<std::uint32_t>(frame->archive().size()));
  if (send_queue_.size() > kSendQueueLimit) {
    // Frames of id 2 may go; the front one may be half written and stays.
    std::deque<message_ptr> kept;
    kept.push_back(send_queue_.front());
    for (std::size_t i = 1; i < send_queue_.size(); ++i)
      if (send_queue_[i]->id() != 2) kept.push_back(send_queue_[i]);
    // With 101 frames queued, dropping 60 of id 2 leaves 41 and sending goes on. Dropping 40
    // leaves 61, more than 50: all but the front frame go, the connection is closed and the new
    // frame is not queued.
    if (kept.size() > send_queue_.size() / 2) {
      send_queue_.resize(1);
      return fail(std::errc::argument_list_too_long, "send queue full");
    }
    send_queue_.swap(kept);
  }
  send_queue_.push_back(frame);
  // If a write is already under way, the frame is just queued; the running loop goes on until the
  // queue is empty.
  if (is_connected() && !writing_) write_queue();
  return true;
}

bool blocking_messenger::write_queue() {
  if (writing_) return true;
  writing_ = true;
  while (!send_queue_.empty()) {
    const message_ptr& m = send_queue_.front();
    // Header and body go out completely, one after the other; a frame cut off by a failure
    // stays at the front and is written from its start on the next connection.
    // (A failure closes the connection and clears writing_.)
    if (!send_all(reinterpret_cast<const char*>(m->header()), kHeaderSize, send_timeout_ms_)) return false;
    if (m->archive().size() > 0 && !send_all(m->archive().data(), m->archive().size(), send_timeout_ms_))
      return false;
    // Removed only after header and body are both out, which is what keeps a cut-off frame for
    // resending.
    send_queue_.pop_front();
  }
  writing_ = false;
  return true;
}

bool blocking_messenger::receive_exact(char* data, std::size_t n, int timeout_ms) {
  while (n > 0) {
    if (fd_ < 0) return fail(std::errc::not_connected, "not connected");
    const ssize_t got = ::recv(fd_, data, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(POLLIN, timeout_ms)) return false;
      continue;
    }
    // A count of 0 means the peer closed its side, as n is above 0 here; bytes of a partly read
    // item are lost with the connection.
    if (got == 0) return fail(make_error_code(messenger_errc::end_of_stream), "connection closed");
    if (got < 0) return fail_errno(errno, "");
    data += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool blocking_messenger::read_frame(wire_frame& out, int timeout_ms, std::uint64_t raw_limit) {
  operation op(*this);
  // Unread raw bytes still stand ahead of the next header and would be misread as one, so the
  // caller must first drain them with read_raw.
  if (raw_left_ != 0) return fail(std::errc::bad_message, "raw bytes not taken");
  CMessage h;
  if (!receive_exact(reinterpret_cast<char*>(h.header()), kHeaderSize, timeout_ms)) return false;
  const header_verdict v = check_reply_header(h, raw_limit, tag_);
  if (v != header_verdict::ok)
    return fail(std::errc::bad_message, v == header_verdict::bad_tag ? "bad message tag" : "message too large");
  out.tag = h.tag();
  out.id = h.id();
  out.size = h.size();
  // For id 62 only the result is read here; the raw bytes stay in the socket, so large data need
  // not fit in the frame.
  const std::size_t body = out.id == 62 ? 4 : out.size;
  out.body.assign(body, 0);
  if (body && !receive_exact(out.body.data(), body, timeout_ms)) return false;
  if (out.id == 62) {
    std::int32_t result = 3;
    std::memcpy(&result, out.body.data(), 4);
    if (result == 0)
      raw_left_ = out.size - 4;
    else if (out.size != 4)
      return fail(std::errc::bad_message, "a failed part reply with data");
  }
  return true;
}

// Returns what one receive gives, often less than n, so callers repeat until the raw bytes are
// used up. 0 means nothing left, no connection or a failure. n must be above 0, since a receive of
// 0 bytes looks like a closed connection.
std::size_t blocking_messenger::read_raw(char* data, std::size_t n, int timeout_ms) {
  operation op(*this);
  if (raw_left_ == 0 || fd_ < 0) return 0;
  // Capped so that a large buffer does not swallow the header of the next frame.
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, raw_left_));
  for (;;) {
    const ssize_t got = ::recv(fd_, data, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(POLLIN, timeout_ms)) return 0;
      continue;
    }
    if (got == 0) {
      fail(make_error_code(messenger_errc::end_of_stream), "connection closed");
      return 0;
    }
    if (got < 0) {
      fail_errno(errno, "");
      return 0;
    }
    raw_left_ -= static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }
}

}  // namespace calvora
