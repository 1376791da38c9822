// The messenger's send queue, reconnection and failure reports on an I/O context, against a
// loopback peer of the test's making: frames sent while the dispatcher is away arrive after the
// reconnection, in order and once each; close() empties the queue; a full queue gives up unless
// frames of id 2 make room; failures reach on_error with their reason; a refused call changes
// nothing; a reconnect's first frame goes ahead of the queue unless the front has its id; a
// failed part reply that carries data is refused; keep-alive is the dead-peer check.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "wire/message.h"
#include "wire/messenger.h"
#include "wire/tests/fake_dispatcher.h"
#include "remote/queue/tests/messenger_owner.h"

using namespace ZNQCoreMessageUtils;
using calvora::CZNQMessenger;
using calvora_test::closed_loopback_port;
using calvora_test::listen_on_loopback;
namespace errc = boost::system::errc;
using boost::system::error_code;

namespace messenger_test {

using namespace messenger_testing;

constexpr std::uint64_t kQuickUs = 1000;          // a series' waits: 1 ms

std::string int32_text(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A listening socket on the given loopback port.
int listen_on_port(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct seen {
  int connection;  // 1 for the first accepted connection
  std::int32_t id;
  std::string body;
  bool operator==(const seen&) const = default;
};

// Accepts connections one after another and records every frame. It answers a greeting (29)
// with result 0 under the ordinary tag, or under the tag it is given; drop() ends the
// connection it serves.
class loopback_peer {
 public:
  explicit loopback_peer(int port = 0) {
    if (port == 0)
      fd_ = listen_on_loopback(port_);
    else
      fd_ = listen_on_port(port_ = port);
    thread_ = std::thread([this] { serve(); });
  }
  ~loopback_peer() {
    ::shutdown(fd_, SHUT_RDWR);
    drop();
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }
  void answer_with_tag(const GUID& tag) {
    std::lock_guard g(m_);
    tag_ = tag;
  }
  void drop() {
    std::lock_guard g(m_);
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
  }
  /// Sends these bytes to the client it serves; with `then_close`, its side ends after them.
  bool send_raw(const std::string& bytes, bool then_close = false) {
    std::unique_lock g(m_);
    if (!cv_.wait_for(g, kGate, [&] { return client_ >= 0; })) return false;
    const bool ok = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    if (then_close) ::shutdown(client_, SHUT_WR);
    return ok;
  }
  bool wait_frames(std::size_t n) {
    std::unique_lock g(m_);
    return cv_.wait_for(g, kGate, [&] { return frames_.size() >= n; });
  }
  bool wait_gone(int connection) {
    std::unique_lock g(m_);
    return cv_.wait_for(g, kGate, [&] { return ended_ >= connection; });
  }
  std::vector<seen> frames() {
    std::lock_guard g(m_);
    return frames_;
  }
  /// The frames other than greetings, in arrival order.
  std::vector<seen> requests() {
    std::vector<seen> out;
    for (auto& f : frames())
      if (f.id != 29) out.push_back(f);
    return out;
  }

 private:
  static bool read_all(int c, void* p, std::size_t n) {
    return n == 0 || ::recv(c, p, n, MSG_WAITALL) == static_cast<ssize_t>(n);
  }
  void serve() {
    for (int n = 1;; ++n) {
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      {
        std::lock_guard g(m_);
        client_ = c;
      }
      cv_.notify_all();
      for (;;) {
        CMessage h;
        if (!read_all(c, h.header(), kHeaderSize)) break;
        std::string body(h.size(), '\0');
        if (!read_all(c, body.data(), body.size())) break;
        GUID tag;
        {
          std::lock_guard g(m_);
          frames_.push_back({n, h.id(), body});
          tag = tag_;
        }
        cv_.notify_all();
        if (h.id() != 29) continue;
        DispatcherResult r{0};
        const message_ptr answer = make_frame(30, r, tag);
        std::string out(reinterpret_cast<const char*>(answer->header()), kHeaderSize);
        out.append(answer->archive().data(), answer->archive().size());
        (void)!::send(c, out.data(), out.size(), MSG_NOSIGNAL);
      }
      {
        std::lock_guard g(m_);
        client_ = -1;
        ++ended_;
      }
      ::close(c);
      cv_.notify_all();
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  int client_ = -1;
  int ended_ = 0;
  GUID tag_ = dispatcher_message_tag();
  std::vector<seen> frames_;
  std::thread thread_;
};

void connect(const std::shared_ptr<CZNQMessenger>& m, int port, owner& o) {
  m->connect("127.0.0.1", port, dispatcher_message_tag(), o.on_message(), o.on_error());
}

TEST(MessengerQueue, FramesSentWhileThePeerIsAwayArriveAfterTheReconnectionInOrderAndOnce) {
  io_threads io;
  loopback_peer peer;
  owner o;
  o.on_failure = [](const std::shared_ptr<CZNQMessenger>& self) {
    self->reconnect(frame(29, "greeting"), kQuickUs, 100000);
  };
  const auto m = CZNQMessenger::create(io.io);
  m->send(frame(29, "greeting"));
  m->send(frame(40, "a"));
  connect(m, peer.port(), o);
  ASSERT_TRUE(peer.wait_frames(2));

  // The peer goes away; the owner's handler starts a series at once.
  peer.drop();
  ASSERT_TRUE(o.wait_errors(1));
  EXPECT_EQ(o.errors[0].ec, boost::asio::error::eof) << o.errors[0].ec.message();
  EXPECT_TRUE(o.errors[0].possible);
  // Sent while it is down: queued behind the series' greeting.
  m->send(frame(41, "b"));
  m->send(frame(42, "c"));
  ASSERT_TRUE(peer.wait_frames(2 + 3));
  m->send(frame(43, "d"));
  ASSERT_TRUE(peer.wait_frames(2 + 4));

  const std::vector<seen> want = {{1, 40, "a"}, {2, 41, "b"}, {2, 42, "c"}, {2, 43, "d"}};
  EXPECT_EQ(peer.requests(), want);
  const auto all = peer.frames();
  EXPECT_EQ(all[0], (seen{1, 29, "greeting"}));
  EXPECT_EQ(all[2], (seen{2, 29, "greeting"}));
  EXPECT_TRUE(wait_drained(*m)) << m->queued() << " frames still queued";
  EXPECT_EQ(o.error_count(), 1u);  // the attempt that connected told nothing
  m->close();
}

TEST(MessengerQueue, CloseEmptiesTheQueueAndDropsFramesUntilTheNextConnect) {
  io_threads io;
  loopback_peer peer;
  owner o;
  {
    const auto m = CZNQMessenger::create(io.io);
    for (const char* t : {"a", "b", "c"}) m->send(frame(40, t));
    EXPECT_EQ(m->queued(), 3u);
    m->close();
    EXPECT_EQ(m->queued(), 0u);
    m->send(frame(41, "dropped"));
    EXPECT_EQ(m->queued(), 0u);
    connect(m, peer.port(), o);
    m->send(frame(42, "sent"));
    ASSERT_TRUE(peer.wait_frames(1));
    m->close();
    m->send(frame(43, "never"));
    EXPECT_EQ(m->queued(), 0u);
    ASSERT_TRUE(peer.wait_gone(1));
  }
  EXPECT_EQ(peer.requests(), (std::vector<seen>{{1, 42, "sent"}}));
  EXPECT_EQ(o.error_count(), 0u);  // the owner's own close tells nothing
}

TEST(MessengerQueue, AFullQueueDropsFramesOfId2FirstAndGivesUpWhenThatDoesNotHalveIt) {
  // Behind the front frame, `plain` frames of other ids, the rest of id 2, mixed.
  constexpr std::size_t kLimit = calvora::kMessengerQueueLimit;
  constexpr std::size_t kHalf = (kLimit + 1) / 2;
  struct {
    const char* name;
    std::size_t plain;
    bool taken;
  } cases[] = {
      {"none of id 2", kLimit, false},
      {"one frame above half kept", kHalf, false},
      {"exactly half kept", kHalf - 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boost::asio::io_context io;  // run only once the sends have returned
    owner o;
    const int nobody = closed_loopback_port();
    const auto m = CZNQMessenger::create(io);
    m->send(frame(40, "front"));
    connect(m, nobody, o);
    const message_ptr plain = frame(40, "p"), two = frame(2, "2");
    std::size_t placed = 0;
    for (std::size_t i = 1; i <= kLimit; ++i) {
      const bool is_plain = placed < c.plain && (i % 2 == 1 || kLimit - i < c.plain - placed);
      if (is_plain) ++placed;
      m->send(is_plain ? plain : two);
    }
    ASSERT_EQ(placed, c.plain);
    ASSERT_EQ(m->queued(), kLimit + 1);
    m->send(frame(45, "last"));
    EXPECT_EQ(m->queued(), c.taken ? 1 + c.plain + 1 : 1);
    io.poll();  // runs what is posted, without waiting for the connection
    std::size_t too_long = 0;
    for (const auto& e : o.errors) too_long += e.ec == errc::make_error_code(errc::argument_list_too_long);
    EXPECT_EQ(too_long, c.taken ? 0u : 1u);
    m->close();
  }
}

TEST(MessengerQueue, FailuresReachOnErrorWithTheirReason) {
  GUID odd{};
  odd.Data1 = 0x12345678;
  struct {
    const char* name;
    std::function<void(const std::shared_ptr<CZNQMessenger>&, owner&, loopback_peer&)> run;
    std::size_t report;  // the report that tells it (0-based)
    error_code ec;
    bool possible;
  } cases[] = {
      {"a refused connection",
       [](const std::shared_ptr<CZNQMessenger>& m, owner& o, loopback_peer&) { connect(m, closed_loopback_port(), o); },
       0, boost::asio::error::connection_refused, true},
      {"a series of one attempt",
       [](const std::shared_ptr<CZNQMessenger>& m, owner& o, loopback_peer&) {
         connect(m, closed_loopback_port(), o);
         ASSERT_TRUE(o.wait_errors(1));
         m->reconnect(frame(29, "greeting"), kQuickUs, 0);
       },
       1, boost::asio::error::connection_refused, false},
      {"a series that used its attempts",
       [](const std::shared_ptr<CZNQMessenger>& m, owner& o, loopback_peer&) {
         connect(m, closed_loopback_port(), o);
         ASSERT_TRUE(o.wait_errors(1));
         m->reconnect(frame(29, "greeting"), kQuickUs, 5);
       },
       1, boost::asio::error::connection_refused, false},
      {"a reply of another tag",
       [&odd](const std::shared_ptr<CZNQMessenger>& m, owner& o, loopback_peer& p) {
         p.answer_with_tag(odd);
         connect(m, p.port(), o);
         m->send(frame(29, "greeting"));
       },
       0, errc::make_error_code(errc::bad_message), true},
      {"the peer hangs up",
       [](const std::shared_ptr<CZNQMessenger>& m, owner& o, loopback_peer& p) {
         connect(m, p.port(), o);
         m->send(frame(29, "greeting"));
         ASSERT_TRUE(o.wait_messages(1));
         p.drop();
       },
       0, boost::asio::error::eof, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    io_threads io;
    loopback_peer peer;
    owner o;
    const auto m = CZNQMessenger::create(io.io);
    c.run(m, o, peer);
    ASSERT_TRUE(o.wait_errors(c.report + 1));
    const std::lock_guard g(o.m);
    ASSERT_EQ(o.errors.size(), c.report + 1);  // the attempts of a series are silent
    EXPECT_EQ(o.errors[c.report].ec, c.ec) << o.errors[c.report].ec.message();
    EXPECT_EQ(o.errors[c.report].possible, c.possible);
    EXPECT_FALSE(m->is_connected());
  }
}

TEST(MessengerQueue, RefusedCallsThrowTheirTextAndChangeNothing) {
  struct {
    const char* name;
    bool connected;  // connected to the peer before the call
    std::function<void(CZNQMessenger&, int port)> call;
    const char* text;
  } cases[] = {
      {"connect while connected", true,
       [](CZNQMessenger& m, int port) { m.connect("127.0.0.1", port, dispatcher_message_tag(), {}, {}); },
       "already initialized"},
      {"reconnect while connected", true,
       [](CZNQMessenger& m, int) { m.reconnect(frame(29, "first"), kQuickUs, 3); }, "already connected"},
      {"reconnect before any connect", false,
       [](CZNQMessenger& m, int) { m.reconnect(frame(29, "first"), kQuickUs, 3); },
       "reconnect is possible only if previously connection was successfully established"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    io_threads io;
    loopback_peer peer;
    owner o;
    const auto m = CZNQMessenger::create(io.io);
    if (c.connected) {
      connect(m, peer.port(), o);
      m->send(frame(29, "greeting"));
      ASSERT_TRUE(o.wait_messages(1));
    } else {
      m->send(frame(40, "kept"));
    }
    const int fd = m->native_socket();
    const std::size_t queued = m->queued();
    try {
      c.call(*m, peer.port());
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
    EXPECT_EQ(m->native_socket(), fd);
    EXPECT_EQ(m->queued(), queued);
    EXPECT_EQ(o.error_count(), 0u);
    if (c.connected) {
      // The connection still serves.
      m->send(frame(41, "after"));
      ASSERT_TRUE(peer.wait_frames(2));
      EXPECT_EQ(peer.requests(), (std::vector<seen>{{1, 41, "after"}}));
    }
    m->close();
  }
}

TEST(MessengerQueue, ReconnectPutsItsFirstFrameAheadOfTheQueuedOnesUnlessTheFrontHasItsId) {
  struct {
    const char* name;
    std::vector<std::int32_t> queued;  // ids of the frames waiting before the reconnect
    std::int32_t first;                // 0: no first frame
    std::vector<std::int32_t> arrive;
  } cases[] = {
      {"another id in front", {40, 43}, 29, {29, 40, 43}},
      {"the same id in front", {29, 43}, 29, {29, 43}},
      {"the same id further back", {40, 29}, 29, {29, 40, 29}},
      {"nothing queued", {}, 29, {29}},
      {"no first frame", {40, 43}, 0, {40, 43}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    io_threads io;
    owner o;
    const int port = closed_loopback_port();
    const auto m = CZNQMessenger::create(io.io);
    for (std::int32_t id : c.queued) m->send(frame(id, "queued"));
    connect(m, port, o);
    ASSERT_TRUE(o.wait_errors(1));  // refused: the queue stays
    ASSERT_EQ(m->queued(), c.queued.size());
    loopback_peer peer(port);
    message_ptr first;
    if (c.first != 0) first = frame(c.first, "first");
    m->reconnect(first, kQuickUs, 100);
    ASSERT_TRUE(peer.wait_frames(c.arrive.size()));
    std::vector<std::int32_t> ids;
    for (auto& f : peer.frames()) ids.push_back(f.id);
    EXPECT_EQ(ids, c.arrive);
    EXPECT_EQ(o.error_count(), 1u);
    m->close();
  }
}

TEST(MessengerQueue, ASeriesThatConnectsOnALaterAttemptTellsNothing) {
  io_threads io;
  owner o;
  const int port = closed_loopback_port();
  const auto m = CZNQMessenger::create(io.io);
  m->send(frame(40, "waiting"));
  connect(m, port, o);
  ASSERT_TRUE(o.wait_errors(1));
  m->reconnect(frame(29, "greeting"), kQuickUs, 100000);
  // Its first attempts are refused; once something listens, one connects.
  loopback_peer peer(port);
  ASSERT_TRUE(peer.wait_frames(2));
  EXPECT_EQ(peer.frames(), (std::vector<seen>{{1, 29, "greeting"}, {1, 40, "waiting"}}));
  EXPECT_EQ(o.error_count(), 1u);
  EXPECT_TRUE(m->is_connected());
  m->close();
}

TEST(MessengerQueue, RepliesMayCarryTheTagGivenToConnect) {
  io_threads io;
  loopback_peer peer;
  GUID own{};
  own.Data1 = 0x0BADF00D;
  peer.answer_with_tag(own);
  owner o;
  const auto m = CZNQMessenger::create(io.io);
  m->connect("127.0.0.1", peer.port(), own, o.on_message(), o.on_error());
  m->send(frame(29, "greeting"));
  ASSERT_TRUE(o.wait_messages(1));
  EXPECT_EQ(o.messages[0]->id(), 30);
  EXPECT_TRUE(m->is_same_endpoint("127.0.0.1", peer.port(), own));
  EXPECT_FALSE(m->is_same_endpoint("127.0.0.1", peer.port(), dispatcher_message_tag()));
  EXPECT_FALSE(m->is_same_endpoint("127.0.0.1", peer.port() + 1, own));
  EXPECT_FALSE(m->is_same_endpoint("localhost", peer.port(), own));
  EXPECT_EQ(m->endpoint_text(), std::to_string(peer.port()) + "@127.0.0.1");
  EXPECT_EQ(o.error_count(), 0u);
  m->close();
}

namespace {
// A file-part reply (62): its header announcing `size`, the result word, then `data`.
std::string part_reply(std::uint32_t size, std::int32_t result, const std::string& data) {
  CMessage h;
  h.set_tag(dispatcher_message_tag());
  h.set_id(62);
  h.set_size(size);
  std::string out(reinterpret_cast<const char*>(h.header()), kHeaderSize);
  return out + int32_text(result) + data;
}
}  // namespace

// A part reply carries data only when it succeeded: a failed one without data is delivered, a
// good one streams its bytes to the consumer, a failed one that announces data is refused before
// its data could be read as the next frame.
TEST(MessengerQueue, AFailedPartReplyThatCarriesDataIsRefused) {
  io_threads io;
  loopback_peer peer;
  owner o;
  const auto m = CZNQMessenger::create(io.io);
  std::mutex mu;
  std::string raw;
  char buf[8];
  std::size_t left = 0;
  m->get_buffer = [&](std::uint64_t received) {
    const std::lock_guard g(mu);
    raw.append(buf, received);
    if (received == 0) left = 3;
    left -= received;
    return left ? boost::asio::mutable_buffer(buf, left) : boost::asio::mutable_buffer();
  };
  connect(m, peer.port(), o);
  ASSERT_TRUE(peer.send_raw(part_reply(4, 5, "")));
  ASSERT_TRUE(o.wait_messages(1));
  EXPECT_EQ(o.messages[0]->id(), 62);
  EXPECT_EQ(std::string(o.messages[0]->body().begin(), o.messages[0]->body().end()), int32_text(5));
  ASSERT_TRUE(peer.send_raw(part_reply(7, 0, "abc") + part_reply(4, 6, "")));
  ASSERT_TRUE(o.wait_messages(2));
  {
    const std::lock_guard g(mu);
    EXPECT_EQ(raw, "abc");
  }
  // The peer's side ends after the data: a messenger that read on would see the end instead.
  ASSERT_TRUE(peer.send_raw(part_reply(8, 5, "data"), true));
  ASSERT_TRUE(o.wait_errors(1));
  EXPECT_EQ(o.errors[0].ec, errc::make_error_code(errc::bad_message)) << o.errors[0].ec.message();
  EXPECT_TRUE(o.errors[0].possible);
  EXPECT_EQ(o.messages.size(), 2u);
}

// Keep-alive finds a dead peer; frames go out without waiting for acknowledgements.
TEST(MessengerQueue, KeepAliveIsTheDeadPeerCheck) {
  io_threads io;
  loopback_peer peer;
  owner o;
  const auto m = CZNQMessenger::create(io.io);
  connect(m, peer.port(), o);
  m->send(frame(29, "greeting"));
  ASSERT_TRUE(o.wait_messages(1));  // written after the options were set
  struct opt {
    int level, name, value;
  } opts[] = {{SOL_SOCKET, SO_KEEPALIVE, 1},
              {IPPROTO_TCP, TCP_KEEPIDLE, 300},
              {IPPROTO_TCP, TCP_KEEPINTVL, 1},
              {IPPROTO_TCP, TCP_KEEPCNT, 10},
              {IPPROTO_TCP, TCP_NODELAY, 1}};
  const int fd = m->native_socket();
  ASSERT_GE(fd, 0);
  for (const auto& op : opts) {
    int v = 0;
    socklen_t len = sizeof v;
    ASSERT_EQ(::getsockopt(fd, op.level, op.name, &v, &len), 0);
    EXPECT_EQ(v, op.value) << op.name;
  }
  EXPECT_EQ(calvora::kMessengerKeepAliveIdleMs, 300000);
  EXPECT_EQ(calvora::kMessengerKeepAliveIntervalMs, 1000);
  m->close();
}

}  // namespace messenger_test
