// The relay of two accepted sockets inside one process: the connection manager puts a pair on
// one connection context, or leaves a socket where it is while a write of it still waits.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <future>
#include <thread>

#include "remote/dispatcher/buffer_pool.h"
#include "remote/dispatcher/connection_manager.h"
#include "remote/dispatcher/processor.h"
#include "remote/dispatcher/tcp_connection.h"
#include "wire/client_lib.h"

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
