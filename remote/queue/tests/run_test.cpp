// A project queued in the program runs through the stand-in core: the solver monitor is started
// with exactly its arguments and ended with the run, the run information is rewritten, then
// retired, and stays UTF-8 with a byte-order mark and CR LF.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "remote/queue/events.h"
#include "remote/queue/pipe_channel.h"
#include "remote/queue/run_info.h"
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
// and a monitor that records its arguments and waits to be ended.
fs::path platform_folder(const fs::path& dir) {
  const fs::path p = dir / "platform";
  fs::create_directories(p);
  fs::copy_file(bin_dir() / "Calvora", p / "Calvora");
  fs::create_symlink(bin_dir() / "libTEQPlatformClientInterfacesImpl.so", p / "libTEQPlatformClientInterfacesImpl.so");
  fs::create_symlink(bin_dir() / "standin-solver", p / "standin-solver");
  std::ofstream(p / "qj_monitor") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                                    "exec sleep 60\n";
  fs::permissions(p / "qj_monitor", fs::perms::owner_all);
  return p;
}

TEST(Run, AProjectRunsThroughTheCoreWithItsMonitor) {
  temp_dir t;
  // A run long enough for the monitor to have started before it is ended with the run.
  standin_test::Env env({}, [](standin::Json& doc) { doc["solver"]["msPerIteration"] = 25; });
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

  const fs::path plat = platform_folder(t.path);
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
  EXPECT_NE(bak.find("StartFldName:carried\\nacross lines\r\n"), std::string::npos);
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
