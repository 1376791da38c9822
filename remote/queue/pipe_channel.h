// The command and event channel of the queue program: a Unix-domain socket per server name in
// a private folder of the user's runtime folder, framed messages, program-life locks.
// Frames: uint32 kind (1 command, 2 reply, 3 event), uint32 number, uint32 length, then that
// many bytes; all little-endian.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calvora {

enum : std::uint32_t { kPipeCommand = 1, kPipeReply = 2, kPipeEvent = 3 };
/// Largest frame body either side accepts.
inline constexpr std::uint32_t kMaxPipeBody = 1u << 20;
/// Most clients one server serves at once.
inline constexpr std::size_t kMaxPipeClients = 32;
/// How long the rest of a frame, or a write, may take once begun.
inline constexpr std::chrono::milliseconds kPipeIoTimeout{10000};

struct pipe_frame {
  std::uint32_t kind = 0;
  std::uint32_t number = 0;
  std::string bytes;
};

std::string encode_pipe_frame(std::uint32_t kind, std::uint32_t number, const std::string& bytes);
/// Outcome of taking a frame off the front of `buffer`.
enum class frame_status { complete, need_more, bad };
/// Takes one frame off the front of `buffer` when it is whole; `bad` for a body above the bound
/// or an unknown kind.
frame_status take_pipe_frame(std::string& buffer, pipe_frame& out);

/// Reads one frame; waits for its first byte until `stop` is set (checked every 200 ms) or
/// `idle` has passed, then for the rest at most kPipeIoTimeout. False on end, error or time-out.
bool read_pipe_frame(int fd, pipe_frame& out, const std::atomic<bool>* stop = nullptr,
                     std::chrono::milliseconds idle = std::chrono::milliseconds::max());
/// Writes all bytes within kPipeIoTimeout.
bool write_all_timed(int fd, const std::string& bytes);

/// Server names: 1 to 64 of A-Z, a-z, 0-9, '.', '_', '-', not starting with '.'.
bool valid_pipe_name(const std::string& name);
/// The private folder of the pipes: <runtime folder>/tarnwell-calvora, mode 0700, owned by this
/// user; made when missing. Empty (with the reason) when it is unsafe or cannot be made.
std::filesystem::path pipe_folder(std::string* why = nullptr);

/// The program-life locks: the program lives while a client is connected or a queue has work.
class program_locks {
 public:
  static program_locks& instance();
  void lock();
  void unlock();
  int count() const;
  /// Returns once no lock has been held for `grace`, or no lock was ever taken within `first`.
  void wait_unlock(std::chrono::milliseconds grace, std::chrono::milliseconds first);

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  int count_ = 0;
  bool ever_ = false;
  std::chrono::steady_clock::time_point last_release_ = std::chrono::steady_clock::now();
};

/// The clients of one server and what they send.
class transport_group {
 public:
  /// Gives the reply bytes for a command; nothing to send no reply.
  using handler = std::function<std::optional<std::string>(std::uint32_t number, const std::string& bytes)>;
  void set_handler(handler h);
  void clear_handler();
  /// Sends an event to every client of the server.
  void send_event(std::uint32_t number, const std::string& bytes);

 private:
  friend class pipe_server;
  struct client {
    int fd = -1;
    std::mutex write_mutex;
  };
  void add(const std::shared_ptr<client>& c);
  void remove(const std::shared_ptr<client>& c);
  std::optional<std::string> handle(std::uint32_t number, const std::string& bytes);

  std::mutex m_;
  handler handler_;
  std::list<std::shared_ptr<client>> clients_;
};

/// A listening socket for one name. Each accepted client from this user takes a program-life
/// lock until it goes; a client of another user is refused at once.
class pipe_server {
 public:
  pipe_server(std::string name, std::shared_ptr<transport_group> group);
  ~pipe_server();
  pipe_server(const pipe_server&) = delete;
  pipe_server& operator=(const pipe_server&) = delete;
  /// Binds and listens (socket mode 0600); false with the reason in `error()`.
  bool start();
  /// Stops accepting, ends every client and joins the threads.
  void stop();
  const std::filesystem::path& path() const { return path_; }
  const std::string& error() const { return error_; }
  /// Clients refused for their user.
  int refused() const { return refused_; }

 private:
  void accept_loop();
  void serve(std::shared_ptr<transport_group::client> c);

  std::string name_;
  std::shared_ptr<transport_group> group_;
  std::filesystem::path path_;
  std::string error_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::atomic<int> refused_{0};
  std::thread acceptor_;
  std::mutex m_;
  std::condition_variable cv_;
  std::size_t active_ = 0;
  std::vector<std::thread> workers_;
};

/// A client of a server, for the tools, tests and benchmarks.
class pipe_client {
 public:
  ~pipe_client();
  bool connect(const std::filesystem::path& socket);
  void close();
  bool send(std::uint32_t number, const std::string& bytes);
  /// Sends a command and waits for its reply (events that arrive meanwhile are kept).
  std::optional<std::string> call(std::uint32_t number, const std::string& bytes,
                                  std::chrono::milliseconds wait = std::chrono::milliseconds(5000));
  /// The next event, waiting at most `wait`.
  std::optional<pipe_frame> next_event(std::chrono::milliseconds wait = std::chrono::milliseconds(5000));
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::list<pipe_frame> events_;
};

}  // namespace calvora
