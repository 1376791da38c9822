// The dispatcher next to the tools users would pick instead, in one run: downloads against
// nginx serving the same files to curl, relaying against socat, launch submissions and the
// memory of idle connections. Each pair prints its ratio (dispatcher / peer) at the end.
// Needs nginx (nginx-light), curl and socat on the PATH; a missing peer skips its pair.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "bench/common/bench_support.h"
#include "platform/base/text.h"
#include "remote/dispatcher/launch_queue.h"
#include "wire/settings.h"
#include "wire/client_lib.h"

using namespace ZNQCoreMessageUtils;
namespace fs = std::filesystem;

namespace {


fs::path work() {
  static const fs::path p = bench::MakeScratchFolder("dispatcher-bench-");
  return p;
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void finish(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

long rss_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The resident memory of a server: for nginx, of the workers that hold its connections.
long server_rss_kib(pid_t pid, bool nginx) {
  if (!nginx) return rss_kib(pid);
  long sum = 0;
  for (auto& e : fs::directory_iterator("/proc")) {
    const std::string stat = [&] {
      std::ifstream s(e.path() / "stat");
      std::string t;
      std::getline(s, t);
      return t;
    }();
    if (stat.find(" " + std::to_string(pid) + " ") != std::string::npos &&
        stat.find("(nginx)") != std::string::npos)
      sum += rss_kib(std::atoi(e.path().filename().c_str()));
  }
  return sum;
}

// Ends the stand-in solvers launched for `client` (found by the GUID in their environment).
void end_solvers_of(const GUID& client) {
  const std::string wanted = "TARNWELL_CLIENT_GUID=" + guid_to_string(client);
  for (int round = 0; round < 50; ++round) {
    bool found = false;
    for (auto& e : fs::directory_iterator("/proc")) {
      const int pid = std::atoi(e.path().filename().c_str());
      if (pid <= 0) continue;
      std::ifstream env(e.path() / "environ", std::ios::binary);
      std::string item;
      while (std::getline(env, item, '\0'))
        if (item == wanted) {
          ::kill(pid, SIGKILL);
          found = true;
          break;
        }
    }
    if (!found) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Runs curl; true only when it ended with 0 and every transfer answered 200 with `bytes`.
bool curl_ok(std::vector<std::string> args, std::uint64_t bytes) {
  const std::string report = (work() / "curl-report.txt").string();
  args.insert(args.begin() + 1, {"-s", "-f", "--fail-early", "-w", "%{http_code} %{size_download}\n"});
  const pid_t pid = bench::SpawnQuiet(std::move(args), {}, report);
  if (pid <= 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::ifstream in(report);
  std::string code;
  std::uint64_t size = 0;
  int transfers = 0;
  while (in >> code >> size) {
    if (code != "200" || size != bytes) return false;
    ++transfers;
  }
  return transfers > 0;
}

// The files both servers serve, made only for the benchmarks that download them: a relay-only
// run writes nothing.
void make_big_file() {
  static bool done = false;
  if (done) return;
  done = true;
  fs::create_directories(work() / "www");
  std::ofstream big(work() / "www" / "big.bin", std::ios::binary);
  std::string mib(1 << 20, 'x');
  for (int i = 0; i < 1024; ++i) big.write(mib.data(), static_cast<std::streamsize>(mib.size()));
}
void make_small_files() {
  static bool done = false;
  if (done) return;
  done = true;
  fs::create_directories(work() / "www" / "small");
  const std::string small(4096, 's');
  for (int i = 0; i < 10000; ++i)
    std::ofstream(work() / "www" / "small" / (std::to_string(i) + ".dat"), std::ios::binary) << small;
}

// Waits until something listens on the loopback port (a server just started); false when
// nothing does within the time.
bool wait_listening(int port, int timeout_ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    wire_client c;
    if (c.connect("127.0.0.1", port)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct dispatcher_server {
  pid_t pid = -1;
  int port = 0;
  explicit dispatcher_server(std::map<std::string, std::string> extra = {}) {
    fs::create_directories(work() / "www");
    port = bench::FreeLoopbackPort();
    std::map<std::string, std::string> settings = {
        {"PathForStandAloneResults", (work() / "www").string()},
        {"PortForStandAloneSolver", std::to_string(port)},
        {"TARNWELL_LOG_FILE", (work() / "dispatcher.log").string()},
        {"TARNWELL_REGISTRY_DIR", (work() / "registry").string()},
        {"handshake_timeout", "600"},
        {"solver_program", std::string(TARNWELL_BINARY_DIR) + "/bin/dispatcher_stand_in_solver"}};
    // The caller's settings replace the defaults (the first of two equal names would win).
    for (auto& [k, v] : extra) settings[k] = v;
    std::vector<std::string> env;
    for (auto& [k, v] : settings) env.push_back(k + "=" + v);
    pid = bench::SpawnQuiet({std::string(TARNWELL_BINARY_DIR) + "/bin/dispatcher"}, env);
    ready = pid > 0 && wait_listening(port);
  }
  bool ready = false;
  ~dispatcher_server() { finish(pid); }
};

struct nginx_server {
  pid_t pid = -1;
  int port = 0;
  nginx_server() {
    fs::create_directories(work() / "www");
    port = bench::FreeLoopbackPort();
    const fs::path conf = work() / "nginx.conf";
    std::ofstream(conf) << "daemon off; worker_processes 4; pid " << (work() / "nginx.pid").string()
                        << "; error_log /dev/null; events { worker_connections 4096; }\n"
                        << "http { access_log off; sendfile on; tcp_nopush on; keepalive_requests 100000;"
                        << " client_body_temp_path " << work().string() << "; proxy_temp_path "
                        << work().string() << "; fastcgi_temp_path " << work().string()
                        << "; uwsgi_temp_path " << work().string() << "; scgi_temp_path " << work().string()
                        << ";"
                        << " server { listen 127.0.0.1:" << port << "; root " << (work() / "www").string()
                        << "; } }\n";
    pid = bench::SpawnQuiet({"nginx", "-c", conf.string(), "-p", work().string()});
    ready = pid > 0 && wait_listening(port);
  }
  bool ready = false;
  ~nginx_server() { finish(pid); }
};

bool service(wire_client& c, int port) {
  if (!c.connect("127.0.0.1", port)) return false;
  DispatcherConnectToExisting m{dispatcher_settings::service_client_guid(), L"", L""};
  c.send(29, m);
  wire_frame f;
  return c.receive(f);
}

// Fetches one file through request 54; the bytes are read and dropped.
std::uint64_t fetch(wire_client& c, const std::wstring& path, std::vector<char>& buf) {
  text_request req{path};
  c.send(54, req);
  wire_frame f;
  if (!c.receive(f)) return 0;
  DispatcherFileSize size;
  decode(f, size);
  for (std::uint64_t left = size.size; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size()));
    if (!c.receive_exact(buf.data(), n)) return 0;
    left -= n;
  }
  return size.size;
}

void BM_Download1GiB_Dispatcher(benchmark::State& state) {
  make_big_file();
  dispatcher_server d;
  if (!d.ready) return state.SkipWithError("the dispatcher did not start");
  wire_client c;
  service(c, d.port);
  std::vector<char> buf(1 << 20);
  std::uint64_t bytes = 0;
  for (auto _ : state) bytes += fetch(c, L"big.bin", buf);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["bytes_per_download"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void BM_Download1GiB_Nginx(benchmark::State& state) {
  if (!have("nginx") || !have("curl")) return state.SkipWithError("nginx or curl missing");
  make_big_file();
  nginx_server n;
  if (!n.ready) return state.SkipWithError("nginx did not start");
  const std::string url = "http://127.0.0.1:" + std::to_string(n.port) + "/big.bin";
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    if (!curl_ok({"curl", "-o", "/dev/null", url}, 1ULL << 30)) return state.SkipWithError("curl failed");
    bytes += 1ULL << 30;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // curl_ok has checked the size of every transfer.
  state.counters["bytes_per_download"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void BM_SmallFiles_Dispatcher(benchmark::State& state) {
  make_small_files();
  dispatcher_server d;
  if (!d.ready) return state.SkipWithError("the dispatcher did not start");
  wire_client c;
  service(c, d.port);
  std::vector<char> buf(1 << 16);
  std::int64_t items = 0;
  double bytes = 0;
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i, ++items) bytes += static_cast<double>(fetch(c, L"small/" + std::to_wstring(i) + L".dat", buf));
  state.SetItemsProcessed(items);
  state.counters["bytes_per_round"] = bytes / static_cast<double>(state.iterations());
}

void BM_SmallFiles_Nginx(benchmark::State& state) {
  if (!have("nginx") || !have("curl")) return state.SkipWithError("nginx or curl missing");
  make_small_files();
  nginx_server n;
  if (!n.ready) return state.SkipWithError("nginx did not start");
  const fs::path list = work() / "urls.txt";
  {
    std::ofstream out(list);
    for (int i = 0; i < 10000; ++i)
      out << "url = \"http://127.0.0.1:" << n.port << "/small/" << i << ".dat\"\noutput = \"/dev/null\"\n";
  }
  std::int64_t items = 0;
  for (auto _ : state) {
    if (!curl_ok({"curl", "-K", list.string()}, 4096)) return state.SkipWithError("curl failed");
    items += 10000;
  }
  state.SetItemsProcessed(items);
  state.counters["bytes_per_round"] = 10000.0 * 4096;  // curl_ok checked each transfer's size
}

// A raw echo server (the far end of both relays).
struct echo_server {
  int port = 0;
  int fd = -1;
  std::thread thread;
  echo_server() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    ::listen(fd, 1024);
    thread = std::thread([this] {
      for (;;) {
        int c = ::accept(fd, nullptr, nullptr);
        if (c < 0) return;
        std::thread([c] {
          std::vector<char> b(1 << 16);
          for (;;) {
            const ssize_t n = ::recv(c, b.data(), b.size(), 0);
            if (n <= 0) break;
            ssize_t off = 0;
            while (off < n) {
              const ssize_t w = ::send(c, b.data() + off, static_cast<std::size_t>(n - off), MSG_NOSIGNAL);
              if (w <= 0) break;
              off += w;
            }
          }
          ::close(c);
        }).detach();
      }
    });
  }
  ~echo_server() {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    thread.join();
  }
};

// One relayed pair through the dispatcher: a client connection (29 to a client registered
// by a solver's 43) paired with a solver data connection (44) whose far side echoes.
struct dispatcher_pair {
  wire_client client, data;
  bool open(int port, wire_client& control, const GUID& g) {
    if (!client.connect("127.0.0.1", port)) return false;
    DispatcherConnectToExisting join{g, L"", L""};
    client.send(29, join);
    wire_frame f;
    DispatcherResult r;
    if (!client.receive(f) || !decode(f, r) || r.result != kDone) return false;
    if (!control.receive(f) || f.id != 42) return false;
    if (!data.connect("127.0.0.1", port)) return false;
    dispatcher_transfer_guid<44> t{g};
    return data.send(44, t);
  }
};

void relay_run(benchmark::State& state, bool through_dispatcher) {
  const int pairs = static_cast<int>(state.range(0));
  const std::size_t block = static_cast<std::size_t>(state.range(1));
  std::unique_ptr<dispatcher_server> d;
  struct child {
    pid_t pid = -1;
    ~child() { finish(pid); }
  } socat;
  int socat_port = 0;
  std::vector<wire_client> clients(pairs), ends(pairs);
  wire_client control;
  std::vector<dispatcher_pair> dp(through_dispatcher ? pairs : 0);
  if (through_dispatcher) {
    d = std::make_unique<dispatcher_server>(std::map<std::string, std::string>{{"buffer_size", "65536"}});
    if (!d->ready) return state.SkipWithError("the dispatcher did not start");
    const GUID g = platform::NewGuid();
    control.connect("127.0.0.1", d->port);
    dispatcher_transfer_guid<43> t{g};
    control.send(43, t);
    // The first client is answered "no client" until the dispatcher has read the 43: it asks
    // again until the pairing is made.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!dp.front().open(d->port, control, g)) {
      if (std::chrono::steady_clock::now() > end) return state.SkipWithError("pairing failed");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (std::size_t i = 1; i < dp.size(); ++i)
      if (!dp[i].open(d->port, control, g)) return state.SkipWithError("pairing failed");
  } else if (!have("socat")) {
    return state.SkipWithError("socat missing");
  }
  // The far end: for socat a real echo server behind it; for the dispatcher the data
  // connection's owner echoes in a thread.
  std::unique_ptr<echo_server> echo;
  std::vector<std::thread> echoers;
  std::atomic<bool> stop{false};
  if (through_dispatcher) {
    for (auto& p : dp)
      echoers.emplace_back([&p, &stop] {
        std::vector<char> b(1 << 16);
        while (!stop) {
          const ssize_t n = ::recv(p.data.fd(), b.data(), b.size(), 0);
          if (n <= 0) break;
          p.data.send_bytes(b.data(), static_cast<std::size_t>(n));
        }
      });
  } else {
    echo = std::make_unique<echo_server>();
    socat_port = bench::FreeLoopbackPort();
    // nodelay on both sides, as the dispatcher does: without it every small round trip waits
    // for a delayed acknowledgement and the comparison means nothing. A 64 KiB transfer
    // buffer, so that a 64 KiB block is not cut into socat's default 8 KiB pieces.
    socat.pid = bench::SpawnQuiet(
        {"socat", "-b65536", "TCP-LISTEN:" + std::to_string(socat_port) + ",fork,reuseaddr,nodelay,bind=127.0.0.1",
         "TCP:127.0.0.1:" + std::to_string(echo->port) + ",nodelay"});
    if (socat.pid <= 0 || !wait_listening(socat_port)) return state.SkipWithError("socat did not start");
    for (auto& c : clients)
      if (!c.connect("127.0.0.1", socat_port)) return state.SkipWithError("socat refused a client");
  }
  auto side = [&](int i) -> wire_client& {
    return through_dispatcher ? dp[static_cast<std::size_t>(i)].client : clients[static_cast<std::size_t>(i)];
  };
  std::vector<char> out(block, 'r');
  std::int64_t bytes = 0;
  // One thread per pair, made before the timed loop: each round, every pair sends one block
  // and reads it back (round trips in parallel), between two meetings of all threads.
  std::barrier meet(pairs + 1);
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> echoed{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < pairs; ++i)
    workers.emplace_back([&, i] {
      std::vector<char> buf(block);
      for (;;) {
        meet.arrive_and_wait();
        if (done) return;
        side(i).send_bytes(out.data(), block);
        if (side(i).receive_exact(buf.data(), block, 30000) && buf == out) echoed += static_cast<std::int64_t>(block);
        meet.arrive_and_wait();
      }
    });
  for (auto _ : state) {
    meet.arrive_and_wait();
    meet.arrive_and_wait();
    bytes += static_cast<std::int64_t>(block) * pairs * 2;
  }
  done = true;
  meet.arrive_and_wait();
  for (auto& t : workers) t.join();
  state.SetBytesProcessed(bytes);
  state.counters["echoed_per_round"] = static_cast<double>(echoed) / static_cast<double>(state.iterations());
  stop = true;
  for (auto& p : dp) {
    p.client.close();
    ::shutdown(p.data.fd(), SHUT_RDWR);
  }
  for (auto& t : echoers) t.join();
}

void BM_Relay_Dispatcher(benchmark::State& state) { relay_run(state, true); }
void BM_Relay_Socat(benchmark::State& state) { relay_run(state, false); }

// CPU seconds (user and system) a process has used so far.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;  // getline: a process that just ended fails the read instead of throwing
  std::getline(in, stat);
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::atof(f.c_str());
    if (i == 15) {
      stime = std::atof(f.c_str());
      break;
    }
  }
  return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// One launch request on a new connection; true when it was answered "queued".
bool submit_queued(int port) {
  wire_client c;
  if (!c.connect("127.0.0.1", port)) return false;
  DispatcherCreateNew_t<28> m{
      L"solver /seconds:1 /processors:1", {platform::NewGuid(), L"b", L"", 0, 0}, L""};
  if (!c.send(28, m)) return false;
  wire_frame f;
  DispatcherResult r;
  return c.receive(f, 30000) && f.id == 30 && decode(f, r) && r.result == kQueued;
}

void BM_LaunchSubmissions_100Clients(benchmark::State& state) {
  // Without the solver the first launch ends at once and nothing is queued behind it.
  if (::access((std::string(TARNWELL_BINARY_DIR) + "/bin/dispatcher_stand_in_solver").c_str(), X_OK) != 0)
    return state.SkipWithError("solver missing");
  constexpr int kClients = 100, kEach = 10;
  // A results folder of its own: a queue left by an earlier run would be restored and start
  // solvers while this one is measured.
  static int run = 0;
  const fs::path folder = work() / ("submissions-" + std::to_string(++run));
  fs::create_directories(folder);
  // Run mode 3 with one core held by a long first launch: every further submission is
  // queued (answered 33) and journaled.
  auto d = std::make_unique<dispatcher_server>(std::map<std::string, std::string>{
      {"run_mode", "3"}, {"total_cores", "1"}, {"max_calc_cores", "1"}, {"PathForStandAloneResults", folder.string()}});
  if (!d->ready) return state.SkipWithError("the dispatcher did not start");
  const GUID holder = platform::NewGuid();
  {
    wire_client c;
    c.connect("127.0.0.1", d->port);
    DispatcherCreateNew_t<28> m{L"solver /seconds:600 /processors:1", {holder, L"b", L"", 0, 0}, L""};
    c.send(28, m);
    wire_frame f;
    DispatcherResult r;
    if (!c.receive(f) || !decode(f, r) || r.result != kDone) {
      d.reset();
      end_solvers_of(holder);
      return state.SkipWithError("the first launch did not start");
    }
  }
  // The client threads are made before the timed loop; each round every client sends its
  // requests one after the other, each on a new connection, between two meetings.
  std::barrier meet(kClients + 1);
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> acknowledged{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&] {
      for (;;) {
        meet.arrive_and_wait();
        if (done) return;
        for (int k = 0; k < kEach; ++k)
          if (submit_queued(d->port)) ++acknowledged;
        meet.arrive_and_wait();
      }
    });
  const double cpu_before = cpu_seconds(d->pid);
  for (auto _ : state) {
    meet.arrive_and_wait();
    meet.arrive_and_wait();
  }
  const double cpu = cpu_seconds(d->pid) - cpu_before;
  done = true;
  meet.arrive_and_wait();
  for (auto& t : clients) t.join();
  // The dispatcher first (so that nothing queued starts), then the solver that held the core:
  // solvers outlive their dispatcher by design.
  d.reset();
  end_solvers_of(holder);
  // What was acknowledged is on disk: the queue read back holds every launch.
  const std::size_t kept = launch_queue_internal(folder.string(), 1, 1).size();
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (acknowledged != static_cast<std::int64_t>(state.iterations()) * kClients * kEach)
    return state.SkipWithError("a submission was not answered as queued");
  if (kept != static_cast<std::size_t>(acknowledged.load()))
    return state.SkipWithError("the queue read back lacks acknowledged launches");
  state.SetItemsProcessed(acknowledged);
  state.counters["dispatcher_cpu_us_per_submission"] = cpu * 1e6 / static_cast<double>(acknowledged);
}

void BM_IdleConnectionsMemory(benchmark::State& state) {
  const bool nginx = state.range(0) == 1;
  if (nginx && !have("nginx")) return state.SkipWithError("nginx missing");
  std::unique_ptr<dispatcher_server> d;
  std::unique_ptr<nginx_server> n;
  int port = 0;
  pid_t pid = -1;
  if (nginx) {
    n = std::make_unique<nginx_server>();
    if (!n->ready) return state.SkipWithError("nginx did not start");
    port = n->port;
    pid = n->pid;
  } else {
    d = std::make_unique<dispatcher_server>();
    if (!d->ready) return state.SkipWithError("the dispatcher did not start");
    port = d->port;
    pid = d->pid;
  }
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = server_rss_kib(pid, nginx);
    std::vector<wire_client> idle(1000);
    for (auto& c : idle) c.connect("127.0.0.1", port);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long after = server_rss_kib(pid, nginx);
    state.counters["KiB_per_1000_idle"] = static_cast<double>(after - before);
  }
}

BENCHMARK(BM_Download1GiB_Dispatcher)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Download1GiB_Nginx)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallFiles_Dispatcher)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallFiles_Nginx)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Relay_Dispatcher)
    ->Args({1, 65536})
    ->Args({10, 65536})
    ->Args({100, 65536})
    ->Args({1, 64})
    ->Args({10, 64})
    ->Args({100, 64})
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_Relay_Socat)
    ->Args({1, 65536})
    ->Args({10, 65536})
    ->Args({100, 65536})
    ->Args({1, 64})
    ->Args({10, 64})
    ->Args({100, 64})
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BM_LaunchSubmissions_100Clients)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleConnectionsMemory)->Arg(0)->Arg(1)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter,
                             {"BM_Download1GiB_Dispatcher", "BM_Download1GiB_Nginx", "BM_SmallFiles_Dispatcher",
                              "BM_SmallFiles_Nginx", "BM_Relay_Dispatcher", "BM_Relay_Socat",
                              "BM_LaunchSubmissions_100Clients", "BM_IdleConnectionsMemory"},
                             bench::kMinRounds))
    return 1;
  bool same = true;
  auto check = [&](const std::string& ours, const std::string& peer, const char* counter) {
    if (reporter.Find(ours) && reporter.Find(peer)) same = bench::SameWork(reporter, ours, peer, counter) && same;
  };
  std::printf("\ndispatcher / peer:\n");
  const std::string big = "BM_Download1GiB_Dispatcher/iterations:3/real_time",
                    big_peer = "BM_Download1GiB_Nginx/iterations:3/real_time";
  bench::PrintSpread("  download 1 GiB vs nginx+curl, throughput",
                     bench::SpreadOf(bench::CounterRatios(reporter, big, big_peer, "bytes_per_second")), ">= 1");
  check(big, big_peer, "bytes_per_download");
  const std::string small = "BM_SmallFiles_Dispatcher/iterations:2/real_time",
                    small_peer = "BM_SmallFiles_Nginx/iterations:2/real_time";
  bench::PrintSpread("  download 10,000 small files vs nginx+curl, throughput",
                     bench::SpreadOf(bench::CounterRatios(reporter, small, small_peer, "items_per_second")), ">= 1");
  check(small, small_peer, "bytes_per_round");
  for (const char* pairs : {"1", "10", "100"}) {
    const std::string bulk = std::string("/") + pairs + "/65536/min_time:1.000/real_time";
    bench::PrintSpread(std::string("  relay ") + pairs + " pairs x 64 KiB vs socat, throughput",
                       bench::SpreadOf(bench::CounterRatios(reporter, "BM_Relay_Dispatcher" + bulk, "BM_Relay_Socat" + bulk,
                                                            "bytes_per_second")),
                       ">= 1");
    check("BM_Relay_Dispatcher" + bulk, "BM_Relay_Socat" + bulk, "echoed_per_round");
    const std::string trip = std::string("/") + pairs + "/64/min_time:1.000/real_time";
    bench::PrintTimeRatio(reporter, std::string("  relay ") + pairs + " pairs x 64 B vs socat, round-trip time",
                          "BM_Relay_Dispatcher" + trip, "BM_Relay_Socat" + trip, "<= 1.2");
    check("BM_Relay_Dispatcher" + trip, "BM_Relay_Socat" + trip, "echoed_per_round");
  }
  bench::PrintSpread("  memory of 1,000 idle connections vs nginx (below 1: the dispatcher holds less)",
                     bench::SpreadOf(bench::CounterRatios(reporter, "BM_IdleConnectionsMemory/0/iterations:1",
                                                          "BM_IdleConnectionsMemory/1/iterations:1", "KiB_per_1000_idle")),
                     "none");
  const bench::Spread submissions =
      bench::SpreadOf(reporter.CounterRuns("BM_LaunchSubmissions_100Clients/iterations:2/real_time", "items_per_second"));
  if (submissions.valid()) {
    std::printf("queued launch submissions, 100 clients, each acknowledged after its disk sync: %.0f / %.0f / %.0f "
                "per second (min / median / max of %zu rounds; aim >= 1000 each, >= 5000 median)\n",
                submissions.min, submissions.median, submissions.max, submissions.pairs);
    const bench::Spread cpu = bench::SpreadOf(reporter.CounterRuns(
        "BM_LaunchSubmissions_100Clients/iterations:2/real_time", "dispatcher_cpu_us_per_submission"));
    if (cpu.valid())
      std::printf("  the dispatcher's CPU time per submission: %.1f / %.1f / %.1f us\n", cpu.min, cpu.median, cpu.max);
  }
  benchmark::Shutdown();
  bench::RemoveScratchFolder(work());
  return same ? 0 : 1;
}
