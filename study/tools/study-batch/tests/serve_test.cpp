// study-batch serve driven by Runvale from another process, as the batch study starter drives
// a running product: the exchange folder and the start go over the shared object table, the
// study's external-optimiser run writes "out.xml", and the host ends cleanly on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "launch/testing/child_process.h"
#include "platform/base/json_text.h"

namespace fs = std::filesystem;

namespace {

const fs::path kServeSource = TARNWELL_SOURCE_DIR;

// The host as a child process: its first output line says that it serves.
class ServeProcess {
 public:
  explicit ServeProcess(const std::vector<std::string>& args) {
    int out[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<std::string> copy(args);
    std::vector<char*> argv{const_cast<char*>(STUDY_BATCH_PROGRAM)};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid_, STUDY_BATCH_PROGRAM, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    out_ = out[0];
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n') first_ += c;
  }
  ~ServeProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }
  const std::string& first() const { return first_; }
  // Ends it with SIGTERM: the exit status and the rest of its output.
  std::pair<int, std::string> Terminate() {
    ::kill(pid_, SIGTERM);
    std::string rest;
    char buf[4096];
    for (ssize_t n; (n = ::read(out_, buf, sizeof buf)) > 0;) rest.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, rest};
  }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  std::string first_;
};

void WriteAtomically(const fs::path& p, const std::string& text) {
  std::ofstream(p.string() + ".tmp") << text;
  fs::rename(p.string() + ".tmp", p);
}

}  // namespace

TEST(StudyBatchServe, RunvaleStartsTheServedStudyAndWaitsForItsExchangeFile) {
  launch_testing::PrivateFolders folders;
  const fs::path dir = folders.root();
  fs::copy(kServeSource / "examples/standin/heatsink", dir / "doc", fs::copy_options::recursive);
  const fs::path exchange = dir / "exchange";
  fs::create_directories(exchange);
  // The optimiser's side: one batch of two points, and "go on".
  WriteAtomically(exchange / "in.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<InputData>\n"
                  "<Point index=\"0\" pointnum=\"1\"><InputParameters><InputParameter index=\"0\" value=\"10\"/>"
                  "<InputParameter index=\"1\" value=\"0.015\"/></InputParameters></Point>\n"
                  "<Point index=\"1\" pointnum=\"2\"><InputParameters><InputParameter index=\"0\" value=\"10\"/>"
                  "<InputParameter index=\"1\" value=\"0.02\"/></InputParameters></Point>\n</InputData>\n");
  WriteAtomically(exchange / "result.xml", "<ResultData status=\"continue\">\n<ParetoPoints>\n</ParetoPoints>\n</ResultData>\n");

  ServeProcess serve({"serve", "--document", (dir / "doc").string(), "--study",
                      (kServeSource / "examples/studies/optimiser-fin-height.qjps").string(), "--max-solvers", "2"});
  const auto serving = platform::ParseJson<nlohmann::json>(serve.first(), false);
  ASSERT_TRUE(serving.is_object() && serving.value("serving", false)) << serve.first();

  // The example task file the README names, as the study panel writes one.
  const fs::path task = dir / "task.xml";
  fs::copy_file(kServeSource / "examples/studies/task.xml", task);
  const auto runvale = launch_testing::RunProgram(RUNVALE_PROGRAM, {task.string(), "-io", exchange.string(), "-wait"});
  EXPECT_EQ(runvale.code, 0) << runvale.out;
  EXPECT_EQ(runvale.out, "reading task file:" + task.string() +
                             "\nconnecting to parametric study\nstarting calculation\nwaiting \"" +
                             (exchange / "out.xml").string() + "\"\n");
  ASSERT_TRUE(fs::exists(exchange / "out.xml"));
  EXPECT_NE(launch_testing::ReadText(exchange / "out.xml").find("pointnum=\"2\""), std::string::npos);

  // The optimiser ends the study; the host ends on SIGTERM with nothing left running.
  WriteAtomically(exchange / "result.xml", "<ResultData status=\"stop\">\n<ParetoPoints>\n</ParetoPoints>\n</ResultData>\n");
  const auto [code, rest] = serve.Terminate();
  EXPECT_EQ(code, 0) << rest;
  const auto summary = platform::ParseJson<nlohmann::json>(rest, false);
  ASSERT_TRUE(summary.is_object()) << rest;
  EXPECT_EQ(summary["runsStarted"], 1);
  EXPECT_EQ(summary["ioFolder"], exchange.string());
  EXPECT_EQ(summary["solversLeft"], 0);
  // The host's entry went with it.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir / "run" / "rot"))
    entries += e.path().filename().string()[0] != '.';
  EXPECT_EQ(entries, 0);
}
