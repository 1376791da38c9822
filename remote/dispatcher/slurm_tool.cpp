// Child processes of the cluster queue.
#include "remote/dispatcher/slurm_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <cerrno>
#include <cstring>
#include <memory>

extern char** environ;

namespace {

// All handlers of one run go through one strand: the loop may run on several threads, and the
// count of open parts, the result and the time-out flag are shared by them. No handler blocks:
// a wait here would hold the strand, and with it the time limit, for as long as the child runs.
struct child_run : std::enable_shared_from_this<child_run> {
  child_run(boost::asio::io_context& io, std::function<void(const tool_result&)> done)
      : strand(boost::asio::make_strand(io)),
        out_pipe(strand),
        err_pipe(strand),
        pid_wait(strand),
        timer(strand),
        exit_poll(strand),
        done(std::move(done)) {}
  boost::asio::strand<boost::asio::io_context::executor_type> strand;
  boost::asio::posix::stream_descriptor out_pipe;
  boost::asio::posix::stream_descriptor err_pipe;
  boost::asio::posix::stream_descriptor pid_wait;
  boost::asio::steady_timer timer;
  boost::asio::steady_timer exit_poll;  // asks for the end now and then when there is no pidfd
  std::chrono::milliseconds poll_every{1};
  std::function<void(const tool_result&)> done;
  tool_result result;
  pid_t pid = -1;
  int open_parts = 3;
  bool timed_out = false;
  bool reaped = false;  // the pid may belong to another process from now on
  std::array<char, 4096> out_buf{};
  std::array<char, 4096> err_buf{};

  void read(boost::asio::posix::stream_descriptor& d, std::array<char, 4096>& buf, std::string& into) {
    auto self = shared_from_this();
    d.async_read_some(boost::asio::buffer(buf),
                      [self, &d, &buf, &into](const boost::system::error_code& ec, std::size_t n) {
                        if (n > 0 && into.size() < (1u << 24)) into.append(buf.data(), n);
                        if (ec) {
                          self->part_done();
                          return;
                        }
                        self->read(d, buf, into);
                      });
  }

  // Takes the exit status if the process has ended; false while it still runs.
  bool collect_exit() {
    int status = 0;
    pid_t got = -1;
    do {
      got = ::waitpid(pid, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) return false;
    reaped = true;
    if (got != pid) {
      // Someone else took it (SIGCHLD ignored, a wait for any child): how it ended is unknown.
      result.exit_code = -1;
      result.error = std::string("exit status lost: ") + std::strerror(errno);
    } else if (WIFEXITED(status)) {
      result.exit_code = WEXITSTATUS(status);
    } else {
      result.exit_code = -1;
      result.error = "ended by signal " + std::to_string(WTERMSIG(status));
    }
    part_done();
    return true;
  }

  // A readable pidfd is only a hint: the reactor may report readiness while the process still
  // runs, so the status is asked without waiting and the wait is made again when it is early.
  void wait_exit() {
    auto self = shared_from_this();
    pid_wait.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                        [self](const boost::system::error_code& ec) {
                          if (self->collect_exit()) return;
                          if (ec) {
                            self->poll_exit();
                          } else {
                            self->wait_exit();
                          }
                        });
  }

  void poll_exit() {
    exit_poll.expires_after(poll_every);
    poll_every = std::min(poll_every * 2, std::chrono::milliseconds(100));
    auto self = shared_from_this();
    exit_poll.async_wait([self](const boost::system::error_code&) {
      if (!self->collect_exit()) self->poll_exit();
    });
  }

  // Past the limit the run ends whatever holds its pipes (a child the command left behind
  // may keep them open): the process is killed and the pipes are no longer read.
  void time_out() {
    if (open_parts == 0) return;
    timed_out = true;
    if (!reaped) ::kill(pid, SIGKILL);
    boost::system::error_code ignored;
    out_pipe.close(ignored);
    err_pipe.close(ignored);
  }

  void part_done() {
    if (--open_parts > 0) return;
    timer.cancel();
    if (timed_out) {
      result.exit_code = -1;
      result.error = "no answer in time";
    }
    auto cb = std::move(done);
    if (cb) cb(result);
  }
};

void fail_now(boost::asio::io_context& io, std::function<void(const tool_result&)> done, std::string why) {
  tool_result r;
  r.error = std::move(why);
  io.post([done = std::move(done), r] { done(r); });
}

}  // namespace

void run_tool_async(boost::asio::io_context& io, const std::vector<std::string>& argv,
                    std::chrono::milliseconds limit, std::function<void(const tool_result&)> done) {
  if (argv.empty()) return fail_now(io, std::move(done), "no command");
  int out_fds[2] = {-1, -1};
  int err_fds[2] = {-1, -1};
  // Out of descriptors the run fails at once, saying so.
  if (::pipe2(out_fds, O_CLOEXEC) != 0) {
    const int e = errno;
    return fail_now(io, std::move(done), argv[0] + ": " + std::strerror(e));
  }
  if (::pipe2(err_fds, O_CLOEXEC) != 0) {
    const int e = errno;
    ::close(out_fds[0]);
    ::close(out_fds[1]);
    return fail_now(io, std::move(done), argv[0] + ": " + std::strerror(e));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_fds[1], 2);
  std::vector<char*> args;
  std::vector<std::string> copy = argv;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_fds[1]);
  ::close(err_fds[1]);
  if (rc != 0) {
    ::close(out_fds[0]);
    ::close(err_fds[0]);
    return fail_now(io, std::move(done), argv[0] + ": " + std::strerror(rc));
  }
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  auto run = std::make_shared<child_run>(io, std::move(done));
  run->pid = pid;
  run->out_pipe.assign(out_fds[0]);
  run->err_pipe.assign(err_fds[0]);
  // Without a pidfd (an older kernel) the end is found by asking for it now and then.
  const bool with_pidfd = pidfd >= 0;
  if (with_pidfd) run->pid_wait.assign(pidfd);
  // Everything is started on the strand, so no handler runs before every part is under way.
  boost::asio::post(run->strand, [run, limit, with_pidfd] {
    run->read(run->out_pipe, run->out_buf, run->result.out);
    run->read(run->err_pipe, run->err_buf, run->result.err);
    if (with_pidfd) {
      run->wait_exit();
    } else {
      run->poll_exit();
    }
    run->timer.expires_after(limit);
    std::weak_ptr<child_run> weak = run;
    run->timer.async_wait([weak](const boost::system::error_code& ec) {
      if (ec) return;
      if (auto self = weak.lock()) self->time_out();
    });
  });
}

tool_result run_tool(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  boost::asio::io_context io;
  tool_result out;
  run_tool_async(io, argv, limit, [&out](const tool_result& r) { out = r; });
  io.run();
  return out;
}
