// TCP connection: relay, send queue, sendfile, handshake and stall timers.
#include "remote/dispatcher/tcp_connection.h"

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/make_shared.hpp>
#include <cerrno>
#include <unordered_map>
#include <vector>

#include "remote/dispatcher/file_buffer.h"
#include "remote/dispatcher/log.h"
#include "wire/message.h"

namespace asio = boost::asio;

namespace {
// Relaying sockets per context, across all pairs of the process.
std::mutex relay_mutex;
std::unordered_map<const asio::io_context*, std::size_t> relay_counts;

// sendfile and splice have no flag that keeps a reset peer from raising SIGPIPE, and the
// signal's disposition belongs to the process, not to this library: while they run the signal
// is held on this thread, and one they raised is taken back before the mask is restored. The
// call itself reports EPIPE either way.
class sigpipe_held {
 public:
  sigpipe_held() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    sigset_t pending;
    was_pending_ = ::sigpending(&pending) != 0 || sigismember(&pending, SIGPIPE) == 1;
  }
  ~sigpipe_held() {
    const int saved = errno;
    sigset_t pending;
    if (!was_pending_ && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{0, 0};
      while (::sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    if (sigismember(&before_, SIGPIPE) != 1) ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    errno = saved;
  }
  sigpipe_held(const sigpipe_held&) = delete;
  sigpipe_held& operator=(const sigpipe_held&) = delete;

 private:
  sigset_t pipe_;
  sigset_t before_;
  bool was_pending_ = false;
};

class tcp_buf_waiter : public buffer_waiter {
 public:
  explicit tcp_buf_waiter(boost::weak_ptr<tcp_connection> c) : c_(std::move(c)) {}
  bool on_buffer(const boost::shared_ptr<char>& b) override {
    auto c = c_.lock();
    if (!c) return false;
    c->read_into(b);
    return true;
  }

 private:
  boost::weak_ptr<tcp_connection> c_;
};
}  // namespace

tcp_connection::tcp_connection(asio::io_context& io, boost::shared_ptr<buffer> pool, int read_ahead,
                               int stall_timeout)
    : io_(&io),
      socket_(io),
      pool_(std::move(pool)),
      read_ahead_(static_cast<std::size_t>(read_ahead < 1 ? 1 : read_ahead)),
      stall_timeout_(stall_timeout) {}

tcp_connection::~tcp_connection() {
  count_relay(nullptr);
  boost::system::error_code ec;
  socket_.close(ec);
}

std::string tcp_connection::name() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!name_.empty()) return name_;
  boost::system::error_code ec;
  auto ep = socket_.remote_endpoint(ec);
  if (ec) return "[connection:" + ec.message() + "]";
  std::string address = ep.address().to_string(ec);
  if (ec) return "[connection:" + std::to_string(ep.port()) + "@" + ec.message() + "]";
  name_ = "[connection:" + std::to_string(ep.port()) + "@" + address + "]";
  return name_;
}

asio::io_context& tcp_connection::context() {
  std::lock_guard<std::mutex> lock(mutex_);
  return *io_;
}

std::size_t tcp_connection::relays_on(const asio::io_context& io) {
  std::lock_guard<std::mutex> lock(relay_mutex);
  const auto it = relay_counts.find(&io);
  return it == relay_counts.end() ? 0 : it->second;
}

void tcp_connection::count_relay(asio::io_context* io) {
  if (io == relay_counted_) return;
  std::lock_guard<std::mutex> lock(relay_mutex);
  if (relay_counted_) {
    const auto it = relay_counts.find(relay_counted_);
    if (--it->second == 0) relay_counts.erase(it);
  }
  if (io) ++relay_counts[io];
  relay_counted_ = io;
}

bool tcp_connection::move_to(asio::io_context& io) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (io_ == &io) return true;
  // A pending operation or timer would complete on the old context, racing the new one.
  if (closed_ || reading_ || writing_ || stall_armed_) return false;
  boost::system::error_code ec;
  const auto protocol = socket_.local_endpoint(ec).protocol();
  if (ec) return false;
  // Bytes that have arrived stay in the kernel's buffer and are read on the new context.
  asio::ip::tcp::socket moved(io);
  const auto handle = socket_.release(ec);
  if (ec) return false;
  moved.assign(protocol, handle, ec);
  if (ec) {
    boost::system::error_code back;
    socket_.assign(protocol, handle, back);
    if (back) ::close(handle);
    return false;
  }
  socket_ = std::move(moved);
  if (relay_counted_) count_relay(&io);
  io_ = &io;
  stall_timer_.reset();   // made again on the new context by the next waiting write
  non_blocking_ = false;  // the socket's own record of it went with the old one
  return true;
}

std::size_t tcp_connection::enqueue(outgoing_item a, outgoing_item* b) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return 0;
  const bool idle = queue_.empty() && !writing_;
  queue_.push_back(std::move(a));
  if (b) queue_.push_back(std::move(*b));
  // The length counts what this call queued even when it leaves at once below: the caller's
  // read-ahead sees the same figures as with a write in progress.
  const std::size_t length = queue_.size();
  if (idle) write_front();
  return length;
}

std::size_t tcp_connection::write(const shared_bytes& header, const shared_bytes& body) {
  outgoing_item b{body, {}, {}, 0};
  return enqueue(outgoing_item{header, {}, {}, 0}, body.size ? &b : nullptr);
}

std::size_t tcp_connection::write_buffer(const shared_bytes& data) {
  return enqueue(outgoing_item{data, {}, {}, 0}, nullptr);
}

std::size_t tcp_connection::write_piped(const boost::shared_ptr<relay_pipe>& pipe, std::size_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return 0;
  const bool idle = queue_.empty() && !writing_;
  // Bytes that follow bytes of the same pipe join them: one item however many reads.
  if (!queue_.empty() && queue_.back().pipe == pipe) {
    queue_.back().piped += n;
  } else {
    queue_.push_back(outgoing_item{{}, {}, pipe, n});
  }
  const std::size_t length = queue_.size();
  if (idle) write_front();
  return length;
}

void tcp_connection::post_message(const boost::shared_ptr<CMessage>& frame) {
  send_message(shared_from_this(), frame);
}

void tcp_connection::send_file(const boost::shared_ptr<file_buffer>& file) {
  if (!file || file->at_end()) return;
  enqueue(outgoing_item{{}, file, {}, 0}, nullptr);
}

void tcp_connection::arm_stall_timer() {
  if (stall_timeout_ <= 0) return;
  waiting_since_ = std::chrono::steady_clock::now();
  // One pending timer serves every wait: when it fires it measures the wait then under way.
  if (stall_armed_) return;
  stall_armed_ = true;
  if (!stall_timer_) stall_timer_ = std::make_unique<asio::steady_timer>(*io_);
  stall_timer_->expires_at(waiting_since_ + std::chrono::seconds(stall_timeout_));
  boost::weak_ptr<tcp_connection> weak = shared_from_this();
  stall_timer_->async_wait([weak](const boost::system::error_code& ec) {
    if (auto self = weak.lock()) self->on_stall_timer(ec);
  });
}

void tcp_connection::on_stall_timer(const boost::system::error_code& ec) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stall_armed_ = false;
    if (ec || closed_ || !writing_) return;
    const auto deadline = waiting_since_ + std::chrono::seconds(stall_timeout_);
    if (std::chrono::steady_clock::now() < deadline) {
      // The write moved since the timer was set: wait for the rest of the current wait's time.
      stall_armed_ = true;
      stall_timer_->expires_at(deadline);
      boost::weak_ptr<tcp_connection> weak = shared_from_this();
      stall_timer_->async_wait([weak](const boost::system::error_code& e) {
        if (auto self = weak.lock()) self->on_stall_timer(e);
      });
      return;
    }
  }
  // Reported before the close: the close completes the waiting operations with "aborted",
  // and whichever reports first gives the reason.
  report(asio::error::timed_out);
  close();
}

void tcp_connection::make_non_blocking() {
  if (non_blocking_) return;
  // sendfile and splice have no flag of their own for the socket's side; the blocks go out
  // with MSG_DONTWAIT anyway.
  boost::system::error_code ignored;
  socket_.native_non_blocking(true, ignored);
  non_blocking_ = true;
}

void tcp_connection::write_front() {
  writing_ = true;
  make_non_blocking();
  while (!queue_.empty()) {
    const outgoing_item& front = queue_.front();
    if (!(front.file ? write_file() : front.pipe ? send_piped_now() : send_blocks_now())) return;
  }
  writing_ = false;
}

bool tcp_connection::send_blocks_now() {
  // The blocks waiting in front (a frame's header and body, relayed chunks) leave in one
  // gathered send.
  constexpr std::size_t kGather = 16;
  std::array<iovec, kGather> blocks{};
  std::size_t n = 0;
  std::size_t total = 0;
  for (; n < kGather && n < queue_.size() && !queue_.at(n).file && !queue_.at(n).pipe; ++n) {
    const shared_bytes& d = queue_.at(n).data;
    blocks[n].iov_base = const_cast<char*>(d.data.get());
    blocks[n].iov_len = d.size;
    total += d.size;
  }
  msghdr m{};
  m.msg_iov = blocks.data();
  m.msg_iovlen = n;
  ssize_t sent;
  do {
    sent = ::sendmsg(socket_.native_handle(), &m, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_writable();
    } else {
      fail_write(errno);
    }
    return false;
  }
  // Whole blocks leave the queue (a pool buffer goes back once its last holder lets go); a
  // block sent in part stays in front with the rest.
  std::size_t left = static_cast<std::size_t>(sent);
  std::size_t done = 0;
  while (done < n && left >= queue_.at(done).data.size) left -= queue_.at(done++).data.size;
  queue_.pop_front(done);
  if (static_cast<std::size_t>(sent) == total) return true;
  if (left > 0) {
    shared_bytes& d = queue_.front().data;
    d.data = boost::shared_ptr<const char>(d.data, d.data.get() + left);
    d.size -= left;
  }
  // The socket took less than offered: it is full.
  wait_writable();
  return false;
}

bool tcp_connection::write_file() {
  const sigpipe_held held;
  auto& file = queue_.front().file;
  while (!file->at_end()) {
    const ssize_t n = transmit_file_step(*file);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_writable();
      return false;
    }
    // 0 bytes: the file shrank under us; anything else is a socket error.
    fail_write(n == 0 ? EIO : errno);
    return false;
  }
  queue_.pop_front();
  return true;
}

ssize_t tcp_connection::transmit_file_step(file_buffer& file) {
  off_t offset = static_cast<off_t>(file.position());
  const ssize_t n = ::sendfile(socket_.native_handle(), file.handle(), &offset,
                               static_cast<std::size_t>(file.next_chunk()));
  if (n > 0) file.advance(static_cast<std::uint64_t>(n));
  return n;
}

bool tcp_connection::send_piped_now() {
  const sigpipe_held held;
  outgoing_item& front = queue_.front();
  while (front.piped > 0) {
    const ssize_t n = front.pipe->drain_to(socket_.native_handle(), front.piped);
    if (n > 0) {
      front.piped -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_writable();
      return false;
    }
    if (n < 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      // The socket refuses the move: the bytes come out of the pipe into memory and leave as
      // a block, in their place in the queue.
      auto copy = boost::make_shared<std::vector<char>>(front.piped);
      std::size_t got = 0;
      while (got < copy->size()) {
        const ssize_t r = front.pipe->read(copy->data() + got, copy->size() - got);
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
      }
      if (got < copy->size()) {
        fail_write(EIO);
        return false;
      }
      front = outgoing_item{shared_bytes{boost::shared_ptr<const char>(copy, copy->data()), got}, {}, {}, 0};
      return true;
    }
    fail_write(n == 0 ? EIO : errno);
    return false;
  }
  queue_.pop_front();
  return true;
}

void tcp_connection::wait_writable() {
  arm_stall_timer();
  auto self = shared_from_this();
  socket_.async_wait(asio::ip::tcp::socket::wait_write,
                     [self](const boost::system::error_code& ec) { self->handle_write(ec); });
}

void tcp_connection::fail_write(int error) {
  // Reported from the loop: the caller may be the peer's read handler or hold locks of its own.
  auto self = shared_from_this();
  const boost::system::error_code ec(error, boost::system::system_category());
  asio::post(*io_, [self, ec] { self->handle_write(ec); });
}

void tcp_connection::handle_write(const boost::system::error_code& ec) {
  connection_ptr resume;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ec || closed_) {
      writing_ = false;
    } else {
      write_front();
      if (queue_.size() < read_ahead_) resume = peer_.lock();
    }
  }
  if (ec) {
    // A peer that went away during a write (a reset download, a dead client): that
    // connection ends, nothing else. Reported before the close, which aborts the pending
    // read: the first report gives the reason.
    report(ec);
    return close();
  }
  if (resume) resume->resume_read();
}

void tcp_connection::start() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || reading_) return;
    reading_ = true;
    paused_ = false;
    started_ = true;
  }
  next_read();
}

void tcp_connection::resume_read() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || reading_ || !paused_) return;
    reading_ = true;
    paused_ = false;
  }
  next_read();
}

void tcp_connection::next_read() {
  asio::io_context* io = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Towards a TCP socket nothing looks at the bytes on their way: they can stay in the
    // kernel. Another peer (the file service, none) takes them from buffers.
    if (!copy_only_ && boost::dynamic_pointer_cast<tcp_connection>(peer_.lock())) io = io_;
  }
  if (io) {
    // On the socket's own context the attempt and the wait that may follow it run without a
    // turn of the loop between them: a readiness cannot slip by unseen.
    auto self = shared_from_this();
    return asio::dispatch(*io, [self] {
      if (!self->splice_read()) self->read_to_buffer();
    });
  }
  read_to_buffer();
}

void tcp_connection::read_to_buffer() {
  boost::shared_ptr<char> b;
  if (pool_->get(b)) return read_into(b);
  pool_->add_waiter(boost::make_shared<tcp_buf_waiter>(shared_from_this()));
}

bool tcp_connection::splice_read() {
  boost::shared_ptr<tcp_connection> to;
  boost::shared_ptr<relay_pipe> pipe;
  std::uint64_t drained = 0;
  ssize_t n = 0;
  int error = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) {
      reading_ = false;
      return true;
    }
    to = boost::dynamic_pointer_cast<tcp_connection>(peer_.lock());
    if (!to || copy_only_) {
      // The peer went: what it had not sent is lost with it, as its queue is.
      copy_only_ = true;
      pipe_.reset();
      return false;
    }
    if (!pipe_) pipe_ = relay_pipe::open(pool_->buffer_size() * read_ahead_);
    if (!pipe_) {
      copy_only_ = true;
      return false;
    }
    pipe = pipe_;
    drained = pipe->drained();
    if (pipe->held() < pipe->capacity()) {
      make_non_blocking();
      n = pipe->fill_from(socket_.native_handle());
      if (n < 0) error = errno;
      if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        // The kernel cannot move this socket's bytes: nothing moved, buffers take over.
        copy_only_ = true;
        return false;
      }
      if (error == EAGAIN || error == EWOULDBLOCK) {
        // Nothing to read, or no room left in the pipe while bytes wait in the socket. An
        // empty pipe has room.
        int waiting = 0;
        if (pipe->held() == 0 || ::ioctl(socket_.native_handle(), FIONREAD, &waiting) != 0 || waiting == 0) {
          wait_readable();
          return true;
        }
        n = -1;
      }
    } else {
      n = -1;
    }
    if (n < 0 && !error) error = EAGAIN;
    if (n <= 0) {
      reading_ = false;
      // Full: the peer's next write makes room and resumes the reading.
      paused_ = error == EAGAIN;
    }
  }
  if (n == 0) {
    report(asio::error::eof);
    return true;
  }
  if (n < 0 && error != EAGAIN) {
    report(boost::system::error_code(error, boost::system::system_category()));
    return true;
  }
  if (n < 0) {
    // The peer may have made room before the pause was recorded.
    if (pipe->drained() != drained) resume_read();
    return true;
  }
  const std::size_t q = to->write_piped(pipe, static_cast<std::size_t>(n));
  if (q == 0) {
    // The peer has closed: its bytes go nowhere, as those handed to its queue.
    std::lock_guard<std::mutex> lock(mutex_);
    copy_only_ = true;
    pipe_.reset();
  }
  if (q < read_ahead_) {
    // Through the loop, so that the other sockets of the context get their turn.
    auto self = shared_from_this();
    asio::post(context(), [self] {
      if (!self->splice_read()) self->read_to_buffer();
    });
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reading_ = false;
    paused_ = true;
  }
  if (to->queued() < read_ahead_) resume_read();
  return true;
}

void tcp_connection::wait_readable() {
  auto self = shared_from_this();
  socket_.async_wait(asio::ip::tcp::socket::wait_read, [self](const boost::system::error_code& ec) {
    if (ec) {
      {
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->reading_ = false;
      }
      return self->report(ec);
    }
    if (!self->splice_read()) self->read_to_buffer();
  });
}

void tcp_connection::read_into(const boost::shared_ptr<char>& b) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) {
    reading_ = false;
    return;
  }
  auto self = shared_from_this();
  socket_.async_read_some(
      asio::buffer(b.get(), pool_->buffer_size()),
      [self, b](const boost::system::error_code& ec, std::size_t n) { self->handle_read(ec, n, b); });
}

void tcp_connection::handle_read(const boost::system::error_code& ec, std::size_t n,
                                 const boost::shared_ptr<char>& b) {
  if (ec) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reading_ = false;
    }
    return report(ec);
  }
  connection_ptr p = peer();
  if (!p) {
    // Nothing to relay to (a monitor): the bytes are dropped, and reading goes on so that
    // the remote side's close is noticed at once.
    return next_read();
  }
  const std::size_t q = p->write_buffer(shared_bytes{b, n});
  if (q < read_ahead_) return next_read();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reading_ = false;
    paused_ = true;
  }
  // The peer may have drained its queue before the pause was recorded.
  auto tp = boost::dynamic_pointer_cast<tcp_connection>(p);
  if (!tp || tp->queued() < read_ahead_) resume_read();
}

std::size_t tcp_connection::queued() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void tcp_connection::set_controller(const boost::weak_ptr<controller>& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  controller_ = c;
}

void tcp_connection::set_peer(const boost::weak_ptr<connection>& p) {
  std::lock_guard<std::mutex> lock(mutex_);
  peer_ = p;
  count_relay(closed_ || p.expired() ? nullptr : io_);
}

connection_ptr tcp_connection::peer() {
  std::lock_guard<std::mutex> lock(mutex_);
  return peer_.lock();
}

void tcp_connection::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  closed_ = true;
  count_relay(nullptr);
  if (name_.empty()) {
    boost::system::error_code ec;
    auto ep = socket_.remote_endpoint(ec);
    if (!ec) name_ = "[connection:" + std::to_string(ep.port()) + "@" + ep.address().to_string(ec) + "]";
  }
  boost::system::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  if (stall_timer_) stall_timer_->cancel();
  // Nothing more leaves: the queue's buffers, files and pipes are let go now.
  queue_ = send_queue{};
  pipe_.reset();
}

void tcp_connection::report(const boost::system::error_code& ec) {
  boost::shared_ptr<controller> c;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (reported_) return;
    reported_ = true;
    c = controller_.lock();
  }
  // An orderly close or our own is not news; a reset or a failed write is.
  if (ec && ec != asio::error::eof && ec != asio::error::operation_aborted)
    dlog(1, name() + " connection ended: " + ec.message());
  if (c) c->on_closed(ec, shared_from_this());
}

void tcp_connection::handshake_expired() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handshake_) return;
  }
  close();
}

void tcp_connection::handshake_done() {
  std::lock_guard<std::mutex> lock(mutex_);
  handshake_ = true;
}

bool tcp_connection::awaiting_handshake() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !handshake_ && !closed_;
}

void tcp_connection::read_exact(void* p, std::size_t n,
                                std::function<void(const boost::system::error_code&)> done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto self = shared_from_this();
    if (closed_) {
      asio::post(*io_, [done] { done(asio::error::operation_aborted); });
      return;
    }
    // A client sends its first frame right after connecting, so it is mostly there when it is
    // asked for: taken without a trip through the loop. Never more than asked is read (what
    // follows the first frame belongs to the connection's later reader).
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::recv(socket_.native_handle(), static_cast<char*>(p) + got, n - got, MSG_DONTWAIT);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;  // nothing more yet, the end or an error: the wait below reports it
      got += static_cast<std::size_t>(r);
    }
    if (got < n) {
      asio::async_read(socket_, asio::buffer(static_cast<char*>(p) + got, n - got),
                       [self, done](const boost::system::error_code& ec, std::size_t) { done(ec); });
      return;
    }
  }
  done({});
}
