// The relay of two accepted sockets inside one process: the connection manager puts a pair on
// one connection context, or leaves a socket where it is while a write of it still waits;
// relayed bytes arrive whole and in order, held back within bounds by a reader that stops,
// and a pair's end leaves nothing open.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "remote/dispatcher/buffer_pool.h"
#include "remote/dispatcher/connection_manager.h"
#include "remote/dispatcher/file_buffer.h"
#include "remote/dispatcher/processor.h"
#include "remote/dispatcher/relay_pipe.h"
#include "remote/dispatcher/tcp_connection.h"
#include "wire/client_lib.h"
#include "wire/tests/dispatcher_fixture.h"

namespace asio = boost::asio;

namespace {
std::thread::id thread_of(asio::io_context& io) {
  std::promise<std::thread::id> id;
  asio::post(io, [&id] { id.set_value(std::this_thread::get_id()); });
  return id.get_future().get();
}

std::vector<char> pattern(std::size_t n, unsigned seed) {
  std::vector<char> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 131 + seed * 7 + i / 4093) & 0xff);
  return b;
}

// Sends `out` on `from` while `to` receives it whole; true when every byte arrived in order.
bool crosses(wire_client& from, wire_client& to, const std::vector<char>& out) {
  std::thread sender([&] { from.send_bytes(out.data(), out.size()); });
  std::vector<char> in(out.size());
  const bool got = to.receive_exact(in.data(), in.size(), 30000);
  sender.join();
  return got && in == out;
}
}  // namespace

TEST(Relay, APairMovesOntoOneContextUnlessBothWritesWaitAndRelaysBothWays) {
  struct row {
    bool a_waits, b_waits;  // a write of that side waits for its client to read
    bool one_context;
  } rows[] = {{false, false, true}, {false, true, true}, {true, false, true}, {true, true, false}};
  // A block the clients' receive buffers and the sockets' send buffers cannot hold together.
  const auto filler = boost::make_shared<std::vector<char>>(pattern(1 << 16, 1));
  constexpr int kFillerBlocks = 512;
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "a waits " << r.a_waits << ", b waits " << r.b_waits);
    processor p(1);
    ASSERT_EQ(p.connection_contexts(), 2u);
    auto pool = boost::make_shared<buffer>(1 << 16, 64, p.io());
    asio::ip::tcp::acceptor acceptor(p.io(), {asio::ip::make_address("127.0.0.1"), 0});
    const int port = acceptor.local_endpoint().port();
    wire_client client_a, client_b;
    auto a = boost::make_shared<tcp_connection>(p.connection_io(), pool, 4, 0);
    ASSERT_TRUE(client_a.connect("127.0.0.1", port));
    acceptor.accept(a->socket());
    auto b = boost::make_shared<tcp_connection>(p.connection_io(), pool, 4, 0);
    ASSERT_TRUE(client_b.connect("127.0.0.1", port));
    acceptor.accept(b->socket());
    ASSERT_NE(&a->context(), &b->context());
    std::thread runner([&] { p.run(); });

    // Bytes a client sent before the pairing wait in the kernel and must cross after it.
    const std::vector<char> early = pattern(3000, 2);
    ASSERT_TRUE(client_b.send_bytes(early.data(), early.size()));
    auto fill = [&](tcp_connection& c) {
      for (int i = 0; i < kFillerBlocks; ++i)
        c.write_buffer(shared_bytes{boost::shared_ptr<const char>(filler, filler->data()), filler->size()});
      return c.queued() > 0;  // the socket took only part: a wait for writability is pending
    };
    if (r.a_waits) {
      ASSERT_TRUE(fill(*a));
    }
    if (r.b_waits) {
      ASSERT_TRUE(fill(*b));
    }

    auto manager = boost::make_shared<connection_manager>();
    manager->link_connections(a, b);
    EXPECT_EQ(&a->context() == &b->context(), r.one_context);
    EXPECT_EQ(thread_of(a->context()) == thread_of(b->context()), r.one_context);

    // What was queued before the pairing leaves whole and first.
    auto drain = [&](wire_client& c) {
      std::vector<char> in(filler->size());
      for (int i = 0; i < kFillerBlocks; ++i)
        if (!c.receive_exact(in.data(), in.size(), 30000) || in != *filler) return false;
      return true;
    };
    if (r.a_waits) {
      EXPECT_TRUE(drain(client_a));
    }
    if (r.b_waits) {
      EXPECT_TRUE(drain(client_b));
    }
    std::vector<char> in(early.size());
    ASSERT_TRUE(client_a.receive_exact(in.data(), in.size(), 30000));
    EXPECT_EQ(in, early);
    // Both ways, more than the relay's buffers and the sockets hold at once.
    EXPECT_TRUE(crosses(client_a, client_b, pattern(4 << 20, 3)));
    EXPECT_TRUE(crosses(client_b, client_a, pattern(4 << 20, 4)));

    // One client's end closes the other side's socket.
    client_a.close();
    EXPECT_TRUE(client_b.closed_by_peer(10000));
    manager->close_all();
    // The aborted operations complete on their contexts before those stop.
    thread_of(a->context());
    thread_of(b->context());
    p.stop();
    runner.join();
  }
}

TEST(Relay, PairsGoToTheContextWithFewerRelaysAndStillRelayWhole) {
  // Two contexts and sockets handed out in turn: every pair's first side falls on the second
  // context, its other side on the first.
  processor p(1);
  ASSERT_EQ(p.connection_contexts(), 2u);
  auto pool = boost::make_shared<buffer>(1 << 14, 64, p.io());
  asio::ip::tcp::acceptor acceptor(p.io(), {asio::ip::make_address("127.0.0.1"), 0});
  const int port = acceptor.local_endpoint().port();
  struct side {
    wire_client client;
    boost::shared_ptr<tcp_connection> c;
  };
  struct pair_of {
    side b, a;  // accepted in this order
  };
  std::vector<pair_of> pairs(3);
  for (auto& pr : pairs)
    for (side* s : {&pr.b, &pr.a}) {
      s->c = boost::make_shared<tcp_connection>(p.connection_io(), pool, 4, 0);
      ASSERT_TRUE(s->client.connect("127.0.0.1", port));
      acceptor.accept(s->c->socket());
    }
  asio::io_context& first = pairs[0].b.c->context();
  asio::io_context& second = pairs[0].a.c->context();
  ASSERT_NE(&first, &second);
  ASSERT_EQ(tcp_connection::relays_on(first), 0u);
  ASSERT_EQ(tcp_connection::relays_on(second), 0u);
  std::thread runner([&] { p.run(); });
  auto manager = boost::make_shared<connection_manager>();
  auto link = [&](pair_of& pr) {
    manager->link_connections(pr.a.c, pr.b.c);
    EXPECT_EQ(&pr.a.c->context(), &pr.b.c->context());
    return &pr.a.c->context();
  };
  // Even: the first side's context takes the pair.
  EXPECT_EQ(link(pairs[0]), &second);
  EXPECT_EQ(tcp_connection::relays_on(second), 2u);
  // The second context relays already: the other side's takes the next pair.
  EXPECT_EQ(link(pairs[1]), &first);
  EXPECT_EQ(tcp_connection::relays_on(first), 2u);
  // A pair that ends no longer counts: the first context is free again and takes the third.
  pairs[1].a.c->close();
  pairs[1].b.c->close();
  EXPECT_EQ(tcp_connection::relays_on(first), 0u);
  EXPECT_EQ(link(pairs[2]), &first);
  EXPECT_EQ(tcp_connection::relays_on(first), 2u);
  EXPECT_EQ(tcp_connection::relays_on(second), 2u);
  // Both live pairs relay both ways, with several of the pool's buffers per message.
  for (auto* pr : {&pairs[0], &pairs[2]}) {
    EXPECT_TRUE(crosses(pr->a.client, pr->b.client, pattern(1 << 20, 5)));
    EXPECT_TRUE(crosses(pr->b.client, pr->a.client, pattern(1 << 20, 6)));
  }
  manager->close_all();
  EXPECT_EQ(tcp_connection::relays_on(first), 0u);
  EXPECT_EQ(tcp_connection::relays_on(second), 0u);
  thread_of(first);
  thread_of(second);
  p.stop();
  runner.join();
}

namespace {
std::size_t open_descriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

std::string descriptor_list() {
  std::string all;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    all += " " + std::filesystem::read_symlink(e.path(), ec).string();
  }
  return all;
}

int socket_buffers(int fd) {
  int snd = 0, rcv = 0;
  socklen_t len = sizeof snd;
  ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &snd, &len);
  len = sizeof rcv;
  ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcv, &len);
  return snd + rcv;
}

// Relayed pairs inside one process, linked by a connection manager and served by a running
// processor; every pair's sockets are closed, and the contexts idle, when it ends.
struct relay_rig {
  struct pair_of {
    wire_client a_client, b_client;
    boost::shared_ptr<tcp_connection> a, b;
  };
  processor p{1};
  boost::shared_ptr<buffer> pool;
  asio::ip::tcp::acceptor acceptor{p.io(), {asio::ip::make_address("127.0.0.1"), 0}};
  std::vector<std::unique_ptr<pair_of>> pairs;
  boost::shared_ptr<connection_manager> manager = boost::make_shared<connection_manager>();
  std::thread runner;

  relay_rig(int buffer_size, int buffer_count, int read_ahead, int stall_timeout = 0)
      : pool(boost::make_shared<buffer>(buffer_size, buffer_count, p.io())),
        read_ahead_(read_ahead),
        stall_timeout_(stall_timeout) {
    runner = std::thread([this] { p.run(); });
  }
  ~relay_rig() {
    drop_pairs();
    p.stop();
    runner.join();
  }
  // Accepts a pair of sockets without linking them yet.
  pair_of& accept_pair() {
    const int port = acceptor.local_endpoint().port();
    auto pr = std::make_unique<pair_of>();
    for (auto [client, c] : {std::pair{&pr->a_client, &pr->a}, std::pair{&pr->b_client, &pr->b}}) {
      *c = boost::make_shared<tcp_connection>(p.connection_io(), pool, read_ahead_, stall_timeout_);
      EXPECT_TRUE(client->connect("127.0.0.1", port));
      acceptor.accept((*c)->socket());
    }
    pairs.push_back(std::move(pr));
    return *pairs.back();
  }
  pair_of& add_pair() {
    pair_of& pr = accept_pair();
    manager->link_connections(pr.a, pr.b);
    return pr;
  }
  // Closes and forgets every pair, then lets the aborted operations complete.
  void drop_pairs() {
    manager->close_all();
    for (auto& pr : pairs) {
      pr->a_client.close();
      pr->b_client.close();
    }
    std::vector<asio::io_context*> contexts;
    for (auto& pr : pairs) contexts.insert(contexts.end(), {&pr->a->context(), &pr->b->context()});
    pairs.clear();
    for (auto* io : contexts) thread_of(*io);
  }
  // The descriptors open once a first pair has come and gone (the contexts' own and the
  // log's are made on first use).
  std::size_t settled_descriptors() {
    add_pair();
    drop_pairs();
    std::size_t n = open_descriptors();
    descriptors_return_to(n);
    return open_descriptors();
  }
  // The process's descriptors come back to `count` once the contexts have run what the
  // closes left them (each turn lets one more round of completions run).
  bool descriptors_return_to(std::size_t count) {
    for (int turn = 0; turn < 200 && open_descriptors() != count; ++turn) {
      thread_of(p.io());
      for (std::size_t i = 0; i < p.connection_contexts(); ++i) thread_of(p.connection_io());
    }
    return open_descriptors() == count;
  }

 private:
  int read_ahead_;
  int stall_timeout_;
};

// Sends `count` blocks of `size` bytes on `from`; `to` checks each one as it comes.
bool blocks_cross(wire_client& from, wire_client& to, int count, std::size_t size, unsigned seed) {
  bool sent = true;
  std::thread sender([&] {
    for (int i = 0; i < count && sent; ++i) {
      const std::vector<char> b = pattern(size, seed + static_cast<unsigned>(i));
      sent = from.send_bytes(b.data(), b.size());
    }
  });
  bool whole = true;
  std::vector<char> in(size);
  for (int i = 0; i < count && whole; ++i)
    whole = to.receive_exact(in.data(), in.size(), 30000) && in == pattern(size, seed + static_cast<unsigned>(i));
  if (!whole) ::shutdown(from.fd(), SHUT_RDWR);  // a sender blocked on a dead relay returns
  sender.join();
  return sent && whole;
}
}  // namespace

TEST(Relay, ManyBlocksThroughSeveralPairsArriveWholeAndInOrderBothWays) {
  struct row {
    int buffer_size, read_ahead;
  } rows[] = {{1 << 16, 10}, {1 << 14, 4}, {4096, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "buffers of " << r.buffer_size << ", read-ahead " << r.read_ahead);
    relay_rig rig(r.buffer_size, 64, r.read_ahead);
    const std::size_t before = rig.settled_descriptors();
    constexpr int kPairs = 4;
    for (int i = 0; i < kPairs; ++i) rig.add_pair();
    // Every pair both ways at once, each direction its own bytes.
    std::vector<std::thread> streams;
    std::vector<char> ok(2 * kPairs, 0);
    for (int i = 0; i < kPairs; ++i) {
      auto& pr = *rig.pairs[static_cast<std::size_t>(i)];
      const unsigned seed = static_cast<unsigned>(i) * 1000;
      streams.emplace_back([&pr, &ok, i, seed] { ok[2 * i] = blocks_cross(pr.a_client, pr.b_client, 160, 1 << 16, seed); });
      streams.emplace_back(
          [&pr, &ok, i, seed] { ok[2 * i + 1] = blocks_cross(pr.b_client, pr.a_client, 160, 1 << 16, seed + 500); });
    }
    for (auto& t : streams) t.join();
    for (int i = 0; i < 2 * kPairs; ++i) EXPECT_TRUE(ok[static_cast<std::size_t>(i)]) << "stream " << i;
    // Nothing the relay opened outlives the pairs.
    rig.drop_pairs();
    EXPECT_TRUE(rig.descriptors_return_to(before)) << before << " before, now:" << descriptor_list();
  }
}

TEST(Relay, AReaderThatStopsHoldsBackTheSenderWithinBoundsAndThenGetsEveryByte) {
  // Relayed inside the kernel, and with the copy through buffers that serves when no pipe
  // can be opened (the process is out of descriptors).
  for (const bool pipes : {true, false}) {
    SCOPED_TRACE(pipes ? "through a pipe" : "through buffers");
    constexpr int kBufferSize = 1 << 16, kReadAhead = 4, kBuffers = 64;
    relay_rig rig(kBufferSize, kBuffers, kReadAhead);
    auto& pr = rig.accept_pair();
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    if (!pipes) {
      rlimit none = saved;
      none.rlim_cur = open_descriptors();
      ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    }
    rig.manager->link_connections(pr.a, pr.b);
    // The client on b's side reads nothing: a's client sends until nothing moves any more.
    constexpr std::size_t kCap = 64u << 20, kChunk = 1 << 16;
    const std::vector<char> stream = pattern(kCap + (8u << 20), 9);
    std::size_t sent = 0;
    while (sent < kCap) {
      const ssize_t w = ::send(pr.a_client.fd(), stream.data() + sent, kChunk, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (w > 0) {
        sent += static_cast<std::size_t>(w);
        continue;
      }
      ASSERT_TRUE(w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) << std::strerror(errno);
      pollfd pf{pr.a_client.fd(), POLLOUT, 0};
      if (::poll(&pf, 1, 500) == 0) break;  // the relay has stopped taking bytes
    }
    // What was taken sits in the four sockets' buffers and the relay's read-ahead, no more.
    const std::size_t held = static_cast<std::size_t>(socket_buffers(pr.a_client.fd()) +
                                                      socket_buffers(pr.a->socket().native_handle()) +
                                                      socket_buffers(pr.b->socket().native_handle()) +
                                                      socket_buffers(pr.b_client.fd())) +
                             2 * kBufferSize * kReadAhead + (256 << 10);
    EXPECT_LT(sent, kCap);
    EXPECT_LE(sent, held);
    // The pipe holds the bytes in the kernel: the pool's buffers stay free; the copy holds
    // some of them.
    if (pipes) {
      EXPECT_EQ(rig.pool->free_count(), static_cast<std::size_t>(kBuffers));
    } else {
      EXPECT_LT(rig.pool->free_count(), static_cast<std::size_t>(kBuffers));
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    // The reader comes back and reads slowly, 4 KiB at a time, while the rest is sent: every
    // byte arrives once, in order.
    bool rest_sent = false;
    std::thread sender([&] { rest_sent = pr.a_client.send_bytes(stream.data() + sent, stream.size() - sent); });
    std::vector<char> in(stream.size());
    bool got = true;
    for (std::size_t at = 0; at < in.size() && got; at += 4096)
      got = pr.b_client.receive_exact(in.data() + at, std::min<std::size_t>(4096, in.size() - at), 30000);
    if (!got) ::shutdown(pr.a_client.fd(), SHUT_RDWR);
    sender.join();
    EXPECT_TRUE(rest_sent);
    EXPECT_TRUE(got);
    EXPECT_TRUE(in == stream);
  }
}

TEST(Relay, ClosingEitherEndMidStreamEndsThePairAndLeavesNoDescriptor) {
  enum class closing { sender, receiver };
  for (const auto which : {closing::sender, closing::receiver}) {
    SCOPED_TRACE(which == closing::sender ? "the sending client closes" : "the reading client closes");
    relay_rig rig(1 << 16, 64, 4);
    const std::size_t before = rig.settled_descriptors();
    auto& pr = rig.add_pair();
    // The sender goes on until the relay is gone; the reader takes part of the stream.
    const std::vector<char> block = pattern(1 << 16, 11);
    std::atomic<bool> stop{false};
    std::promise<void> sender_ended;
    std::thread sender([&] {
      while (!stop && pr.a_client.send_bytes(block.data(), block.size())) {
      }
      sender_ended.set_value();
    });
    std::vector<char> in(block.size());
    for (int i = 0; i < 16; ++i) {
      ASSERT_TRUE(pr.b_client.receive_exact(in.data(), in.size(), 30000));
      EXPECT_TRUE(in == block) << "block " << i;
    }
    if (which == closing::sender) {
      stop = true;
      ::shutdown(pr.a_client.fd(), SHUT_RDWR);
      sender.join();
      pr.a_client.close();
      // What the sockets still held may come first; then the end.
      bool ended = false;
      for (int i = 0; i < 4096 && !ended; ++i) ended = !pr.b_client.receive_exact(in.data(), in.size(), 10000);
      EXPECT_TRUE(ended);
      EXPECT_EQ(pr.b_client.error(), "closed by the dispatcher");
    } else {
      pr.b_client.close();
      // The sender's socket is closed under it: its sending fails.
      EXPECT_EQ(sender_ended.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
      stop = true;
      ::shutdown(pr.a_client.fd(), SHUT_RDWR);
      sender.join();
    }
    rig.drop_pairs();
    EXPECT_TRUE(rig.descriptors_return_to(before)) << before << " before, now:" << descriptor_list();
  }
}

TEST(Relay, WritingToAResetPeerEndsThatConnectionAndRaisesNoSignal) {
  // This process keeps SIGPIPE's default, as a program embedding the connections may: a
  // sendfile or splice that raised it would end the whole test program here.
  struct sigaction current {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &current), 0);
  ASSERT_EQ(current.sa_handler, SIG_DFL);
  const dispatcher_test::temp_folder folder;  // removed also when an assertion ends the test
  const std::string file = (folder.path / "result.bin").string();
  {
    const std::vector<char> bytes = pattern(1 << 20, 3);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  for (const bool piped : {false, true}) {
    SCOPED_TRACE(piped ? "relayed bytes spliced out of a pipe" : "a file sent with sendfile");
    relay_rig rig(1 << 16, 64, 4);
    auto& pr = rig.accept_pair();
    const int server_fd = pr.b->socket().native_handle();
    // The client resets its end; once the reset has arrived, the socket's pending error is
    // taken so that the next write meets the shut connection itself (EPIPE).
    linger hard{1, 0};
    ASSERT_EQ(::setsockopt(pr.b_client.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
    pr.b_client.close();
    pollfd w{server_fd, POLLIN, 0};
    ASSERT_EQ(::poll(&w, 1, 30000), 1);
    int error = 0;
    socklen_t len = sizeof error;
    ASSERT_EQ(::getsockopt(server_fd, SOL_SOCKET, SO_ERROR, &error, &len), 0);
    EXPECT_EQ(error, ECONNRESET);
    if (piped) {
      auto pipe = relay_pipe::open(1 << 16);
      ASSERT_TRUE(pipe);
      int source[2];
      ASSERT_EQ(::pipe(source), 0);
      const std::vector<char> block = pattern(4096, 5);
      ASSERT_EQ(::write(source[1], block.data(), block.size()), static_cast<ssize_t>(block.size()));
      ASSERT_EQ(pipe->fill_from(source[0]), static_cast<ssize_t>(block.size()));
      ::close(source[0]);
      ::close(source[1]);
      pr.b->write_piped(pipe, block.size());
    } else {
      auto f = file_buffer::open_file(file);
      ASSERT_TRUE(f && f->is_open());
      pr.b->send_file(f);
    }
    // The failure is reported on the connection's context: once that has run what was posted,
    // the connection is closed and takes no more writes.
    thread_of(pr.b->context());
    const char byte = 'x';
    EXPECT_EQ(
        pr.b->write_buffer(shared_bytes{boost::shared_ptr<const char>(boost::shared_ptr<char>(), &byte), 1}),
        0u);
    sigset_t pending;
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "a SIGPIPE was left pending";
  }
}

TEST(Relay, AFrameQueuedWhileRelayedBytesWaitLeavesAfterThemAndBeforeLaterOnes) {
  // Small buffers on b's side, so that most of the first part waits in the relay. The relay
  // holds up to 16 reads (or a pipe of 16 buffers' bytes) and the first part is a fifth of that,
  // so it fits even when a busy machine hands the socket's bytes over in small pieces (else the
  // gate below would wait for room the relay does not have).
  relay_rig rig(1 << 16, 64, 16);
  auto& pr = rig.accept_pair();
  const int small = 16 << 10;
  ::setsockopt(pr.b->socket().native_handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::setsockopt(pr.b_client.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  rig.manager->link_connections(pr.a, pr.b);
  const std::vector<char> first = pattern(192 << 10, 12), later = pattern(256 << 10, 13);
  const auto frame = boost::make_shared<std::vector<char>>(pattern(1000, 14));
  ASSERT_TRUE(pr.a_client.send_bytes(first.data(), first.size()));
  // Gate: a's client has nothing unsent or unacknowledged, and a's socket nothing unread.
  auto waiting = [](int fd, unsigned long what) {
    int n = -1;
    ::ioctl(fd, what, &n);
    return n;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((waiting(pr.a_client.fd(), TIOCOUTQ) != 0 || waiting(pr.a->socket().native_handle(), FIONREAD) != 0) &&
         std::chrono::steady_clock::now() < until)
    thread_of(pr.a->context());
  ASSERT_EQ(waiting(pr.a->socket().native_handle(), FIONREAD), 0);
  // On a's context no read is half handed over: all of the first part is b's now.
  std::promise<void> queued;
  asio::post(pr.a->context(), [&] {
    pr.b->write_buffer(shared_bytes{boost::shared_ptr<const char>(frame, frame->data()), frame->size()});
    queued.set_value();
  });
  queued.get_future().wait();
  ASSERT_TRUE(pr.a_client.send_bytes(later.data(), later.size()));
  std::vector<char> expected(first);
  expected.insert(expected.end(), frame->begin(), frame->end());
  expected.insert(expected.end(), later.begin(), later.end());
  std::vector<char> in(expected.size());
  ASSERT_TRUE(pr.b_client.receive_exact(in.data(), in.size(), 30000));
  EXPECT_TRUE(in == expected);
}
