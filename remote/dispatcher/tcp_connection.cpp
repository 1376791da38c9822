// TCP connection: relay, send queue, sendfile, handshake and stall timers.
#include "remote/dispatcher/tcp_connection.h"

#include <sys/sendfile.h>

#include <array>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>
#include <cerrno>

#include "remote/dispatcher/file_buffer.h"
#include "remote/dispatcher/log.h"
#include "remote/dispatcher/message.h"

namespace asio = boost::asio;

namespace {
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
    : io_(io),
      socket_(io),
      pool_(std::move(pool)),
      read_ahead_(static_cast<std::size_t>(read_ahead < 1 ? 1 : read_ahead)),
      stall_timeout_(stall_timeout) {}

tcp_connection::~tcp_connection() {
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

std::size_t tcp_connection::enqueue(item a, item* b) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return 0;
  const bool idle = queue_.empty();
  queue_.push_back(std::move(a));
  if (b) queue_.push_back(std::move(*b));
  if (idle && !writing_) write_front();
  return queue_.size();
}

std::size_t tcp_connection::write(const shared_bytes& header, const shared_bytes& body) {
  item b{body, {}};
  return enqueue(item{header, {}}, body.size ? &b : nullptr);
}

std::size_t tcp_connection::write_buffer(const shared_bytes& data) {
  return enqueue(item{data, {}}, nullptr);
}

void tcp_connection::post_message(const boost::shared_ptr<CMessage>& frame) {
  send_message(shared_from_this(), frame);
}

void tcp_connection::send_file(const boost::shared_ptr<file_buffer>& file) {
  if (!file || file->at_end()) return;
  enqueue(item{{}, file}, nullptr);
}

void tcp_connection::arm_stall_timer() {
  if (stall_timeout_ <= 0) return;
  const std::uint64_t seen = progress_;
  if (!stall_timer_) stall_timer_ = std::make_unique<asio::steady_timer>(io_);
  stall_timer_->expires_after(std::chrono::seconds(stall_timeout_));
  boost::weak_ptr<tcp_connection> weak = shared_from_this();
  stall_timer_->async_wait([weak, seen](const boost::system::error_code& ec) {
    if (ec) return;
    auto self = weak.lock();
    if (!self) return;
    bool stalled = false;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      stalled = self->writing_ && self->progress_ == seen;
    }
    if (stalled) {
      self->close();
      self->report(asio::error::timed_out);
    }
  });
}

void tcp_connection::write_front() {
  writing_ = true;
  arm_stall_timer();
  item& f = queue_.front();
  auto self = shared_from_this();
  if (f.file) {
    if (!non_blocking_) socket_.native_non_blocking(true);
    non_blocking_ = true;
    in_flight_ = 1;
    file_step();
    return;
  }
  // The blocks waiting in front (a frame's header and body, relayed chunks) leave in one
  // gathered write; unused slots are empty.
  constexpr std::size_t kGather = 16;
  std::array<asio::const_buffer, kGather> blocks{};
  std::size_t n = 0;
  for (; n < kGather && n < queue_.size() && !queue_.at(n).file; ++n)
    blocks[n] = asio::buffer(queue_.at(n).data.data.get(), queue_.at(n).data.size);
  in_flight_ = static_cast<std::uint8_t>(n);
  asio::async_write(socket_, blocks,
                    [self](const boost::system::error_code& ec, std::size_t) { self->handle_write(ec); });
}

void tcp_connection::file_step() {
  auto self = shared_from_this();
  auto file = queue_.front().file;
  while (!file->at_end()) {
    off_t offset = static_cast<off_t>(file->position());
    const ssize_t n = ::sendfile(socket_.native_handle(), file->handle(), &offset,
                                 static_cast<std::size_t>(file->next_chunk()));
    if (n > 0) {
      file->advance(static_cast<std::uint64_t>(n));
      ++progress_;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      arm_stall_timer();
      socket_.async_wait(asio::ip::tcp::socket::wait_write, [self](const boost::system::error_code& ec) {
        if (ec) return self->handle_write(ec);
        std::lock_guard<std::mutex> lock(self->mutex_);
        if (self->closed_) return;
        self->file_step();
      });
      return;
    }
    // 0 bytes: the file shrank under us; anything else is a socket error.
    const auto ec = n == 0 ? make_error_code(boost::system::errc::io_error)
                           : boost::system::error_code(errno, boost::system::system_category());
    asio::post(io_, [self, ec] { self->handle_write(ec); });
    return;
  }
  asio::post(io_, [self] { self->handle_write({}); });
}

void tcp_connection::handle_write(const boost::system::error_code& ec) {
  connection_ptr resume;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++progress_;
    if (ec || closed_) {
      writing_ = false;
      if (stall_timer_) stall_timer_->cancel();
    } else {
      queue_.pop_front(in_flight_);
      in_flight_ = 0;
      if (!queue_.empty()) {
        write_front();
      } else {
        writing_ = false;
        if (stall_timer_) stall_timer_->cancel();
      }
      if (queue_.size() < read_ahead_) resume = peer_.lock();
    }
  }
  if (ec) {
    // A peer that went away during a write (a reset download, a dead client): that
    // connection ends, nothing else.
    close();
    return report(ec);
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
  boost::shared_ptr<char> b;
  if (pool_->get(b)) return read_into(b);
  pool_->add_waiter(boost::make_shared<tcp_buf_waiter>(shared_from_this()));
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
}

connection_ptr tcp_connection::peer() {
  std::lock_guard<std::mutex> lock(mutex_);
  return peer_.lock();
}

void tcp_connection::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  closed_ = true;
  if (name_.empty()) {
    boost::system::error_code ec;
    auto ep = socket_.remote_endpoint(ec);
    if (!ec) name_ = "[connection:" + std::to_string(ep.port()) + "@" + ep.address().to_string(ec) + "]";
  }
  boost::system::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  if (stall_timer_) stall_timer_->cancel();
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

void tcp_connection::read_exact(void* p, std::size_t n,
                                std::function<void(const boost::system::error_code&)> done) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto self = shared_from_this();
  if (closed_) {
    asio::post(io_, [done] { done(asio::error::operation_aborted); });
    return;
  }
  asio::async_read(socket_, asio::buffer(p, n),
                   [self, done](const boost::system::error_code& ec, std::size_t) { done(ec); });
}
