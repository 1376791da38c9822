/*
 * Carries framed commands, replies and events between local processes of one user. The server's
 * acceptor thread checks each new connection and gives it a worker thread, which reads commands,
 * passes them to the group's handler and writes the replies; send_event() may write to the same
 * clients from other threads, so a client's write_mutex covers each whole frame. A worker takes
 * its client out of the group before it closes the descriptor, and stop() ends the acceptor before
 * it waits for the workers. Both ends share the same timed read and write functions.
 */
#include "remote/queue/pipe_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "wire/queue_log.h"

namespace calvora {
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

// Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint32_t get32(const char* p) {
  std::uint32_t v = 0;
  // Without the unsigned cast a byte of 0x80 or more could be sign-extended and overwrite the
  // higher bytes.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// A poll time-out of 0 to 200 ms: 1500 ms left gives 200, a time already past gives 0. Callers
// loop, so a long wait is made of short slices.
int ms_until(clock_type::time_point t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - clock_type::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 200));
}

}  // namespace

// Kind 1, number 7 and the bytes "abc" make 15 bytes: a 12-byte header holding 1, 7 and 3, then
// the body.
std::string encode_pipe_frame(std::uint32_t kind, std::uint32_t number, const std::string& bytes) {
  std::string s;
  put32(s, kind);
  put32(s, number);
  put32(s, static_cast<std::uint32_t>(bytes.size()));
  return s + bytes;
}

frame_status take_pipe_frame(std::string& buffer, pipe_frame& out) {
  if (buffer.size() < 12) return frame_status::need_more;
  const std::uint32_t kind = get32(buffer.data());
  const std::uint32_t length = get32(buffer.data() + 8);
  // Judged from the header alone, so an oversized length is refused before its body is waited for.
  if (kind < kPipeCommand || kind > kPipeEvent || length > kMaxPipeBody) return frame_status::bad;
  // The first test ensures at least 12 bytes, so the subtraction can't wrap. The buffer and `out`
  // stay as they were until the frame is whole.
  if (buffer.size() - 12 < length) return frame_status::need_more;
  out.kind = kind;
  out.number = get32(buffer.data() + 4);
  out.bytes = buffer.substr(12, length);
  buffer.erase(0, 12 + length);
  return frame_status::complete;
}

bool read_pipe_frame(int fd, pipe_frame& out, const std::atomic<bool>* stop, std::chrono::milliseconds idle) {
  std::string buffer;
  // Adding the largest duration to the current time would overflow, so an unlimited wait gets its
  // own end value.
  const auto idle_end = idle == std::chrono::milliseconds::max() ? clock_type::time_point::max()
                                                                 : clock_type::now() + idle;
  clock_type::time_point deadline = idle_end;
  char chunk[4096];
  for (;;) {
    const frame_status st = take_pipe_frame(buffer, out);
    if (st == frame_status::complete) {
      if (!buffer.empty()) return false;  // a client sends one command and waits for its reply
      return true;
    }
    if (st == frame_status::bad) return false;
    if (stop && stop->load()) return false;
    // Tested on each round, so a peer that sends a few bytes at a time is cut off too.
    if (clock_type::now() >= deadline) return false;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, deadline == clock_type::time_point::max() ? 200 : ms_until(deadline));
    if (r < 0 && errno != EINTR) return false;
    if (r <= 0) continue;
    // Read no further than the frame in hand, so a following frame stays in the socket.
    std::size_t want = 12;
    // take_pipe_frame() has already accepted this header, so the length is at most kMaxPipeBody. A
    // length of 3 makes `want` 15, and with 12 bytes in hand the next read asks for 3.
    if (buffer.size() >= 12) want = 12 + get32(buffer.data() + 8);
    const std::size_t n = std::min(sizeof chunk, want - buffer.size());
    const ssize_t got = ::recv(fd, chunk, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    // Set by the first bytes only, as the buffer is filled just after. Later bytes don't extend
    // it, and it replaces the idle limit, so a read may outlast `idle` once a frame has begun.
    if (buffer.empty()) deadline = clock_type::now() + kPipeIoTimeout;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

bool write_all_timed(int fd, const std::string& bytes) {
  const auto deadline = clock_type::now() + kPipeIoTimeout;
  std::size_t off = 0;
  while (off < bytes.size()) {
    pollfd p{fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, ms_until(deadline));
    if (r < 0 && errno != EINTR) return false;
    if (r <= 0) {
      if (clock_type::now() >= deadline) return false;
      continue;
    }
    // MSG_NOSIGNAL turns a departed peer into an error instead of a SIGPIPE that could end the
    // process. MSG_DONTWAIT takes what fits now, so a large frame can't block here past the poll.
    const ssize_t w = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (w <= 0) return false;
    off += static_cast<std::size_t>(w);
  }
  return true;
}

// With no '/' allowed, the name plus ".sock" stays a single file name inside pipe_folder().
bool valid_pipe_name(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

fs::path pipe_folder(std::string* why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // /tmp is shared between users, so there the folder name carries the user id, as in
  // tarnwell-calvora-1000. An empty variable counts as unset.
  fs::path base = runtime && *runtime ? fs::path(runtime) : fs::path("/tmp");
  fs::path dir = base / (runtime && *runtime ? std::string("tarnwell-calvora")
                                             : "tarnwell-calvora-" + std::to_string(::geteuid()));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (why) *why = "can't create " + dir.string() + ": " + std::strerror(errno);
    return {};
  }
  struct stat st {};
  // An existing folder passes mkdir's EEXIST and is judged here. lstat doesn't follow a symbolic
  // link, so a link fails the directory test; a mode of 0750 fails because 0750 & 077 is 050.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0) {
    if (why) *why = dir.string() + " is not a private folder of this user";
    return {};
  }
  return dir;
}

program_locks& program_locks::instance() {
  static program_locks locks;
  return locks;
}

void program_locks::lock() {
  std::lock_guard g(m_);
  ++count_;
  ever_ = true;
  // Wakes a wait_unlock() that is counting down its grace, so that it sees the new lock and waits
  // for its release.
  cv_.notify_all();
}

void program_locks::unlock() {
  std::lock_guard g(m_);
  // Only the release that brings the count to 0 starts the grace period; a call with no lock held
  // changes nothing.
  if (count_ > 0 && --count_ == 0) last_release_ = clock_type::now();
  cv_.notify_all();
}

int program_locks::count() const {
  std::lock_guard g(m_);
  return count_;
}

void program_locks::wait_unlock(std::chrono::milliseconds grace, std::chrono::milliseconds first) {
  std::unique_lock g(m_);
  const auto start = clock_type::now();
  for (;;) {
    if (count_ == 0) {
      // With a grace of 5 s and a last release 3 s ago, 2 s remain. Once a lock has ever been
      // taken, `first` no longer counts. The loop works this out again after each wake-up.
      const auto since = ever_ ? last_release_ : start;
      const auto until = since + (ever_ ? grace : first);
      if (clock_type::now() >= until) return;
      cv_.wait_until(g, until);
    } else {
      cv_.wait(g);
    }
  }
}

void transport_group::set_handler(handler h) {
  std::lock_guard g(m_);
  handler_ = std::move(h);
}

void transport_group::clear_handler() {
  std::lock_guard g(m_);
  handler_ = nullptr;
}

std::optional<std::string> transport_group::handle(std::uint32_t number, const std::string& bytes) {
  handler h;
  {
    std::lock_guard g(m_);
    // Copied so that the handler runs without m_ and may itself call send_event() or
    // set_handler(). A call already under way therefore goes on after clear_handler() returns.
    h = handler_;
  }
  return h ? h(number, bytes) : std::nullopt;
}

void transport_group::add(const std::shared_ptr<client>& c) {
  std::lock_guard g(m_);
  clients_.push_back(c);
}

void transport_group::remove(const std::shared_ptr<client>& c) {
  std::lock_guard g(m_);
  clients_.remove(c);
}

void transport_group::send_event(std::uint32_t number, const std::string& bytes) {
  std::list<std::shared_ptr<client>> to;
  {
    std::lock_guard g(m_);
    // The copy lets clients come and go during slow writes, and its shared pointers keep a removed
    // client's mutex alive.
    to = clients_;
  }
  const std::string frame = encode_pipe_frame(kPipeEvent, number, bytes);
  for (auto& c : to) {
    std::lock_guard w(c->write_mutex);
    // serve() sets fd to -1 under the same mutex, so a closed descriptor is never written to.
    // Shutting the socket down makes the worker's read end, and the worker does the closing.
    if (c->fd >= 0 && !write_all_timed(c->fd, frame)) ::shutdown(c->fd, SHUT_RDWR);
  }
}

pipe_server::pipe_server(std::string name, std::shared_ptr<transport_group> group)
    : name_(std::move(name)), group_(std::move(group)) {}

pipe_server::~pipe_server() { stop(); }

bool pipe_server::start() {
  if (!valid_pipe_name(name_)) {
    error_ = "invalid pipe name";
    return false;
  }
  const fs::path dir = pipe_folder(&error_);
  if (dir.empty()) return false;
  path_ = dir / (name_ + ".sock");
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Equal length is refused too, as strcpy also writes the terminating zero.
  if (path_.string().size() >= sizeof addr.sun_path) {
    error_ = "pipe path too long";
    return false;
  }
  std::strcpy(addr.sun_path, path_.c_str());
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  // A socket left by a program that is gone is replaced; a live one is not taken over.
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    ::close(probe);
    error_ = "another server listens on " + path_.string();
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  if (probe >= 0) ::close(probe);
  ::unlink(path_.c_str());
  // The umask belongs to the whole process, so it is put back right after bind.
  const mode_t old = ::umask(0177);  // the socket is born 0600: no window for another user
  const int rc = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (rc != 0 || ::chmod(path_.c_str(), 0600) != 0 || ::listen(listen_fd_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  acceptor_ = std::thread([this] { accept_loop(); });
  return true;
}

void pipe_server::stop() {
  // Makes a stop before a successful start, or a second one from the destructor, do nothing.
  if (listen_fd_ < 0) return;
  stop_ = true;
  if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
  // Joined first, so no client can be added after the pass below has shut down the listed ones.
  if (acceptor_.joinable()) acceptor_.join();
  {
    // Wake the clients' reads; each worker closes its own descriptor.
    std::lock_guard g(group_->m_);
    for (auto& c : group_->clients_)
      if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
  }
  std::vector<std::thread> workers;
  {
    std::unique_lock g(m_);
    // A running handler is waited for as well, so a handler must not call stop() on its own
    // server: its worker would wait for itself.
    cv_.wait(g, [&] { return active_ == 0; });
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
  ::close(listen_fd_);
  listen_fd_ = -1;
  ::unlink(path_.c_str());
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void pipe_server::accept_loop() {
  while (!stop_) {
    // poll has no time-out here; the byte that stop() writes to the wake pipe ends the wait.
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
    if (stop_ || (p[1].revents & POLLIN)) break;
    if (!(p[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
      ++refused_;
      log_line() << "refused a client of user " << static_cast<long long>(cred.uid) << " on " << name_;
      ::close(fd);
      continue;
    }
    // Held until the worker is stored, so the count test and the increment are one step, and a
    // worker that ends at once can't lower active_ before it is in workers_.
    std::lock_guard g(m_);
    if (active_ >= kMaxPipeClients) {
      log_line() << "too many clients on " << name_;
      ::close(fd);
      continue;
    }
    auto c = std::make_shared<transport_group::client>();
    c->fd = fd;
    ++active_;
    // The lock and the group entry come before the thread, because serve() undoes both when it
    // ends.
    program_locks::instance().lock();
    group_->add(c);
    workers_.emplace_back([this, c] { serve(c); });
  }
}

void pipe_server::serve(std::shared_ptr<transport_group::client> c) {
  pipe_frame f;
  while (read_pipe_frame(c->fd, f, &stop_)) {
    if (f.kind != kPipeCommand) break;
    auto reply = group_->handle(f.number, f.bytes);
    // No reply and an empty reply both send nothing, so a client in call() for such a command
    // waits until its time runs out.
    if (reply && !reply->empty()) {
      std::lock_guard w(c->write_mutex);
      if (!write_all_timed(c->fd, encode_pipe_frame(kPipeReply, f.number, *reply))) break;
    }
  }
  // Must come before the close: stop() shuts down the listed descriptors under the group's mutex,
  // and a closed number could by then belong to another file.
  group_->remove(c);
  {
    std::lock_guard w(c->write_mutex);
    ::close(c->fd);
    c->fd = -1;
  }
  program_locks::instance().unlock();
  std::lock_guard g(m_);
  --active_;
  cv_.notify_all();
}

pipe_client::~pipe_client() { close(); }

bool pipe_client::connect(const fs::path& socket) {
  close();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socket.string().size() >= sizeof addr.sun_path) return false;
  std::strcpy(addr.sun_path, socket.c_str());
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close();
    return false;
  }
  return true;
}

// Events set aside by call() are kept, and next_event() can still return them afterwards.
void pipe_client::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool pipe_client::send(std::uint32_t number, const std::string& bytes) {
  return fd_ >= 0 && write_all_timed(fd_, encode_pipe_frame(kPipeCommand, number, bytes));
}

std::optional<std::string> pipe_client::call(std::uint32_t number, const std::string& bytes,
                                             std::chrono::milliseconds wait) {
  if (!send(number, bytes)) return std::nullopt;
  const auto until = clock_type::now() + wait;
  while (clock_type::now() < until) {
    pipe_frame f;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
    if (!read_pipe_frame(fd_, f, nullptr, left)) return std::nullopt;
    // Replies with another number are dropped, and the loop goes on with the time that is left.
    if (f.kind == kPipeReply && f.number == number) return f.bytes;
    if (f.kind == kPipeEvent) events_.push_back(std::move(f));
  }
  return std::nullopt;
}

std::optional<pipe_frame> pipe_client::next_event(std::chrono::milliseconds wait) {
  // Events kept by call() come first, in order of arrival and without waiting, even when `wait` is
  // 0.
  if (!events_.empty()) {
    pipe_frame f = std::move(events_.front());
    events_.pop_front();
    return f;
  }
  pipe_frame f;
  const auto until = clock_type::now() + wait;
  while (clock_type::now() < until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
    if (!read_pipe_frame(fd_, f, nullptr, left)) return std::nullopt;
    // Other frames are dropped, so a reply still owed to an earlier send() is lost if it arrives
    // here.
    if (f.kind == kPipeEvent) return f;
  }
  return std::nullopt;
}

}  // namespace calvora
