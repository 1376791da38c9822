#include "wire/messenger.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>
#include <cstring>
#include <stdexcept>

#include "wire/settings.h"

namespace calvora {
namespace asio = boost::asio;
namespace errc = boost::system::errc;
using boost::system::error_code;

message_ptr make_service_greeting() {
  ZNQCoreMessageUtils::DispatcherConnectToService greeting;
  return make_frame(29, greeting);
}

std::optional<std::uint32_t> reply_body_length(const CMessage& h, const GUID& own_tag, bool raw_consumer) {
  const GUID tag = h.tag();
  if (!(tag == own_tag || tag == dispatcher_message_tag() || tag == dispatcher_settings::service_client_guid()))
    return std::nullopt;
  const auto size = static_cast<std::int32_t>(h.size());
  if (size < 0) return std::nullopt;
  if (h.id() == 62 && raw_consumer) {
    if (size < 4) return std::nullopt;
    return 4u;
  }
  // A body beyond the protocol's bound is refused before anything is allocated for it.
  if (h.size() > kMaxBodySize) return std::nullopt;
  return h.size();
}

file_part_reply classify_file_part(std::uint32_t announced_size, std::int32_t result) {
  if (result == 0) return file_part_reply::stream;
  return announced_size == 4 ? file_part_reply::deliver : file_part_reply::refuse;
}

std::shared_ptr<CZNQMessenger> CZNQMessenger::create(asio::io_context& io) {
  return std::make_shared<CZNQMessenger>(private_tag{}, io);
}

CZNQMessenger::CZNQMessenger(private_tag, asio::io_context& io) : io_(io), resolver_(io) {}

CZNQMessenger::CZNQMessenger(const CZNQMessenger& other)
    : std::enable_shared_from_this<CZNQMessenger>(), io_(other.io_), resolver_(other.io_) {
  const lock l(other.mutex_);
  query_ = other.query_;
  on_message_ = other.on_message_;
  on_error_ = other.on_error_;
  get_buffer = other.get_buffer;
  tag_ = other.tag_;
}

CZNQMessenger::~CZNQMessenger() { close(); }

void CZNQMessenger::connect(const std::string& host, int port, const GUID& tag, message_handler on_message,
                            error_handler on_error) {
  const lock l(mutex_);
  if (socket_ && socket_->is_open()) throw std::runtime_error("already initialized");
  socket_ = std::make_shared<tcp::socket>(io_);
  tag_ = tag;
  query_ = std::make_shared<const query>(query{host, std::to_string(port)});
  on_message_ = std::move(on_message);
  on_error_ = std::move(on_error);
  closed_ = false;
  reset_states();
  start_resolve();
}

void CZNQMessenger::start_resolve() {
  const std::weak_ptr<CZNQMessenger> weak = weak_from_this();
  // IPv4 stream sockets over TCP, every matching address.
  resolver_.async_resolve(tcp::v4(), query_->host, query_->port, tcp::resolver::all_matching,
                          [weak](const error_code& ec, const tcp::resolver::results_type& endpoints) {
                            if (const auto self = weak.lock()) self->on_resolve(ec, endpoints);
                          });
}

void CZNQMessenger::on_resolve(const error_code& ec, const tcp::resolver::results_type& endpoints) {
  const lock l(mutex_);
  if (ec == asio::error::operation_aborted || closed_) return;
  if (ec) return fail(ec, false);
  if (!socket_ || socket_->is_open()) return;
  const std::weak_ptr<CZNQMessenger> weak = weak_from_this();
  const std::shared_ptr<tcp::socket> s = socket_;
  // The endpoints in their order; the first that accepts wins.
  asio::async_connect(*s, endpoints, [weak, s](const error_code& e, const tcp::endpoint&) {
    if (const auto self = weak.lock()) self->on_connect(s, e);
  });
}

bool CZNQMessenger::current(const std::shared_ptr<tcp::socket>& s, const error_code& ec) const {
  return ec != asio::error::operation_aborted && !closed_ && s == socket_;
}

void CZNQMessenger::on_connect(const std::shared_ptr<tcp::socket>& s, const error_code& ec) {
  const lock l(mutex_);
  if (!current(s, ec)) return;
  if (ec) return fail(ec, true);
  // A running series has done its work.
  if (reconnect_timer_) {
    reconnect_timer_->cancel();
    reconnect_timer_.reset();
  }
  attempt_pending_ = false;
  // A dispatcher that vanishes without a word is found by keep-alive, the only check of a dead
  // peer: nothing here times out.
  error_code ignored;
  s->set_option(asio::socket_base::keep_alive(true), ignored);
  // A frame's header and body go out as two writes: without this the body waits for the
  // header's acknowledgement, which the peer delays.
  s->set_option(tcp::no_delay(true), ignored);
  const int fd = s->native_handle();
  int idle = kMessengerKeepAliveIdleMs / 1000, interval = kMessengerKeepAliveIntervalMs / 1000,
      probes = kMessengerKeepAliveProbes;
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
  writing_ = false;
  start_write();
  start_read();
}

// Read sequence ------------------------------------------------------------------------------

void CZNQMessenger::start_read() {
  if (closed_ || !socket_) return;
  read_state_ = 1;
  incoming_ = boost::make_shared<CMessage>();
  const std::weak_ptr<CZNQMessenger> weak = weak_from_this();
  const std::shared_ptr<tcp::socket> s = socket_;
  asio::async_read(*s, asio::buffer(incoming_->header(), kHeaderSize), [weak, s](const error_code& ec, std::size_t) {
    if (const auto self = weak.lock()) self->on_header(s, ec);
  });
}

void CZNQMessenger::on_header(const std::shared_ptr<tcp::socket>& s, const error_code& ec) {
  const lock l(mutex_);
  if (!current(s, ec)) return;
  if (ec) return fail(ec, true);
  CMessage& m = *incoming_;
  announced_ = m.size();
  const std::optional<std::uint32_t> body = reply_body_length(m, tag_, static_cast<bool>(get_buffer));
  if (!body) return fail(errc::make_error_code(errc::bad_message), true);
  // The raw bytes of a file part go to the consumer, not into the frame.
  m.set_size(*body);
  const std::uint32_t size = *body;
  if (size == 0) return after_body();
  read_state_ = 2;
  m.body().assign(m.size(), 0);
  const std::weak_ptr<CZNQMessenger> weak = weak_from_this();
  asio::async_read(*s, asio::buffer(m.body()), [weak, s](const error_code& e, std::size_t) {
    if (const auto self = weak.lock()) self->on_body(s, e);
  });
}

void CZNQMessenger::on_body(const std::shared_ptr<tcp::socket>& s, const error_code& ec) {
  const lock l(mutex_);
  if (!current(s, ec)) return;
  if (ec) return fail(ec, true);
  after_body();
}

void CZNQMessenger::after_body() {
  CMessage& m = *incoming_;
  if (m.id() == 62 && get_buffer) {
    std::int32_t result = 1;
    if (m.body().size() >= 4) std::memcpy(&result, m.body().data(), 4);
    switch (classify_file_part(announced_, result)) {
      case file_part_reply::stream:
        read_state_ = 3;
        return next_raw(0);
      case file_part_reply::refuse:
        return fail(errc::make_error_code(errc::bad_message), true);
      case file_part_reply::deliver:
        break;
    }
  }
  deliver();
}

void CZNQMessenger::next_raw(std::uint64_t received) {
  const asio::mutable_buffer b = get_buffer(received);
  if (b.size() == 0) return start_read();
  const std::weak_ptr<CZNQMessenger> weak = weak_from_this();
  const std::shared_ptr<tcp::socket> s = socket_;
  // One receive; it may fill less than the buffer.
  s->async_read_some(b, [weak, s](const error_code& ec, std::size_t n) {
    if (const auto self = weak.lock()) self->on_raw(s, ec, n);
  });
}

void CZNQMessenger::on_raw(const std::shared_ptr<tcp::socket>& s, const error_code& ec, std::size_t n) {
  const lock l(mutex_);
  if (!current(s, ec)) return;
  if (ec) return fail(ec, true);
  next_raw(n);
}

void CZNQMessenger::deliver() {
  if (on_message_) {
    // The owner's handler runs on the I/O context without the lock.
    asio::post(io_, [h = on_message_, f = incoming_] { h(f); });
  }
  start_read();
}

// Write sequence -----------------------------------------------------------------------------

void CZNQMessenger::send(const message_ptr& frame) {
  if (!frame) return;
  const lock l(mutex_);
  if (closed_) return;
  frame->set_size(static_cast<std::uint32_t>(frame->archive().size()));
  if (send_queue_.size() > kMessengerQueueLimit) {
    // Frames of id 2 make room first; the front one may be half written and stays.
    std::deque<message_ptr> kept;
    kept.push_back(send_queue_.front());
    for (std::size_t i = 1; i < send_queue_.size(); ++i)
      if (send_queue_[i]->id() != 2) kept.push_back(send_queue_[i]);
    if (kept.size() > send_queue_.size() / 2) {
      send_queue_.resize(1);
      return fail(errc::make_error_code(errc::argument_list_too_long), true);
    }
    send_queue_.swap(kept);
  }
  send_queue_.push_back(frame);
  if (!writing_) start_write();
}

void CZNQMessenger::start_write() {
  if (closed_) return;
  writing_ = true;
  if (send_queue_.empty() || !socket_) {
    writing_ = false;
    return;
  }
  write_state_ = 1;
  const message_ptr m = send_queue_.front();
  const std::weak_ptr<CZNQMessenger> weak = weak_from_this();
  const std::shared_ptr<tcp::socket> s = socket_;
  asio::async_write(*s, asio::buffer(m->header(), kHeaderSize), [weak, s, m](const error_code& ec, std::size_t) {
    if (const auto self = weak.lock()) self->on_write_header(s, ec);
  });
}

void CZNQMessenger::on_write_header(const std::shared_ptr<tcp::socket>& s, const error_code& ec) {
  const lock l(mutex_);
  if (!current(s, ec)) return;
  if (ec) return fail(ec, true);
  const message_ptr m = send_queue_.front();
  if (m->size() == 0) return on_write_body(s, {});
  write_state_ = 2;
  const std::weak_ptr<CZNQMessenger> weak = weak_from_this();
  asio::async_write(*s, asio::buffer(m->archive().data(), m->size()), [weak, s, m](const error_code& e, std::size_t) {
    if (const auto self = weak.lock()) {
      const lock l2(self->mutex_);
      if (!self->current(s, e)) return;
      if (e) return self->fail(e, true);
      self->on_write_body(s, e);
    }
  });
}

// Runs with the lock held, after the frame's last byte went out.
void CZNQMessenger::on_write_body(const std::shared_ptr<tcp::socket>&, const error_code&) {
  send_queue_.pop_front();
  start_write();
}

// Failure and reconnect ----------------------------------------------------------------------

void CZNQMessenger::fail(const error_code& ec, bool reconnect_possible) {
  if (ec == asio::error::operation_aborted || closed_) return;
  if (schedule_attempt()) return;
  close_socket();
  if (on_error_) {
    // Posted: the owner hears of the failure after the call or completion that met it.
    asio::post(io_, [h = on_error_, self = weak_from_this().lock(), ec, possible = reconnect_possible && attempts_left_ >= 0] {
      h(self, ec, possible);
    });
  }
}

void CZNQMessenger::reconnect(const message_ptr& first, std::uint64_t max_delay_us, std::int32_t attempts) {
  const lock l(mutex_);
  if (reconnect_timer_) throw std::runtime_error("reconnect already in progress");
  if (socket_ && socket_->is_open()) throw std::runtime_error("already connected");
  if (!query_)
    throw std::runtime_error("reconnect is possible only if previously connection was successfully established");
  if (first && (send_queue_.empty() || send_queue_.front()->id() != first->id())) send_queue_.push_front(first);
  attempts_left_ = attempts;
  max_delay_ = std::chrono::microseconds(static_cast<std::int64_t>(std::min<std::uint64_t>(max_delay_us, INT64_MAX)));
  current_delay_ = std::chrono::microseconds(1000000);
  reconnect_timer_ = std::make_shared<asio::steady_timer>(io_);
  closed_ = false;
  reset_states();
  schedule_attempt();
}

bool CZNQMessenger::schedule_attempt() {
  if (!reconnect_timer_) return false;
  if (attempt_pending_) return true;
  if (attempts_left_ < 0) return false;
  --attempts_left_;
  attempt_pending_ = true;
  writing_ = true;
  reset_states();
  // The failed socket goes, with whatever it still had running.
  if (socket_ && socket_->is_open()) {
    error_code ignored;
    socket_->close(ignored);
  }
  socket_ = std::make_shared<tcp::socket>(io_);
  const std::shared_ptr<asio::steady_timer> t = reconnect_timer_;
  t->expires_after(std::min(current_delay_, max_delay_));
  const std::weak_ptr<CZNQMessenger> weak = weak_from_this();
  t->async_wait([weak, t](const error_code& ec) {
    if (const auto self = weak.lock()) self->on_timer(ec);
  });
  return true;
}

void CZNQMessenger::on_timer(const error_code& ec) {
  const lock l(mutex_);
  if (ec == asio::error::operation_aborted || closed_) return;
  attempt_pending_ = false;
  if (ec) return;
  start_resolve();
  current_delay_ = next_reconnect_delay(current_delay_, max_delay_);
}

void CZNQMessenger::close_socket() {
  writing_ = true;
  closed_ = true;
  resolver_.cancel();
  if (reconnect_timer_) {
    reconnect_timer_->cancel();
    reconnect_timer_.reset();
  }
  attempt_pending_ = false;
  if (socket_) {
    error_code ignored;
    socket_->shutdown(tcp::socket::shutdown_both, ignored);
    socket_->close(ignored);
    socket_.reset();
  }
  reset_states();
}

void CZNQMessenger::close() {
  const lock l(mutex_);
  close_socket();
  send_queue_.clear();
}

bool CZNQMessenger::is_connected() const {
  const lock l(mutex_);
  return socket_ && socket_->is_open();
}

bool CZNQMessenger::is_same_endpoint(const std::string& host, int port, const GUID& tag) const {
  const lock l(mutex_);
  return query_ && query_->host == host && query_->port == std::to_string(port) && tag == tag_;
}

std::string CZNQMessenger::endpoint_text() const {
  const lock l(mutex_);
  return query_ ? query_->port + "@" + query_->host : std::string();
}

int CZNQMessenger::native_socket() const {
  const lock l(mutex_);
  return socket_ && socket_->is_open() ? socket_->native_handle() : -1;
}

std::size_t CZNQMessenger::queued() const {
  const lock l(mutex_);
  return send_queue_.size();
}

}  // namespace calvora
