// The asynchronous messenger on an I/O context against a loopback peer of the test's making:
// frames queued before the connection stands go out after it, in order; received frames are
// posted one by one; the raw bytes of a file part go into the consumer's buffers; rejected
// headers and a full queue end the connection with their reasons, told through a posted
// on_error; reconnect refuses what it cannot do and puts its first frame ahead of the queue.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "wire/tests/fake_dispatcher.h"
#include "remote/queue/tests/messenger_owner.h"
#include "wire/messenger.h"
#include "wire/settings.h"

using calvora::CZNQMessenger;
using calvora_test::closed_loopback_port;
using calvora_test::listen_on_loopback;
namespace errc = boost::system::errc;

namespace async_messenger_test {

using namespace messenger_testing;

// A listening loopback socket whose connections the test accepts and serves itself.
struct peer {
  int port = 0;
  int fd = listen_on_loopback(port);
  int c = -1;
  ~peer() {
    if (c >= 0) ::close(c);
    ::close(fd);
  }
  void accept() { c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }
  void hang_up() {
    ::close(c);
    c = -1;
  }
  // One frame: its header and body.
  bool read(std::int32_t& id, std::string& body) {
    CMessage h;
    if (::recv(c, h.header(), kHeaderSize, MSG_WAITALL) != static_cast<ssize_t>(kHeaderSize)) return false;
    id = h.id();
    body.assign(h.size(), 0);
    return h.size() == 0 || ::recv(c, body.data(), body.size(), MSG_WAITALL) == static_cast<ssize_t>(body.size());
  }
  void write(const GUID& tag, std::int32_t id, std::uint32_t size, const std::string& bytes) {
    CMessage h;
    h.set_tag(tag);
    h.set_id(id);
    h.set_size(size);
    std::string out(reinterpret_cast<char*>(h.header()), kHeaderSize);
    out += bytes;
    (void)!::send(c, out.data(), out.size(), MSG_NOSIGNAL);
  }
  void write(std::int32_t id, const std::string& body) {
    write(dispatcher_message_tag(), id, static_cast<std::uint32_t>(body.size()), body);
  }
};

std::string int32_text(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }


TEST(AsyncMessenger, FramesQueuedBeforeTheConnectionGoOutInOrderAfterIt) {
  io_threads io{1};
  peer p;
  owner o;
  const auto m = CZNQMessenger::create(io.io);
  m->send(frame(29, "greeting"));
  m->send(frame(60, ""));  // a frame of size 0: header only
  m->send(frame(61, "part"));
  EXPECT_EQ(m->queued(), 3u);
  m->connect("127.0.0.1", p.port, dispatcher_message_tag(), o.on_message(), o.on_error());
  p.accept();
  const std::vector<std::pair<std::int32_t, std::string>> want = {{29, "greeting"}, {60, ""}, {61, "part"}};
  for (const auto& [wid, wbody] : want) {
    std::int32_t id = 0;
    std::string body;
    ASSERT_TRUE(p.read(id, body));
    EXPECT_EQ(id, wid);
    EXPECT_EQ(body, wbody);
  }
  // A frame sent on the standing connection follows at once.
  m->send(frame(37, "remove"));
  std::int32_t id = 0;
  std::string body;
  ASSERT_TRUE(p.read(id, body));
  EXPECT_EQ(id, 37);
  EXPECT_EQ(body, "remove");
  EXPECT_TRUE(m->is_connected());
  EXPECT_THROW(
      try { m->connect("127.0.0.1", p.port, dispatcher_message_tag(), {}, {}); } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "already initialized");
        throw;
      },
      std::runtime_error);
  EXPECT_THROW(
      try { m->reconnect(nullptr, 60000000, 1); } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "already connected");
        throw;
      },
      std::runtime_error);
  EXPECT_TRUE(m->is_connected());
  EXPECT_TRUE(o.errors.empty());
}

TEST(AsyncMessenger, FramesArePostedInOrderAndFilePartsGoToTheConsumer) {
  io_threads io{1};
  peer p;
  owner o;
  const auto m = CZNQMessenger::create(io.io);
  std::string raw;  // what get_buffer took
  std::vector<std::uint64_t> calls;
  std::vector<char> buf(3);
  std::atomic<bool> empty_first{true};
  m->get_buffer = [&](std::uint64_t received) {
    calls.push_back(received);
    raw.append(buf.data(), received);
    if (empty_first || raw.size() >= 7) return boost::asio::mutable_buffer();
    return boost::asio::mutable_buffer(buf.data(), std::min<std::size_t>(buf.size(), 7 - raw.size()));
  };
  m->connect("127.0.0.1", p.port, dispatcher_message_tag(), o.on_message(), o.on_error());
  p.accept();
  p.write(30, int32_text(0));
  // A failed part: delivered with its 4-byte body.
  p.write(62, int32_text(3));
  // A part whose consumer takes nothing: the next header is read at once.
  p.write(dispatcher_message_tag(), 62, 4, int32_text(0));
  p.write(36, "x");
  ASSERT_TRUE(o.wait_messages(3));
  {
    const std::lock_guard g(o.m);
    ASSERT_EQ(o.messages.size(), 3u);
    EXPECT_EQ(o.messages[0]->id(), 30);
    EXPECT_EQ(o.messages[1]->id(), 62);
    EXPECT_EQ(std::string(o.messages[1]->body().begin(), o.messages[1]->body().end()), int32_text(3));
    EXPECT_EQ(o.messages[2]->id(), 36);
  }
  EXPECT_EQ(calls, std::vector<std::uint64_t>{0});
  // A part with seven raw bytes (the size field counts them; the messenger reads it as 4).
  empty_first = false;
  calls.clear();
  raw.clear();
  p.write(dispatcher_message_tag(), 62, 4 + 7, int32_text(0) + "abcdefg");
  p.write(dispatcher_settings::service_client_guid(), 30, 4, int32_text(0));
  ASSERT_TRUE(o.wait_messages(4));
  EXPECT_EQ(raw, "abcdefg");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), 0u);
  const std::lock_guard g(o.m);
  ASSERT_EQ(o.messages.size(), 4u);  // the raw part itself is not delivered
  EXPECT_EQ(o.messages[3]->id(), 30);
  EXPECT_TRUE(o.errors.empty());
}

TEST(AsyncMessenger, ARejectedHeaderEndsTheConnectionWithBadMessage) {
  GUID other{};
  other.Data1 = 0x12345678;
  struct header_case {
    const char* what;
    GUID tag;
    std::uint32_t size;
  };
  const header_case cases[] = {
      {"foreign tag", other, 0},
      {"negative size", dispatcher_message_tag(), 0x80000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    io_threads io{1};
    peer p;
    owner o;
    const auto m = CZNQMessenger::create(io.io);
    m->connect("127.0.0.1", p.port, dispatcher_message_tag(), o.on_message(), o.on_error());
    p.accept();
    p.write(c.tag, 30, c.size, "");
    ASSERT_TRUE(o.wait_errors(1));
    const std::lock_guard g(o.m);
    EXPECT_EQ(o.errors[0].ec, errc::make_error_code(errc::bad_message));
    EXPECT_TRUE(o.errors[0].possible);
    EXPECT_TRUE(o.messages.empty());
    EXPECT_FALSE(m->is_connected());
  }
}

TEST(AsyncMessenger, AFullQueueGivesUpAfterTheCallReturns) {
  boost::asio::io_context io;  // not run until the sends have returned
  owner o;
  peer p;
  const auto m = CZNQMessenger::create(io);
  m->connect("127.0.0.1", p.port, dispatcher_message_tag(), o.on_message(), o.on_error());
  // Frames of id 2 make room when that frees half the queue, and the new frame is taken.
  std::size_t others = 0;
  for (std::size_t i = 0; i <= calvora::kMessengerQueueLimit; ++i) {
    others += i % 3 == 0;
    m->send(frame(i % 3 == 0 ? 7 : 2, ""));
  }
  ASSERT_EQ(m->queued(), calvora::kMessengerQueueLimit + 1);
  m->send(frame(8, ""));
  EXPECT_EQ(m->queued(), others + 1);
  // Without frames of id 2 the queue is cut to its front and the new frame is dropped.
  while (m->queued() <= calvora::kMessengerQueueLimit) m->send(frame(9, ""));
  m->send(frame(10, ""));
  EXPECT_EQ(m->queued(), 1u);
  EXPECT_TRUE(o.errors.empty());  // told only once the call has returned
  io.run();
  ASSERT_EQ(o.errors.size(), 1u);
  EXPECT_EQ(o.errors[0].ec, errc::make_error_code(errc::argument_list_too_long));
  EXPECT_TRUE(o.errors[0].possible);
  m->send(frame(11, ""));  // closed: dropped
  EXPECT_EQ(m->queued(), 1u);
}

TEST(AsyncMessenger, ReconnectRefusesWhatItCannotDoAndKeepsOneGreetingInFront) {
  io_threads io{1};
  owner o;
  const auto m = CZNQMessenger::create(io.io);
  EXPECT_EQ(m->endpoint_text(), "");
  EXPECT_THROW(
      try { m->reconnect(frame(29, ""), 60000000, 1); } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "reconnect is possible only if previously connection was successfully established");
        throw;
      },
      std::runtime_error);
  EXPECT_EQ(m->queued(), 0u);
  m->send(frame(29, "first"));
  const int port = closed_loopback_port();
  m->connect("127.0.0.1", port, dispatcher_message_tag(), o.on_message(), o.on_error());
  ASSERT_TRUE(o.wait_errors(1));  // refused: worth a reconnect
  EXPECT_TRUE(o.errors[0].possible);
  EXPECT_EQ(m->queued(), 1u);  // a failure keeps the queue
  EXPECT_EQ(m->endpoint_text(), std::to_string(port) + "@127.0.0.1");
  const auto copy = std::make_shared<CZNQMessenger>(*m);
  EXPECT_EQ(copy->endpoint_text(), m->endpoint_text());
  EXPECT_TRUE(copy->is_same_endpoint("127.0.0.1", port, dispatcher_message_tag()));
  EXPECT_FALSE(copy->is_same_endpoint("127.0.0.1", port + 1, dispatcher_message_tag()));
  EXPECT_EQ(copy->queued(), 0u);

  // The front frame has the first frame's id already: the queue stays as it is.
  m->reconnect(frame(29, "again"), 60000000, 0);
  EXPECT_EQ(m->queued(), 1u);
  EXPECT_THROW(
      try { m->reconnect(nullptr, 60000000, 0); } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "reconnect already in progress");
        throw;
      },
      std::runtime_error);
  // Attempts 0: one attempt after 1 s; it fails, and the series is over.
  ASSERT_TRUE(o.wait_errors(2));
  const std::lock_guard g(o.m);
  EXPECT_FALSE(o.errors[1].possible);
  EXPECT_EQ(o.errors.size(), 2u);
}

TEST(AsyncMessenger, AnOwnerReconnectingFromOnErrorGreetsFirstOnTheNewConnection) {
  io_threads io{1};
  peer p;
  std::mutex mu;
  std::condition_variable cv;
  int lost = 0;
  const auto m = CZNQMessenger::create(io.io);
  m->connect(
      "127.0.0.1", p.port, dispatcher_message_tag(), {},
      [&](const std::shared_ptr<CZNQMessenger>& self, const boost::system::error_code&, bool) {
        self->reconnect(frame(29, "greeting"), 60000000, 100000);
        const std::lock_guard g(mu);
        ++lost;
        cv.notify_all();
      });
  m->send(frame(29, "greeting"));
  p.accept();
  std::int32_t id = 0;
  std::string body;
  ASSERT_TRUE(p.read(id, body));
  EXPECT_EQ(id, 29);
  p.hang_up();
  {
    std::unique_lock l(mu);
    ASSERT_TRUE(cv.wait_for(l, kGate, [&] { return lost == 1; }));
  }
  m->send(frame(60, "waiting"));  // queued while the connection is down, behind the greeting
  p.accept();                     // the attempt, a second later
  ASSERT_TRUE(p.read(id, body));
  EXPECT_EQ(id, 29);
  EXPECT_EQ(body, "greeting");
  ASSERT_TRUE(p.read(id, body));
  EXPECT_EQ(id, 60);
  EXPECT_EQ(body, "waiting");
  m->send(frame(60, "list"));
  ASSERT_TRUE(p.read(id, body));
  EXPECT_EQ(id, 60);
  EXPECT_EQ(body, "list");
  m->close();
  EXPECT_FALSE(m->is_connected());
  EXPECT_EQ(m->queued(), 0u);
}

TEST(AsyncMessenger, AFrameCutOffByAFailureIsWrittenWholeOnTheNextConnection) {
  io_threads io{1};
  peer p;
  std::mutex mu;
  std::condition_variable cv;
  int lost = 0;
  const auto m = CZNQMessenger::create(io.io);
  m->connect("127.0.0.1", p.port, dispatcher_message_tag(), {},
             [&](const std::shared_ptr<CZNQMessenger>& self, const boost::system::error_code&, bool) {
               self->reconnect(frame(29, "greeting"), 60000000, 100000);
               const std::lock_guard g(mu);
               ++lost;
               cv.notify_all();
             });
  // Far more than the sockets' buffers hold: the write is under way when the peer goes.
  std::string big(32 << 20, 'b');
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + i / 4096 % 26);
  m->send(frame(61, big));
  p.accept();
  CMessage h;
  ASSERT_EQ(::recv(p.c, h.header(), kHeaderSize, MSG_WAITALL), static_cast<ssize_t>(kHeaderSize));
  EXPECT_EQ(h.id(), 61);
  char some[1000];
  ASSERT_EQ(::recv(p.c, some, sizeof some, MSG_WAITALL), static_cast<ssize_t>(sizeof some));
  p.hang_up();  // unread bytes: the connection is reset under the write
  {
    std::unique_lock l(mu);
    ASSERT_TRUE(cv.wait_for(l, kGate, [&] { return lost == 1; }));
  }
  p.accept();
  std::int32_t id = 0;
  std::string body;
  ASSERT_TRUE(p.read(id, body));
  EXPECT_EQ(id, 29);
  ASSERT_TRUE(p.read(id, body));
  EXPECT_EQ(id, 61);
  EXPECT_TRUE(body == big) << "the cut-off frame arrived with " << body.size() << " bytes";
  m->close();
}

TEST(AsyncMessenger, CompletionsAfterTheMessengersEndDoNothing) {
  io_threads io{1};
  peer p;
  owner o;
  auto m = CZNQMessenger::create(io.io);
  m->connect("127.0.0.1", p.port, dispatcher_message_tag(), o.on_message(), o.on_error());
  m->send(frame(29, "greeting"));
  p.accept();
  std::int32_t id = 0;
  std::string body;
  ASSERT_TRUE(p.read(id, body));
  const std::weak_ptr<CZNQMessenger> weak = m;
  m.reset();  // its read is still pending
  // A completion running right now may hold it a moment longer; pending ones hold it weakly.
  const auto end = std::chrono::steady_clock::now() + kGate;
  while (!weak.expired() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  ASSERT_TRUE(weak.expired());
  p.write(30, int32_text(0));
  p.hang_up();
  // A frame posted through a fresh messenger shows the context ran past the old one's end.
  peer q;
  const auto n = CZNQMessenger::create(io.io);
  n->connect("127.0.0.1", q.port, dispatcher_message_tag(), o.on_message(), o.on_error());
  q.accept();
  q.write(36, "");  // a frame of size 0: delivered without a body
  ASSERT_TRUE(o.wait_messages(1));
  const std::lock_guard g(o.m);
  ASSERT_EQ(o.messages.size(), 1u);
  EXPECT_EQ(o.messages[0]->id(), 36);
  EXPECT_TRUE(o.messages[0]->body().empty());
  EXPECT_TRUE(o.errors.empty());
}

TEST(AsyncMessenger, ANameThatDoesNotResolveIsNotWorthAReconnect) {
  io_threads io{1};
  owner o;
  const auto m = CZNQMessenger::create(io.io);
  m->connect("name-that-does-not-exist.invalid", 4000, dispatcher_message_tag(), o.on_message(), o.on_error());
  ASSERT_TRUE(o.wait_errors(1));
  const std::lock_guard g(o.m);
  EXPECT_FALSE(o.errors[0].possible) << o.errors[0].ec.message();
  EXPECT_TRUE(o.errors[0].ec);
  EXPECT_FALSE(m->is_connected());
  EXPECT_EQ(m->endpoint_text(), "4000@name-that-does-not-exist.invalid");
}

TEST(AsyncMessenger, AContextOnSeveralThreadsKeepsTheWritesInOrderAndDeliversEveryFrame) {
  boost::asio::io_context io;
  auto work = boost::asio::make_work_guard(io);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { io.run(); });
  {
    peer p;
    owner o;
    const auto m = CZNQMessenger::create(io);
    m->connect("127.0.0.1", p.port, dispatcher_message_tag(), o.on_message(), o.on_error());
    p.accept();
    constexpr int kFrames = 2000;
    std::thread sender([&] {
      for (int i = 0; i < kFrames; ++i) m->send(frame(61, std::to_string(i)));
    });
    std::string replies;
    for (int i = 0; i < kFrames; ++i) {
      CMessage h;
      h.set_tag(dispatcher_message_tag());
      h.set_id(30);
      h.set_size(4);
      replies.append(reinterpret_cast<char*>(h.header()), kHeaderSize);
      replies += int32_text(i);
    }
    ASSERT_EQ(::send(p.c, replies.data(), replies.size(), MSG_NOSIGNAL), static_cast<ssize_t>(replies.size()));
    for (int i = 0; i < kFrames; ++i) {
      std::int32_t id = 0;
      std::string body;
      ASSERT_TRUE(p.read(id, body)) << i;
      ASSERT_EQ(body, std::to_string(i));
    }
    sender.join();
    ASSERT_TRUE(o.wait_messages(kFrames));
    const std::lock_guard g(o.m);
    EXPECT_EQ(o.messages.size(), static_cast<std::size_t>(kFrames));
    EXPECT_TRUE(o.errors.empty());
    m->close();
  }
  work.reset();
  io.stop();
  for (auto& t : threads) t.join();
}

TEST(AsyncMessenger, TheServiceGreetingAndWeaklyBoundHandlers) {
  const message_ptr g = calvora::make_service_greeting();
  EXPECT_EQ(g->id(), 29);
  EXPECT_TRUE(g->tag() == dispatcher_message_tag());
  EXPECT_EQ(g->size(), g->archive().size());
  ZNQCoreMessageUtils::DispatcherConnectToExisting back;
  CZNQIArchive a(g->archive().data(), g->archive().size());
  ASSERT_TRUE(back.serialize(a));
  EXPECT_TRUE(back.client == dispatcher_settings::service_client_guid());
  EXPECT_EQ(back.second, L"");

  struct counter {
    int calls = 0;
    int add(int n) { return calls += n; }
  };
  auto c = std::make_shared<counter>();
  const calvora::weak_ptr_functor<counter, int, int> f(c, &counter::add);
  EXPECT_EQ(f(2), 2);
  EXPECT_EQ(f(3), 5);
  c.reset();
  EXPECT_EQ(f(4), 0);  // expired: nothing is called
}

TEST(AsyncMessenger, ASeriesWaitsDoubleUpToItsBoundAndStayThere) {
  using us = std::chrono::microseconds;
  const us max(60000000);
  us d(1000000);
  std::vector<long long> waits;
  for (int i = 0; i < 10000; ++i) {
    waits.push_back(std::min(d, max).count() / 1000000);
    d = calvora::next_reconnect_delay(d, max);
  }
  const std::vector<long long> first = {1, 2, 4, 8, 16, 32, 60, 60};
  EXPECT_EQ(std::vector<long long>(waits.begin(), waits.begin() + 8), first);
  for (std::size_t i = 6; i < waits.size(); ++i) ASSERT_EQ(waits[i], 60) << i;
}

}  // namespace async_messenger_test
