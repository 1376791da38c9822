// The messenger's send queue and its failure reports, against a loopback peer of the test's
// making: frames sent while the dispatcher is away arrive after the reconnection, in order and
// once each; a frame cut off by a failure arrives whole on the next connection; close() empties
// the queue; a full queue gives up; failures reach on_error with their reason, and only once.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "wire/message.h"
#include "wire/blocking_messenger.h"
#include "wire/tests/fake_dispatcher.h"

using namespace ZNQCoreMessageUtils;
using calvora_test::closed_loopback_port;
using calvora_test::listen_on_loopback;

namespace {

constexpr auto kGate = std::chrono::seconds(60);  // only bounds a wait that would hang on a fault

// One frame of the test's: an id and a text body.
struct text_body {
  std::string text;
  void serialize(CZNQBasicArchive& a) { a.bytes().insert(a.bytes().end(), text.begin(), text.end()); }
};
message_ptr frame(std::int32_t id, const std::string& text) {
  text_body b{text};
  return make_frame(id, b);
}

struct seen {
  int connection;  // 1 for the first accepted connection
  std::int32_t id;
  std::string body;
  bool operator==(const seen&) const = default;
};

// Accepts connections one after another and records every frame. It answers a greeting with
// result 0, or refuses the next `refuse` greetings; drop() ends the connection it serves.
class loopback_peer {
 public:
  loopback_peer() {
    fd_ = listen_on_loopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~loopback_peer() {
    ::shutdown(fd_, SHUT_RDWR);
    drop();
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }
  void refuse_greetings(int n) {
    std::lock_guard g(m_);
    refuse_ = n;
  }
  /// The next non-greeting frame whose body is at least this long: read its header and
  /// `cut_after` bytes of its body, then hang up with the rest unread.
  void cut_long_frame(std::size_t at_least, std::size_t cut_after) {
    std::lock_guard g(m_);
    cut_at_least_ = at_least;
    cut_after_ = cut_after;
  }
  /// The next reply to a greeting carries this tag (a header the client must refuse).
  void answer_with_tag(const GUID& tag) {
    std::lock_guard g(m_);
    bad_tag_ = tag;
    use_bad_tag_ = true;
  }
  void drop() {
    std::lock_guard g(m_);
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
  }
  /// Sends these bytes to the client it serves, as a reply would come.
  bool send_raw(const std::string& bytes) {
    std::lock_guard g(m_);
    return client_ >= 0 && ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  /// Waits until `n` frames (greetings included) have come; false if they do not.
  bool wait_frames(std::size_t n) {
    std::unique_lock g(m_);
    return cv_.wait_for(g, kGate, [&] { return frames_.size() >= n; });
  }
  /// Waits until the connection it serves has ended.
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
      serve_client(c, n);
      {
        std::lock_guard g(m_);
        client_ = -1;
        ++ended_;
      }
      ::close(c);
      cv_.notify_all();
    }
  }
  void serve_client(int c, int n) {
    for (;;) {
      CMessage h;
      if (!read_all(c, h.header(), kHeaderSize)) return;
      std::size_t cut = SIZE_MAX;
      {
        std::lock_guard g(m_);
        if (h.id() != 29 && h.size() >= cut_at_least_) {
          cut = cut_after_;
          cut_at_least_ = SIZE_MAX;
        }
      }
      if (cut != SIZE_MAX) {
        std::string part(cut, '\0');
        read_all(c, part.data(), cut);
        return;  // unread bytes left behind: the client's write fails
      }
      std::string body(h.size(), '\0');
      if (!read_all(c, body.data(), body.size())) return;
      bool refuse = false, bad = false;
      GUID tag = dispatcher_message_tag();
      {
        std::lock_guard g(m_);
        frames_.push_back({n, h.id(), body});
        if (h.id() == 29) {
          refuse = refuse_ > 0;
          if (refuse) --refuse_;
          bad = use_bad_tag_;
          if (bad) tag = bad_tag_;
          use_bad_tag_ = false;
        }
      }
      cv_.notify_all();
      if (h.id() != 29) continue;
      DispatcherResult r{refuse ? 1 : 0};
      const message_ptr answer = make_frame(30, r, tag);
      std::string out(reinterpret_cast<const char*>(answer->header()), kHeaderSize);
      out.append(answer->archive().data(), answer->archive().size());
      (void)!::send(c, out.data(), out.size(), MSG_NOSIGNAL);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  int client_ = -1;
  int ended_ = 0;
  int refuse_ = 0;
  std::size_t cut_at_least_ = SIZE_MAX, cut_after_ = 0;
  bool use_bad_tag_ = false;
  GUID bad_tag_{};
  std::vector<seen> frames_;
  std::thread thread_;
};


struct report {
  std::error_code error;
  bool reconnect_possible;
};
// Records what on_error is told.
std::vector<report>& record_errors(calvora::blocking_messenger& m, std::vector<report>& into) {
  m.on_error = [&into](calvora::blocking_messenger&, const std::error_code& e, bool possible) {
    into.push_back({e, possible});
  };
  return into;
}

// The peer ends its connection number `connection`; the messenger learns of it when it next reads.
::testing::AssertionResult PeerLeaves(loopback_peer& peer, calvora::blocking_messenger& m, int connection) {
  peer.drop();
  if (!peer.wait_gone(connection)) return ::testing::AssertionFailure() << "connection " << connection << " did not end";
  wire_frame f;
  if (m.read_frame(f, 30000)) return ::testing::AssertionFailure() << "a frame was read after the peer left";
  return ::testing::AssertionSuccess();
}

const calvora::reconnect_series kQuick{std::chrono::milliseconds(1), std::chrono::milliseconds(2), 20};

}  // namespace

TEST(MessengerQueue, FramesSentWhileThePeerIsAwayArriveAfterTheReconnectionInOrderAndOnce) {
  loopback_peer peer;
  calvora::blocking_messenger m;
  std::vector<report> errors;
  record_errors(m, errors);

  // Before the first connection: queued, written right after the greeting is answered.
  EXPECT_TRUE(m.send(frame(40, "a")));
  EXPECT_EQ(m.queued(), 1u);
  ASSERT_TRUE(m.connect("127.0.0.1", peer.port(), 30000)) << m.error();
  ASSERT_TRUE(peer.wait_frames(2));
  EXPECT_EQ(m.queued(), 0u);

  // The peer goes away; the messenger learns of it when it reads.
  ASSERT_TRUE(PeerLeaves(peer, m, 1));
  EXPECT_FALSE(m.is_connected());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].error, calvora::make_error_code(calvora::messenger_errc::end_of_stream));
  EXPECT_TRUE(errors[0].reconnect_possible);

  // While it is down, and while it is made again (the first attempt is refused), frames wait.
  EXPECT_TRUE(m.send(frame(41, "b")));
  EXPECT_TRUE(m.send(frame(42, "c")));
  EXPECT_EQ(m.queued(), 2u);
  peer.refuse_greetings(1);
  int failed = 0;
  ASSERT_TRUE(m.connect_series("127.0.0.1", peer.port(), 30000, kQuick, failed, [&](int) {
    EXPECT_TRUE(m.send(frame(43, "d")));
  })) << m.error();
  EXPECT_EQ(failed, 1);
  ASSERT_TRUE(peer.wait_frames(2 + 1 + 4));
  EXPECT_EQ(m.queued(), 0u);
  EXPECT_TRUE(m.send(frame(44, "e")));
  ASSERT_TRUE(peer.wait_frames(2 + 1 + 5));

  const std::vector<seen> want = {{1, 40, "a"}, {3, 41, "b"}, {3, 42, "c"}, {3, 43, "d"}, {3, 44, "e"}};
  EXPECT_EQ(peer.requests(), want);
  // Each connection begins with the greeting; nothing went to the refused one but it.
  const auto all = peer.frames();
  EXPECT_EQ(all[0].id, 29);
  EXPECT_EQ(all[2].id, 29);
  EXPECT_EQ(all[2].connection, 2);
  EXPECT_EQ(all[3].id, 29);
  EXPECT_EQ(all[3].connection, 3);
  // The refused attempt belonged to the series: nothing more was told.
  EXPECT_EQ(errors.size(), 1u);
}

TEST(MessengerQueue, AFrameCutOffByAFailureArrivesWholeOnTheNextConnection) {
  loopback_peer peer;
  calvora::blocking_messenger m;
  std::vector<report> errors;
  record_errors(m, errors);
  ASSERT_TRUE(m.connect("127.0.0.1", peer.port(), 30000)) << m.error();
  // More than the loopback's buffers hold, so the write is under way when the peer hangs up.
  const std::string big(64u << 20, 'x');
  peer.cut_long_frame(big.size(), 4096);
  EXPECT_TRUE(m.send(frame(50, big)));
  EXPECT_FALSE(m.is_connected());
  EXPECT_EQ(m.queued(), 1u);  // still at the front
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].error.category(), std::system_category()) << errors[0].error.message();
  EXPECT_TRUE(errors[0].reconnect_possible);
  EXPECT_TRUE(m.send(frame(51, "after")));
  ASSERT_TRUE(m.connect("127.0.0.1", peer.port(), 30000)) << m.error();
  ASSERT_TRUE(peer.wait_frames(4));
  const auto r = peer.requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].connection, 2);
  EXPECT_EQ(r[0].id, 50);
  EXPECT_TRUE(r[0].body == big);
  EXPECT_EQ(r[1], (seen{2, 51, "after"}));
}

TEST(MessengerQueue, CloseEmptiesTheQueueAndDropsFramesUntilTheNextConnect) {
  loopback_peer peer;
  std::vector<report> errors;
  {
    calvora::blocking_messenger m;
    record_errors(m, errors);
    for (const char* t : {"a", "b", "c"}) EXPECT_TRUE(m.send(frame(40, t)));
    m.close();
    EXPECT_EQ(m.queued(), 0u);
    EXPECT_FALSE(m.send(frame(41, "dropped")));
    EXPECT_EQ(m.queued(), 0u);
    ASSERT_TRUE(m.connect("127.0.0.1", peer.port(), 30000)) << m.error();
    EXPECT_TRUE(m.send(frame(42, "sent")));
    ASSERT_TRUE(peer.wait_frames(2));
    // A messenger that goes with frames queued sends none of them and tells nothing.
    m.close();
    EXPECT_TRUE(m.connect("127.0.0.1", peer.port(), 30000)) << m.error();
    ASSERT_TRUE(peer.wait_frames(3));
    ASSERT_TRUE(PeerLeaves(peer, m, 2));
    ASSERT_EQ(errors.size(), 1u);
    errors.clear();
    EXPECT_TRUE(m.send(frame(43, "never")));
    EXPECT_EQ(m.queued(), 1u);
  }
  EXPECT_TRUE(errors.empty());
  const std::vector<seen> want = {{1, 42, "sent"}};
  EXPECT_EQ(peer.requests(), want);
}

TEST(MessengerQueue, AFullQueueDropsFramesOfId2FirstAndGivesUpWhenThatDoesNotHalveIt) {
  // Behind the front frame, `plain` frames of other ids, the rest of id 2, mixed.
  constexpr std::size_t kHalf = (calvora::kSendQueueLimit + 1) / 2;
  struct {
    const char* name;
    std::size_t plain;
    bool taken;
  } cases[] = {
      {"none of id 2", calvora::kSendQueueLimit, false},
      {"one frame above half kept", kHalf, false},
      {"exactly half kept", kHalf - 1, true},
  };
  for (const auto& c : cases) {
    calvora::blocking_messenger m;
    std::vector<report> errors;
    record_errors(m, errors);
    const message_ptr plain = frame(40, "p"), two = frame(2, "2");
    ASSERT_TRUE(m.send(frame(40, "front")));
    std::size_t placed = 0;
    for (std::size_t i = 1; i <= calvora::kSendQueueLimit; ++i) {
      // Spread the plain frames among those of id 2.
      const bool is_plain = placed < c.plain && (i % 2 == 1 || calvora::kSendQueueLimit - i < c.plain - placed);
      if (is_plain) ++placed;
      ASSERT_TRUE(m.send(is_plain ? plain : two));
    }
    ASSERT_EQ(placed, c.plain) << c.name;
    ASSERT_EQ(m.queued(), calvora::kSendQueueLimit + 1) << c.name;
    EXPECT_TRUE(errors.empty()) << c.name;
    EXPECT_EQ(m.send(frame(45, "last")), c.taken) << c.name;
    EXPECT_EQ(m.queued(), c.taken ? 1 + c.plain + 1 : 1) << c.name;
    if (c.taken) {
      EXPECT_TRUE(errors.empty()) << c.name;
    } else {
      ASSERT_EQ(errors.size(), 1u) << c.name;
      EXPECT_EQ(errors[0].error, std::errc::argument_list_too_long) << c.name;
      EXPECT_TRUE(errors[0].reconnect_possible) << c.name;
    }
  }
}

TEST(MessengerQueue, FailuresReachOnErrorWithTheirReasonOnceTheOperationIsOver) {
  loopback_peer peer;
  const int nobody = closed_loopback_port();
  GUID odd{};
  odd.Data1 = 0x12345678;
  struct {
    const char* name;
    std::function<bool(calvora::blocking_messenger&)> run;
    std::error_code error;
    bool reconnect_possible;
  } cases[] = {
      {"a refused connection",
       [&](calvora::blocking_messenger& m) { return m.connect("127.0.0.1", nobody, 30000); },
       std::error_code(ECONNREFUSED, std::system_category()), true},
      {"a series of one attempt",
       [&](calvora::blocking_messenger& m) {
         int failed = 0;
         return m.connect_series("127.0.0.1", nobody, 30000,
                                 {std::chrono::milliseconds(1), std::chrono::milliseconds(1), 0}, failed);
       },
       std::error_code(ECONNREFUSED, std::system_category()), false},
      {"a series that used its attempts",
       [&](calvora::blocking_messenger& m) {
         int failed = 0;
         return m.connect_series("127.0.0.1", nobody, 30000, kQuick, failed);
       },
       std::error_code(ECONNREFUSED, std::system_category()), false},
      {"a refused greeting",
       [&](calvora::blocking_messenger& m) {
         peer.refuse_greetings(1);
         return m.connect("127.0.0.1", peer.port(), 30000);
       },
       calvora::make_error_code(calvora::messenger_errc::service_refused), true},
      {"a reply of another tag",
       [&](calvora::blocking_messenger& m) {
         peer.answer_with_tag(odd);
         return m.connect("127.0.0.1", peer.port(), 30000);
       },
       std::make_error_code(std::errc::bad_message), true},
  };
  for (auto& c : cases) {
    calvora::blocking_messenger m;
    std::vector<report> errors;
    bool connected_again = false;
    m.on_error = [&](calvora::blocking_messenger& self, const std::error_code& e, bool possible) {
      errors.push_back({e, possible});
      // Told with the operation over: the handler may use the messenger at once.
      connected_again = self.connect("127.0.0.1", peer.port(), 30000);
    };
    EXPECT_TRUE(m.send(frame(40, c.name)));
    EXPECT_FALSE(c.run(m)) << c.name;
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_EQ(errors[0].error, c.error) << c.name << ": " << errors[0].error.message();
    EXPECT_EQ(errors[0].reconnect_possible, c.reconnect_possible) << c.name;
    EXPECT_TRUE(connected_again) << c.name << ": " << m.error();
    EXPECT_EQ(m.queued(), 0u) << c.name;  // the frame kept through the failure went on the new connection
  }
  // Each case's frame arrived once, behind the greeting of the connection its handler made.
  ASSERT_TRUE(peer.wait_frames(2 * 5 + 2));
  std::vector<std::string> bodies;
  for (auto& f : peer.requests()) bodies.push_back(f.body);
  EXPECT_EQ(bodies, (std::vector<std::string>{"a refused connection", "a series of one attempt",
                                              "a series that used its attempts", "a refused greeting",
                                              "a reply of another tag"}));

  // An interrupted messenger and the owner's own close tell nothing.
  calvora::blocking_messenger quiet;
  std::vector<report> errors;
  record_errors(quiet, errors);
  ASSERT_TRUE(quiet.connect("127.0.0.1", peer.port(), 30000));
  quiet.close();
  quiet.interrupt();
  int failed = 0;
  EXPECT_FALSE(quiet.connect_series("127.0.0.1", nobody, 30000, kQuick, failed));
  wire_frame f;
  EXPECT_FALSE(quiet.read_frame(f, 30000));
  EXPECT_TRUE(errors.empty());
}

TEST(MessengerQueue, RefusedCallsThrowTheirTextAndChangeNothing) {
  loopback_peer peer;
  const int nobody = closed_loopback_port();
  struct {
    const char* name;
    bool connected;  // connected to the peer before the call
    std::function<void(calvora::blocking_messenger&)> call;
    const char* text;
  } cases[] = {
      {"connect while connected", true,
       [&](calvora::blocking_messenger& m) { m.connect("127.0.0.1", peer.port(), 30000); }, "already initialized"},
      {"reconnect while connected", true,
       [](calvora::blocking_messenger& m) { m.reconnect(frame(29, "first"), std::chrono::milliseconds(1), 3); },
       "already connected"},
      {"reconnect before any connect", false,
       [](calvora::blocking_messenger& m) { m.reconnect(frame(29, "first"), std::chrono::milliseconds(1), 3); },
       "reconnect is possible only if previously connection was successfully established"},
  };
  for (auto& c : cases) {
    calvora::blocking_messenger m;
    std::vector<report> errors;
    record_errors(m, errors);
    if (c.connected) {
      ASSERT_TRUE(m.connect("127.0.0.1", peer.port(), 30000)) << c.name << ": " << m.error();
    }
    ASSERT_TRUE(m.send(frame(40, "kept")));
    const int fd = m.fd();
    const std::size_t queued = m.queued();
    try {
      c.call(m);
      ADD_FAILURE() << c.name << ": nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.text) << c.name;
    }
    EXPECT_EQ(m.fd(), fd) << c.name;
    EXPECT_EQ(m.queued(), queued) << c.name;
    EXPECT_TRUE(errors.empty()) << c.name;
  }
  // The connected cases made one connection each; a refused call opened none.
  ASSERT_TRUE(peer.wait_frames(4));
  for (auto& f : peer.frames()) EXPECT_LE(f.connection, 2);

  // From inside a running series.
  calvora::blocking_messenger m;
  ASSERT_TRUE(m.connect("127.0.0.1", peer.port(), 30000)) << m.error();
  m.close();
  std::string thrown;
  int failed = 0;
  EXPECT_FALSE(m.connect_series("127.0.0.1", nobody, 30000, kQuick, failed, [&](int n) {
    if (n != 1) return;
    try {
      m.reconnect(nullptr, std::chrono::milliseconds(1), 3);
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    }
  }));
  EXPECT_EQ(thrown, "reconnect already in progress");
  EXPECT_EQ(failed, kQuick.attempts + 1);
}

TEST(MessengerQueue, ReconnectPutsItsFirstFrameAheadOfTheQueuedOnesUnlessTheFrontHasItsId) {
  struct {
    const char* name;
    std::vector<std::int32_t> queued;  // ids of the frames waiting before the reconnect
    std::int32_t first;                // 0: no first frame
    std::vector<std::int32_t> arrive;
  } cases[] = {
      {"another id in front", {40, 43}, 41, {41, 40, 43}},
      {"the same id in front", {41, 43}, 41, {41, 43}},
      {"the same id further back", {40, 41}, 41, {41, 40, 41}},
      {"nothing queued", {}, 41, {41}},
      {"no first frame", {40, 43}, 0, {40, 43}},
  };
  for (auto& c : cases) {
    loopback_peer peer;
    calvora::blocking_messenger m;
    std::vector<report> errors;
    record_errors(m, errors);
    ASSERT_TRUE(m.connect("127.0.0.1", peer.port(), 30000)) << c.name << ": " << m.error();
    ASSERT_TRUE(PeerLeaves(peer, m, 1)) << c.name;
    for (std::int32_t id : c.queued) ASSERT_TRUE(m.send(frame(id, "queued"))) << c.name;
    message_ptr first;
    if (c.first != 0) first = frame(c.first, "first");
    ASSERT_TRUE(m.reconnect(first, std::chrono::milliseconds(1), 3)) << c.name << ": " << m.error();
    ASSERT_TRUE(peer.wait_frames(2 + c.arrive.size())) << c.name;
    std::vector<std::int32_t> ids;
    for (auto& r : peer.requests()) {
      EXPECT_EQ(r.connection, 2) << c.name;
      ids.push_back(r.id);
    }
    EXPECT_EQ(ids, c.arrive) << c.name;
    EXPECT_EQ(m.queued(), 0u) << c.name;
    EXPECT_EQ(errors.size(), 1u) << c.name;  // the loss alone
  }
}

TEST(MessengerQueue, AReconnectSeriesMakesAttemptsPlusOneAttemptsAndTellsOnlyItsEnd) {
  struct {
    const char* name;
    int attempts;
    int refused;  // greetings the peer refuses first
    bool connects;
  } cases[] = {
      {"no attempt to spare", 0, 5, false},
      {"all attempts refused", 2, 5, false},
      {"the last attempt taken", 2, 2, true},
      {"below 0 counts as 0", -4, 1, false},
  };
  for (auto& c : cases) {
    loopback_peer peer;
    calvora::blocking_messenger m;
    std::vector<report> errors;
    record_errors(m, errors);
    ASSERT_TRUE(m.connect("127.0.0.1", peer.port(), 30000)) << c.name << ": " << m.error();
    ASSERT_TRUE(PeerLeaves(peer, m, 1)) << c.name;
    errors.clear();
    ASSERT_TRUE(m.send(frame(40, "waiting"))) << c.name;
    peer.refuse_greetings(c.refused);
    EXPECT_EQ(m.reconnect(nullptr, std::chrono::milliseconds(1), c.attempts), c.connects) << c.name;
    const int made = std::max(c.attempts, 0) + 1;
    // The greetings of the attempts, behind the first connection's; refused ones are recorded
    // before they are answered, so all are in by now.
    int greetings = 0;
    for (auto& s : peer.frames())
      if (s.id == 29 && s.connection > 1) ++greetings;
    EXPECT_EQ(greetings, made) << c.name;
    if (c.connects) {
      EXPECT_TRUE(errors.empty()) << c.name;
      ASSERT_TRUE(peer.wait_frames(1 + made + 1)) << c.name;
      EXPECT_EQ(peer.requests(), (std::vector<seen>{{1 + made, 40, "waiting"}})) << c.name;
    } else {
      ASSERT_EQ(errors.size(), 1u) << c.name;
      EXPECT_EQ(errors[0].error, calvora::make_error_code(calvora::messenger_errc::service_refused)) << c.name;
      EXPECT_FALSE(errors[0].reconnect_possible) << c.name;
      EXPECT_EQ(m.queued(), 1u) << c.name;  // kept for the next connection
      EXPECT_FALSE(m.is_connected()) << c.name;
    }
  }
}

TEST(MessengerQueue, RepliesMayCarryTheTagGivenToConnect) {
  loopback_peer peer;
  GUID own{};
  own.Data1 = 0x0BADF00D;
  peer.answer_with_tag(own);
  calvora::blocking_messenger m;
  ASSERT_TRUE(m.connect("127.0.0.1", peer.port(), 30000, own)) << m.error();
  EXPECT_TRUE(m.is_same_endpoint("127.0.0.1", peer.port(), own));
  EXPECT_FALSE(m.is_same_endpoint("127.0.0.1", peer.port()));
  EXPECT_FALSE(m.is_same_endpoint("127.0.0.1", peer.port() + 1, own));
  EXPECT_EQ(m.endpoint_text(), std::to_string(peer.port()) + "@127.0.0.1");
}

TEST(MessengerQueue, ASeriesToAnotherEndpointLeavesTheConnectionItHad) {
  loopback_peer a, b;
  calvora::blocking_messenger m;
  std::vector<report> errors;
  record_errors(m, errors);
  ASSERT_TRUE(m.connect("127.0.0.1", a.port(), 30000)) << m.error();
  int failed = 0;
  ASSERT_TRUE(m.connect_series("127.0.0.1", b.port(), 30000, kQuick, failed)) << m.error();
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(m.is_same_endpoint("127.0.0.1", b.port()));
  ASSERT_TRUE(a.wait_gone(1));
  ASSERT_TRUE(m.send(frame(40, "to b")));
  ASSERT_TRUE(b.wait_frames(2));
  EXPECT_EQ(b.requests(), (std::vector<seen>{{1, 40, "to b"}}));
  EXPECT_TRUE(a.requests().empty());
  EXPECT_TRUE(errors.empty());
}

namespace {
// A file-part reply (62): its header announcing `size`, the result word, then `data`.
std::string part_reply(std::uint32_t size, std::int32_t result, const std::string& data) {
  CMessage h;
  h.set_tag(dispatcher_message_tag());
  h.set_id(62);
  h.set_size(size);
  std::string out(reinterpret_cast<const char*>(h.header()), kHeaderSize);
  out.append(reinterpret_cast<const char*>(&result), 4);
  return out + data;
}
}  // namespace

// A part reply carries data only when it succeeded: a failed one that announces more than its
// result word is refused; a failed one without data, and a good one with its bytes, are read.
TEST(MessengerQueue, AFailedPartReplyThatCarriesDataIsRefused) {
  loopback_peer peer;
  calvora::blocking_messenger m;
  ASSERT_TRUE(m.connect("127.0.0.1", peer.port(), 30000)) << m.error();
  wire_frame f;
  ASSERT_TRUE(peer.send_raw(part_reply(4, 5, "")));
  ASSERT_TRUE(m.read_frame(f, 30000)) << m.error();
  EXPECT_EQ(f.id, 62);
  ASSERT_TRUE(peer.send_raw(part_reply(7, 0, "abc")));
  ASSERT_TRUE(m.read_frame(f, 30000, 1024)) << m.error();
  char raw[8] = {};
  EXPECT_EQ(m.read_raw(raw, sizeof raw, 30000), 3u);
  EXPECT_EQ(std::string(raw, 3), "abc");
  ASSERT_TRUE(peer.send_raw(part_reply(8, 5, "data")));
  EXPECT_FALSE(m.read_frame(f, 30000, 1024));
  EXPECT_NE(m.error().find("a failed part reply with data"), std::string::npos) << m.error();
}
