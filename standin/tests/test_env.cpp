/*
 * Builds the tests' surroundings: temporary folders under one root per process, shell commands
 * with captured output, and counts of descriptors and children read from /proc, which ties it to
 * Linux. An Env writes its document to a new folder, then opens it with a core that works on the
 * Env's executor. Prepare turns a project into a calculation, and RunToEnd starts that and pumps
 * the executor on the calling thread until it has finished.
 */
#include "standin/tests/test_env.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/base/guid.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "standin/solver/safe_files.h"

namespace standin_test {

namespace {

fs::path g_root;
// Defined after g_root, so it is destroyed first and the path is still valid here. The error code
// keeps remove_all from throwing out of a destructor.
struct RootCleaner {
  ~RootCleaner() {
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
  }
} g_cleaner;

}  // namespace

Json ExampleDocument() {
  std::string text;
  EXPECT_TRUE(
      standin::ReadWholeFile(fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink/standin.json", text));
  return platform::ParseJson<Json>(text);
}

// The counter is shared by all tags, so "xdg" and then "doc" give xdg_1 and doc_2. Neither it nor
// g_root is locked; call this from one thread at a time.
fs::path NewTempDir(const std::string& tag) {
  if (g_root.empty()) {
    std::string pattern = (fs::temp_directory_path() / "core_standin_tests_XXXXXX").string();
    g_root = mkdtemp(pattern.data());
  }
  static int counter = 0;
  fs::path p = g_root / (tag + "_" + std::to_string(++counter));
  fs::create_directories(p);
  return p;
}

// Returns -1 when the pipe can't be opened, leaving `output` untouched, or when the shell ends by
// a signal.
int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = pclose(pipe);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PythonWith(const std::string& module) {
  for (const char* python : {"/usr/bin/python3", "python3"})
    if (RunCommand(std::string(python) + " -c 'import " + module + "' 2>/dev/null") == 0) return python;
  return {};
}

int OpenDescriptors() {
  int n = 0;
  // The iterator's own descriptor is counted too; compare two results rather than reading one as
  // exact.
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

namespace {
template <class F>
int CountChildren(F pred) {
  const pid_t me = getpid();
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    // A program name may itself hold spaces or parentheses, so the fields are taken after the last
    // one: "42 (a) b) Z 7" yields state Z and parent 7.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == me && pred(state)) ++n;
  }
  return n;
}
}  // namespace

int ZombieChildren() {
  return CountChildren([](char s) { return s == 'Z'; });
}
int ChildProcesses() {
  return CountChildren([](char) { return true; });
}

Env::Env(standin::CoreOptions options, const std::function<void(Json&)>& edit) {
  dir = NewTempDir("doc");
  Json doc = ExampleDocument();
  if (edit) edit(doc);
  EXPECT_TRUE(standin::WriteFileAtomic(dir / "standin.json", platform::DumpJson(doc, 2)));
  executor = std::make_unique<platform::runtime::Executor>();
  // A runtime folder inside the document's keeps cores of different Envs apart unless a test names
  // one.
  if (options.runtime_dir.empty()) options.runtime_dir = dir / "runtime";
  core = std::make_unique<standin::StandinCore>(options, *executor);
  std::string error;
  this->doc = core->OpenDocument(dir, error);
  EXPECT_TRUE(this->doc) << error;
}

Env::~Env() {
  // The core was built with a reference to the executor, so it must go first.
  core.reset();
  executor.reset();
}

std::shared_ptr<standin::StandinCalculation> Env::Prepare(std::shared_ptr<standin::StandinProject> project,
                                                          bool take_previous) {
  if (!project) project = doc->HostProject();
  const auto rc = project->GetSetup()->PrepareRunConfiguration(L"", 0, 1, true, L"", take_previous);
  EXPECT_EQ(rc.status, 0);
  const auto guid = platform::GuidFromString(rc.identity);
  EXPECT_TRUE(guid);
  // After a failed check the zero GUID merely lets the test go on.
  return core->CreateCalculation(platform::PathFromWide(rc.path), guid.value_or(GUID{}));
}

std::shared_ptr<standin::StandinCalculation> Env::RunToEnd(std::shared_ptr<standin::StandinProject> project,
                                                           bool take_previous) {
  auto calc = Prepare(std::move(project), take_previous);
  if (!calc) return nullptr;
  EXPECT_TRUE(calc->Start());
  EXPECT_TRUE(Wait(calc));
  return calc;
}

bool Env::PollUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    // The constant false makes each pump last its 10 ms slice, after which `pred` is asked again.
    executor->pump_until([] { return false; }, std::chrono::milliseconds(10));
  }
  return true;
}

bool Env::Wait(const std::shared_ptr<standin::StandinCalculation>& calc, std::chrono::milliseconds timeout) {
  return executor->pump_until([&] { return calc->finished(); }, timeout);
}

}  // namespace standin_test
