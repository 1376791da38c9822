// Listening server and the first frame of every connection.
#include "remote/dispatcher/tcp_server.h"

#include <algorithm>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include "remote/dispatcher/dispatcher.h"
#include "remote/dispatcher/log.h"
#include "wire/message.h"
#include "wire/settings.h"
#include "remote/dispatcher/tcp_connection.h"

namespace asio = boost::asio;
using asio::ip::tcp;

tcp_server::tcp_server(const std::string& address, unsigned short port, boost::shared_ptr<dispatcher> core,
                       std::shared_ptr<processor> proc)
    : core_(std::move(core)),
      processor_(std::move(proc)),
      acceptor_(processor_->io()),
      backoff_timer_(processor_->io()),
      handshake_timer_(processor_->io()) {
  const tcp::endpoint endpoint(asio::ip::make_address(address), port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  // The accepts made in a completion handler must never wait.
  acceptor_.non_blocking(true);
  pool_ = boost::make_shared<buffer>(dispatcher_settings::buffer_size(), dispatcher_settings::buffers_count(),
                                     processor_->io());
  handshake_timeout_ = dispatcher_settings::handshake_timeout();
  handshaking_limit_ = static_cast<std::size_t>(dispatcher_settings::max_handshaking_connections());
  read_ahead_ = dispatcher_settings::buffers_per_connection();
  stall_timeout_ = dispatcher_settings::stall_timeout();
  dlog(0, description() + " created");
  start_accept();
}

tcp_server::~tcp_server() { close(); }

void tcp_server::close() {
  std::lock_guard<std::mutex> lock(acceptor_mutex_);
  closing_ = true;
  boost::system::error_code ec;
  acceptor_.close(ec);
  backoff_timer_.cancel();
  std::lock_guard<std::mutex> hs(handshake_mutex_);
  handshake_timer_.cancel();
  handshakes_.clear();
}

unsigned short tcp_server::port() const {
  boost::system::error_code ec;
  return acceptor_.local_endpoint(ec).port();
}

std::string tcp_server::description() {
  boost::system::error_code ec;
  auto ep = acceptor_.local_endpoint(ec);
  if (ec) return "[server:" + ec.message() + "]";
  std::string address = ep.address().to_string(ec);
  if (ec) return "[server:" + std::to_string(ep.port()) + "@" + ec.message() + "]";
  return "[server:" + std::to_string(ep.port()) + "@" + address + "]";
}

void tcp_server::start_accept() {
  std::lock_guard<std::mutex> lock(acceptor_mutex_);
  if (closing_) return;
  auto c = boost::make_shared<tcp_connection>(processor_->connection_io(), pool_, read_ahead_, stall_timeout_);
  acceptor_.async_accept(c->socket(),
                         [this, c](const boost::system::error_code& ec) { handle_accept(c, ec); });
}

void tcp_server::handle_accept(const boost::shared_ptr<tcp_connection>& c,
                               const boost::system::error_code& ec) {
  if (closing_) return;
  if (ec == asio::error::no_descriptors || ec == boost::system::errc::too_many_files_open_in_system ||
      ec == asio::error::no_buffer_space || ec == asio::error::no_memory) {
    constexpr std::chrono::milliseconds kFirst{50}, kLongest{1000};
    // The line may be lost now (the log needs a descriptor too); its end is logged as well.
    if (backoff_.count() == 0) {
      dlog(1, description() + " can't accept: " + ec.message() + "; accepting again after a pause");
      paused_for_ = ec.message();
    }
    backoff_ = backoff_.count() == 0 ? kFirst : std::min(backoff_ * 2, kLongest);
    std::lock_guard<std::mutex> lock(acceptor_mutex_);
    if (closing_) return;
    backoff_timer_.expires_after(backoff_);
    backoff_timer_.async_wait([this](const boost::system::error_code& e) {
      if (!e) start_accept();
    });
    return;
  }
  if (ec) {
    dlog(1, c->name() + " initialization error: " + ec.message());
    start_accept();
    return;
  }
  if (backoff_.count() != 0)
    dlog(1, description() + " accepting again after a pause: can't accept: " + paused_for_);
  backoff_ = std::chrono::milliseconds{0};
  // Connections already waiting are taken here as well: an accept that completes at once is
  // otherwise handed to another thread, one wake-up per connection. A few at a time, so that
  // the first frames of those taken are not held up for long.
  constexpr int kTakenAtOnce = 8;
  boost::shared_ptr<tcp_connection> taken[kTakenAtOnce];
  int n = 0;
  taken[n++] = c;
  {
    std::lock_guard<std::mutex> lock(acceptor_mutex_);
    while (n < kTakenAtOnce && !closing_) {
      auto next = boost::make_shared<tcp_connection>(processor_->connection_io(), pool_, read_ahead_, stall_timeout_);
      boost::system::error_code e;
      acceptor_.accept(next->socket(), e);
      // Nothing waiting (or a failure, which the waiting accept below reports and handles).
      if (e) break;
      taken[n++] = std::move(next);
    }
  }
  // The next connection is accepted (on another thread) while these are set up; the
  // server's own fields are not touched below.
  start_accept();
  for (int i = 0; i < n; ++i) serve(taken[i]);
}

void tcp_server::serve(const boost::shared_ptr<tcp_connection>& c) {
  boost::system::error_code ignored;
  c->socket().set_option(tcp::no_delay(true), ignored);
  c->socket().set_option(asio::socket_base::keep_alive(true), ignored);
  c->name();  // the description is fixed while the socket is open
  auto frame = boost::make_shared<CMessage>();
  // The timer runs until the whole first frame has arrived: a peer that sends a valid
  // header and then stalls is closed as well.
  start_handshake_timer(c);
  // Held weakly by what waits on the connection's own context: at the end that context goes
  // after others, and the core's last holder would close their sockets with it.
  boost::weak_ptr<dispatcher> core = core_;
  c->read_exact(frame->header(), kHeaderSize, [c, frame, core](const boost::system::error_code& ec) {
    handle_read_header(ec, c, frame, core);
  });
}

void tcp_server::handle_read_header(const boost::system::error_code& ec,
                                    const boost::shared_ptr<tcp_connection>& c,
                                    const boost::shared_ptr<CMessage>& frame,
                                    const boost::weak_ptr<dispatcher>& core) {
  if (ec) return dlog(1, c->name() + " initialization error: " + ec.message());
  if (!is_valid_header(*frame)) {
    c->handshake_done();
    c->close();
    return dlog(1, c->name() + " initialization error: invalid message header");
  }
  if (frame->size() > kMaxFirstFrameBody) {
    c->handshake_done();
    c->close();
    return dlog(1, c->name() + " initialization error: first frame of " + std::to_string(frame->size()) +
                       " bytes, more than " + std::to_string(kMaxFirstFrameBody));
  }
  read_first_body(c, frame, [c, frame, core](const boost::system::error_code& e) {
    handle_read_body(e, c, frame, core);
  });
}

void tcp_server::handle_read_body(const boost::system::error_code& ec,
                                  const boost::shared_ptr<tcp_connection>& c,
                                  const boost::shared_ptr<CMessage>& frame,
                                  const boost::weak_ptr<dispatcher>& core) {
  if (ec) return dlog(1, c->name() + " initialization error: " + ec.message());
  c->handshake_done();
  auto self = core.lock();
  if (!self) return;
  // The core's work runs on the shared threads (here already when the frame was there at
  // the accept), never on the connection's context, whose one thread serves other sockets.
  asio::dispatch(self->proc()->io(), [c, frame, self] { self->on_first_message(c, frame); });
}

void tcp_server::read_first_body(const boost::shared_ptr<tcp_connection>& c, const boost::shared_ptr<CMessage>& frame,
                                 std::function<void(const boost::system::error_code&)> done) {
  // The body grows with the bytes that arrive, a piece at a time: a header that announces a
  // large body and then says nothing holds no more than one piece, however many such wait.
  constexpr std::size_t kPiece = 64 * 1024;
  const std::size_t have = frame->body().size();
  const std::size_t want = static_cast<std::size_t>(frame->size());
  if (have >= want) return done({});
  const std::size_t piece = std::min(kPiece, want - have);
  frame->body().resize(have + piece);
  c->read_exact(frame->body().data() + have, piece,
                [c, frame, done = std::move(done)](const boost::system::error_code& ec) mutable {
                  if (ec) return done(ec);
                  read_first_body(c, frame, std::move(done));
                });
}

void tcp_server::start_handshake_timer(const boost::shared_ptr<tcp_connection>& c) {
  const auto limit = std::chrono::seconds(handshake_timeout_ < 0 ? 0 : handshake_timeout_);
  boost::shared_ptr<tcp_connection> evicted;
  {
    std::lock_guard<std::mutex> lock(handshake_mutex_);
    if (closing_) return;
    if (handshakes_.size() >= handshaking_limit_) {
      // Entries of connections that have their first frame or are gone go first; when all
      // still wait, the one that has waited longest makes room: a newcomer is served however
      // many connections sit silent.
      std::erase_if(handshakes_, [](const pending_handshake& p) {
        auto live = p.connection.lock();
        return !live || !live->awaiting_handshake();
      });
      if (handshakes_.size() >= handshaking_limit_) {
        evicted = handshakes_.front().connection.lock();
        handshakes_.pop_front();
      }
    }
    handshakes_.push_back({c, std::chrono::steady_clock::now() + limit});
    if (!handshake_armed_) arm_handshake_timer();
  }
  if (evicted) {
    dlog(1, evicted->name() + " initialization error: closed for a newer connection, " +
                std::to_string(handshaking_limit_) + " wait for their first frame");
    evicted->handshake_expired();
  }
}

void tcp_server::arm_handshake_timer() {
  handshake_armed_ = true;
  handshake_timer_.expires_at(handshakes_.front().deadline);
  handshake_timer_.async_wait([this](const boost::system::error_code& ec) { handle_handshake_timeout(ec); });
}

void tcp_server::handle_handshake_timeout(const boost::system::error_code& ec) {
  std::vector<boost::shared_ptr<tcp_connection>> expired;
  {
    std::lock_guard<std::mutex> lock(handshake_mutex_);
    handshake_armed_ = false;
    if (ec == asio::error::operation_aborted || closing_) return;
    const auto now = std::chrono::steady_clock::now();
    while (!handshakes_.empty() && handshakes_.front().deadline <= now) {
      if (auto c = handshakes_.front().connection.lock()) expired.push_back(std::move(c));
      handshakes_.pop_front();
    }
    if (!handshakes_.empty()) arm_handshake_timer();
  }
  for (auto& c : expired) c->handshake_expired();
}
