// A project queued in the program runs through the stand-in core: the solver monitor is started
// with exactly its arguments and ended with the run, the run information is rewritten, then
// retired, and stays UTF-8 with a byte-order mark and CR LF.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "remote/queue/events.h"
#include "remote/queue/pipe_channel.h"
#include "wire/queue_log.h"
#include "remote/queue/run_info.h"
#include "wire/tests/dispatcher_fixture.h"
#include "remote/queue/tests/calvora_process.h"
#include "standin/tests/test_env.h"

using namespace calvora;
using namespace calvora_test;

namespace {

std::string pstr(const std::wstring& s) {
  std::string out;
  put_pipe_string(out, s);
  return out;
}

// A platform folder of its own: the program, the platform library and the solver beside it,
// and a monitor that records its arguments and waits to be ended. With `started`, the monitor
// then creates that file, which a solver held on it waits for.
fs::path platform_folder(const fs::path& dir, const fs::path& started = {}) {
  const fs::path p = dir / "platform";
  fs::create_directories(p);
  fs::copy_file(bin_dir() / "Calvora", p / "Calvora");
  fs::create_symlink(bin_dir() / "libTEQPlatformClientInterfacesImpl.so", p / "libTEQPlatformClientInterfacesImpl.so");
  fs::create_symlink(bin_dir() / "standin-solver", p / "standin-solver");
  std::ofstream(p / "qj_monitor") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                                    << (started.empty() ? "" : ": > '" + started.string() + "'\n")
                                    << "exec sleep 60\n";
  fs::permissions(p / "qj_monitor", fs::perms::owner_all);
  return p;
}

TEST(Run, AProjectRunsThroughTheCoreWithItsMonitor) {
  temp_dir t;
  // The solver is held until the monitor has recorded its arguments, however slow its start;
  // only then can the run end, and the monitor with it.
  standin_test::Env env({}, [](standin::Json& doc) { doc["solver"]["startAfterFile"] = "monitor-started"; });
  auto calc = env.Prepare();
  ASSERT_TRUE(calc);
  const fs::path folder = calc->folder();
  const fs::path config = folder / "heatsink.xmlconfig";
  ASSERT_TRUE(fs::exists(config));
  run_info r;
  r.port = 0;
  r.close_monitor = 1;
  r.processors_to_use = 1;
  r.start_fld_name = L"carried\nacross lines";
  ASSERT_TRUE(write_run_info(folder.wstring(), r));

  const fs::path plat = platform_folder(t.path, folder / "monitor-started");
  calvora_process p(t.path, {"/serverid:run1"},
                    {{"TARNWELL_STANDIN_ROOTS", env.dir.string()}, {"LD_LIBRARY_PATH", bin_dir().string()}},
                    plat / "Calvora");
  ASSERT_TRUE(p.listening());
  pipe_client events, c;
  ASSERT_TRUE(events.connect(p.socket("events_run1")));
  ASSERT_TRUE(c.connect(p.socket("run1")));
  ASSERT_EQ(events.call(0, ""), std::string(4, '\0'));  // registered for events
  ASSERT_TRUE(c.send(3, pstr(L"q") + pstr(folder.wstring())));

  // Project joined (0), left the waiting list (1); calculation started (1), finished (3).
  std::vector<std::pair<std::uint32_t, std::int32_t>> seen;
  std::string guid_bytes;
  while (seen.size() < 4) {
    auto e = events.next_event(std::chrono::seconds(60));
    ASSERT_TRUE(e) << p.log();
    std::int32_t v = 0;
    std::memcpy(&v, e->bytes.data() + e->bytes.size() - 4, 4);
    seen.emplace_back(e->number, v);
    if (e->number == 2) guid_bytes = e->bytes.substr(0, 16);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{1, 0}, {1, 1}, {2, 1}, {2, 3}}));
  const GUID guid = platform::GuidFromBytes(reinterpret_cast<const std::uint8_t*>(guid_bytes.data()));
  EXPECT_EQ(guid, calc->GetGuid());

  // The monitor's arguments, exactly; ended with the run.
  const std::string args = slurp(plat / "qj_monitor.args");
  EXPECT_EQ(args, "/config:\"" + config.string() + "\"\n/host:\n/port:0\n/guid:" +
                      platform::ToUtf8(platform::GuidToString(guid)) + "\n");
  EXPECT_TRUE(eventually([&] {
    return std::system(("pgrep -f '^sleep 60$' -P " + std::to_string(p.pid()) + " >/dev/null").c_str()) != 0;
  }));

  // Rewritten after the start, retired at the end.
  EXPECT_FALSE(fs::exists(folder / "RunInfo.dat"));
  ASSERT_TRUE(fs::exists(folder / "RunInfo.bak"));
  const std::string bak = slurp(folder / "RunInfo.bak");
  EXPECT_NE(bak.find("calculation_state:5\r\n"), std::string::npos);
  EXPECT_NE(bak.find("id:" + platform::ToUtf8(platform::GuidToString(guid)) + "\r\n"), std::string::npos);
  EXPECT_NE(bak.find("StartFldName:\"carried\\nacross lines\"\r\n"), std::string::npos);
  std::string kind;
  FILE* f = ::popen(("file -b '" + (folder / "RunInfo.bak").string() + "'").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[256] = {};
  kind.assign(buf, std::fread(buf, 1, sizeof buf - 1, f));
  ::pclose(f);
  EXPECT_NE(kind.find("(with BOM)"), std::string::npos) << kind;
  EXPECT_NE(kind.find("CRLF"), std::string::npos) << kind;
  EXPECT_TRUE(fs::exists(folder / "calculation_status.log"));

  const std::string log = p.log();
  EXPECT_NE(log.find("starting project " + folder.string()), std::string::npos);
  EXPECT_NE(log.find("solver finished " + folder.string()), std::string::npos);
  EXPECT_NE(log.find("solver disconnected " + folder.string()), std::string::npos);
  c.close();
  events.close();
  EXPECT_EQ(p.wait_exit(), 0);
}

}  // namespace

// ---- Runs on another computer: the project goes to a real dispatcher on loopback, which starts
// the stand-in solver; the results come back through the queue's copier.

namespace {

std::string file_sha256(const fs::path& p) {
  const std::string bytes = slurp(p);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &n, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(out), n);
}

// Every file below `dir` with its SHA-256, by its path relative to `dir`.
std::map<std::string, std::string> tree_hashes(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = file_sha256(e.path());
  return out;
}

struct remote_case {
  fs::path dir;
  standin_test::Env env;
  fs::path folder, res, plat;
  std::shared_ptr<dispatcher_test::dispatcher_process> dispatcher;

  remote_case(const fs::path& t, int ms_per_iteration, std::map<std::string, std::string> settings,
              int processors = 1)
      : dir(t), env({}, [&](standin::Json& doc) {
          doc["solver"]["msPerIteration"] = ms_per_iteration;
          if (ms_per_iteration > 0) doc["solver"]["iterations"] = 400;
        }) {
    auto calc = env.Prepare();
    folder = calc->folder();
    res = t / "res";
    fs::create_directories(res);
    settings.emplace("link_timeout", "1");  // its cleaner runs often
    dispatcher = std::make_shared<dispatcher_test::dispatcher_process>(res, settings);
    run_info r;
    r.computer_name = L"127.0.0.1";
    r.port = dispatcher->port();
    r.close_monitor = 1;
    r.processors_to_use = static_cast<std::uint32_t>(processors);
    write_run_info(folder.wstring(), r);
    plat = platform_folder(t);
  }

  /// Queues the project in a Calvora (`command` 3; 5 takes over a run started elsewhere) and
  /// collects its events until the calculation has left.
  std::vector<std::pair<std::uint32_t, std::int32_t>> run(std::string& log, std::map<std::string, std::string> extra = {},
                                                          const std::function<void()>& while_running = {},
                                                          std::uint32_t command = 3) {
    extra.emplace("TARNWELL_STANDIN_ROOTS", env.dir.string());
    extra.emplace("LD_LIBRARY_PATH", bin_dir().string());
    calvora_process p(dir, {"/serverid:remote"}, extra, plat / "Calvora");
    std::vector<std::pair<std::uint32_t, std::int32_t>> seen;
    if (!p.listening()) return seen;
    pipe_client events, c;
    if (!events.connect(p.socket("events_remote")) || !c.connect(p.socket("remote"))) return seen;
    events.call(0, "");
    c.send(command, pstr(L"q") + pstr(folder.wstring()));
    for (;;) {
      auto e = events.next_event(std::chrono::seconds(120));
      if (!e) break;
      std::int32_t v = 0;
      std::memcpy(&v, e->bytes.data() + e->bytes.size() - 4, 4);
      seen.emplace_back(e->number, v);
      if (e->number == 2 && v == 1 && while_running) while_running();
      if (e->number == 2 && v == 3) break;
    }
    c.close();
    events.close();
    EXPECT_EQ(p.wait_exit(), 0);
    log = p.log();
    return seen;
  }
};

}  // namespace

TEST(RemoteRun, ResultsComeBackWholeAndTheDispatchersFolderGoes) {
  temp_dir t;
  // The solver through a wrapper that keeps a copy of what it wrote there, to compare with.
  const fs::path snapshot = t.path / "snapshot";
  fs::create_directories(snapshot);
  std::ofstream(t.path / "solver.sh") << "#!/bin/sh\n\"" << (bin_dir() / "standin-solver").string()
                                      << "\" \"$@\"\nrc=$?\ncp -a \"$PathForStandAloneResults/$TARNWELL_CLIENT_GUID\" \""
                                      << snapshot.string() << "/\"\nexit $rc\n";
  fs::permissions(t.path / "solver.sh", fs::perms::owner_all);
  remote_case rc(t.path, 0, {{"solver_program", (t.path / "solver.sh").string()}});
  ASSERT_GT(rc.dispatcher->port(), 0);
  std::string log;
  const auto seen = rc.run(log);
  // Started (1), copying its results (2), gone (3).
  ASSERT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{1, 0}, {1, 1}, {2, 1}, {2, 2}, {2, 3}}))
      << log << rc.dispatcher->log();

  // What the solver wrote there is here, byte for byte.
  ASSERT_EQ(std::distance(fs::directory_iterator(snapshot), fs::directory_iterator()), 1);
  const fs::path guid_dir = fs::directory_iterator(snapshot)->path();
  const fs::path written = guid_dir / fs::relative(rc.folder, rc.folder.parent_path().parent_path().parent_path());
  ASSERT_TRUE(fs::exists(written / "project_results.xml")) << written;
  std::size_t compared = 0;
  for (const auto& [name, hash] : tree_hashes(written)) {
    if (fs::file_size(written / name) == 0) continue;  // the dispatcher lists no empty file
    ASSERT_TRUE(fs::exists(rc.folder / name)) << name;
    EXPECT_EQ(file_sha256(rc.folder / name), hash) << name;
    ++compared;
  }
  EXPECT_GT(compared, 5u);
  EXPECT_EQ(slurp(rc.folder / "calculation_status.log"), "0 solved\n");
  // Checked, then deleted there.
  EXPECT_TRUE(eventually([&] { return !fs::exists(rc.res / guid_dir.filename()); }, 15000));
  EXPECT_NE(log.find("copied " + guid_dir.filename().string()), std::string::npos) << log;
}

TEST(RemoteRun, ARefusingOrVanishingDispatcherFailsTheRunAndLosesNothingHere) {
  struct failure {
    std::string name;
    std::map<std::string, std::string> settings;
    int processors;
    int ms_per_iteration;
    bool dies;
    std::string status;  // the status log's first line here
    std::string reason;  // in its second line
    bool copied_back = false;  // the failed run's logs are fetched from there all the same
    std::string solver = (bin_dir() / "standin-solver").string();
  };
  for (const failure& f : {
           failure{"launch refused", {{"run_mode", "3"}, {"total_cores", "1"}, {"max_calc_cores", "4"}}, 2, 0, false,
                   "7 refused", "refused the launch"},
           failure{"service refused", {{"service_client_secret", "not-ours"}}, 1, 0, false, "7 refused",
                   "refuses this client's service connection"},
           failure{"dies mid-run", {}, 1, 25, true, "2 crash", "went away during the run"},
           failure{"no solver there", {}, 1, 0, false, "2 crash", "ended without a status log", true,
                   (bin_dir() / "no-such-solver").string()},
       }) {
    SCOPED_TRACE(f.name);
    temp_dir t;
    auto settings = f.settings;
    settings.emplace("solver_program", f.solver);
    remote_case rc(t.path, f.ms_per_iteration, settings, f.processors);
    ASSERT_GT(rc.dispatcher->port(), 0);
    const auto before = tree_hashes(rc.folder);
    std::string log;
    const auto seen = rc.run(log, {{"TARNWELL_STANDIN_RECONNECT_MS", "300"}}, [&] {
      if (!f.dies) return;
      // Running there: the dispatcher goes, and with it the solver it started.
      eventually([&] {
        for (auto& e : fs::recursive_directory_iterator(rc.res))
          if (e.path().filename() == "brp_files") return true;
        return false;
      });
      rc.dispatcher->stop(SIGKILL);
      for (const pid_t pid : dispatcher_test::processes_with_environment("PathForStandAloneResults=" +
                                                                          rc.res.string()))
        ::kill(pid, SIGKILL);
    });
    ASSERT_FALSE(seen.empty()) << log;
    EXPECT_EQ(seen.back().second, 3) << log;
    // Copied back (2) only when the dispatcher holds the run's folder.
    bool copying = false;
    for (const auto& s : seen) copying = copying || s == std::pair<std::uint32_t, std::int32_t>{2, 2};
    const std::string status = slurp(rc.folder / "calculation_status.log");
    const std::string first = status.substr(0, status.find('\n'));
    // A solver program that is not there may be found out before the dispatcher answers the
    // launch (a refused launch) or after it (a run that ended without its status log); on a
    // loaded machine either comes first. Both fail the run with their reason and keep nothing.
    if (f.name == "no solver there" && first == "7 refused") {
      const std::string reason = status.substr(status.find('\n') + 1);
      EXPECT_FALSE(reason.empty() || reason == "\n") << status;
      EXPECT_FALSE(copying) << log;
    } else {
      EXPECT_EQ(copying, f.copied_back) << log;
      EXPECT_EQ(first, f.status);
      EXPECT_NE(status.find(f.reason), std::string::npos) << status;
    }
    // Nothing here was lost or changed but the run's own records.
    for (const auto& [name, hash] : before) {
      if (name == "RunInfo.dat" || name == "calculation_status.log") continue;
      ASSERT_TRUE(fs::exists(rc.folder / name)) << name;
      EXPECT_EQ(file_sha256(rc.folder / name), hash) << name;
    }
    EXPECT_FALSE(fs::exists(rc.folder / "project_results.xml"));
    // A run that ended there without a log leaves nothing the copy-back's filter lists: without a
    // file list the copy ends with 32 and asks for no deletion, so that folder stays there.
    const bool listed_nothing = f.copied_back && first != "7 refused";
    if (!f.dies && !listed_nothing) {
      // What went up for a launch that never was goes again.
      EXPECT_TRUE(eventually([&] {
        for (auto& e : fs::directory_iterator(rc.res))
          if (e.is_directory() && e.path().filename().string().size() == 36) return false;
        return true;
      }, 15000)) << rc.dispatcher->log();
    }
  }
}

TEST(RemoteRun, ARunThatEndedThereWhileNoQueueFollowedItIsTakenOverAndBroughtBack) {
  temp_dir t;
  remote_case rc(t.path, 0, {{"solver_program", (bin_dir() / "standin-solver").string()}});
  ASSERT_GT(rc.dispatcher->port(), 0);
  // Started there by a core of this test, which goes before the results come back.
  GUID guid{};
  {
    auto calc = std::dynamic_pointer_cast<standin::StandinCalculation>(rc.env.core->CreateCalculation());
    ASSERT_EQ(calc->Start((rc.folder / "heatsink.xmlconfig").wstring(), 1, false, true, false, "127.0.0.1",
                          rc.dispatcher->port()),
              0)
        << calc->remote_error();
    ASSERT_TRUE(rc.env.Wait(calc));
    ASSERT_EQ(calc->finish_code(), 0);
    guid = calc->GetGuid();
  }
  EXPECT_FALSE(fs::exists(rc.folder / "project_results.xml"));
  run_info r;
  r.computer_name = L"127.0.0.1";
  r.port = static_cast<std::uint32_t>(rc.dispatcher->port());
  r.id = guid;
  r.close_monitor = 1;
  ASSERT_TRUE(write_run_info(rc.folder.wstring(), r));
  // Taken over by a queue: it finds the run ended there and brings its results back.
  std::string log;
  const auto seen = rc.run(log, {}, {}, 5);
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{2, 2}, {2, 3}})) << log;
  EXPECT_NE(log.find("running calculation added " + rc.folder.string()), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(rc.folder / "project_results.xml"));
  EXPECT_EQ(slurp(rc.folder / "calculation_status.log"), "0 solved\n");
  EXPECT_TRUE(eventually([&] { return !fs::exists(rc.res / platform::ToUtf8(calvora::guid_text(guid, false))); }, 15000));
}
