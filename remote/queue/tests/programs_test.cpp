// The queue's programs as a user starts them: calvora-demo against a dispatcher on loopback
// whose remote run cannot solve, and Calvora without its channel name; --help of both.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "remote/queue/tests/calvora_process.h"
#include "wire/tests/dispatcher_fixture.h"

using calvora_test::bin_dir;
using calvora_test::slurp;
namespace fs = std::filesystem;

namespace {
// Holds what one run left behind. The -1 matches none of the exit codes the tests expect (0, 1 and
// 2), so a run without a normal exit can't pass for one of them.
struct demo_run {
  int exit = -1;
  std::string out, err;
};

// The example document, by its absolute path.
std::string Example() { return "'" + (fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink").string() + "'"; }

// Runs the demo through the shell and waits for it, then reads both streams back from files in
// `home`. `args` is pasted in unquoted so that it can carry several arguments, so a caller must
// quote paths itself, as Example() does. A second call with the same `home` overwrites the first
// call's output.
demo_run run_demo(const fs::path& home, const std::string& args) {
  fs::create_directories(home / "run");
  // The XDG rules want the runtime directory open to its owner alone (0700), whatever the umask
  // gave it.
  fs::permissions(home / "run", fs::perms::owner_all);
  const fs::path out = home / "demo.out", err = home / "demo.err";
  // Run in the test's own folder: whatever a faulty run writes stays there.
  const std::string cmd = "cd '" + home.string() + "' && XDG_RUNTIME_DIR='" + (home / "run").string() +
                          "' TMPDIR='" + home.string() + "' " + (bin_dir() / "calvora-demo").string() + " " + args +
                          " >'" + out.string() + "' 2>'" + err.string() + "'";
  // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256,
  // and WEXITSTATUS turns it back into 1.
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}
}  // namespace

TEST(Demo, ARemoteRunThatIsRefusedOrCrashesIsNotReportedSolved) {
  struct row {
    const char* what;
    std::string solver;  // the dispatcher's solver_program
    const char* status;
  } rows[] = {{"no solver program: the launch is refused", "", "status \"7 refused\""},
              {"a solver that ends at once", "/bin/false", "status \"2 crash\""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Declared before the dispatcher and so destroyed after it: the folder outlasts the process
    // that uses it.
    dispatcher_test::temp_folder results;
    dispatcher_test::dispatcher_process d(results.path, {{"solver_program", r.solver}, {"link_timeout", "1"}});
    // The port goes into the demo's arguments, so without one the test ends here, remaining rows
    // included.
    ASSERT_GT(d.port(), 0);
    calvora_test::temp_dir home("calvora-demo");
    const demo_run got =
        run_demo(home.path, Example() + " '" + (home.path / "work").string() + "' " + std::to_string(d.port()));
    // The exit code follows the remote run: it is 1 even though the local run solved.
    EXPECT_EQ(got.exit, 1) << got.out << got.err;
    EXPECT_EQ(got.out.find("solved by the dispatcher"), std::string::npos) << got.out;
    EXPECT_NE(got.err.find("not solved by the dispatcher at 127.0.0.1:" + std::to_string(d.port())), std::string::npos)
        << got.err;
    EXPECT_NE(got.err.find(r.status), std::string::npos) << got.err;
    // The local run still solved and says so.
    EXPECT_NE(got.out.find("local run "), std::string::npos) << got.out;
  }
}

TEST(Demo, HelpAndBadArguments) {
  calvora_test::temp_dir home("calvora-demo");
  const demo_run help = run_demo(home.path, "--help");
  EXPECT_EQ(help.exit, 0);
  // rfind with position 0 tries only the start of the text, so the usage line must come first.
  EXPECT_EQ(help.out.rfind("usage: calvora-demo", 0), 0u) << help.out;
  EXPECT_FALSE(fs::exists(home.path / "work"));
  // The relative `work` lands in home.path because run_demo changes there first; the check for the
  // folder below relies on that.
  const demo_run bad_port = run_demo(home.path, Example() + " work abc");
  EXPECT_EQ(bad_port.exit, 2);
  EXPECT_NE(bad_port.err.find("port \"abc\": a port from 1 to 65535"), std::string::npos) << bad_port.err;
  EXPECT_FALSE(fs::exists(home.path / "work")) << "a refused port ran all the same";
  EXPECT_EQ(run_demo(home.path, "--bogus").exit, 2);
}

// Calvora's reasons to end reach standard error as well as its log; --help writes nothing.
TEST(CalvoraProgram, ReasonsToEndAreSaidAndHelpDoesNothing) {
  calvora_test::temp_dir home("calvora-program");
  fs::create_directories(home.path / "run");
  fs::permissions(home.path / "run", fs::perms::owner_all);
  struct row {
    std::string args;
    int exit;
    std::string out, err;
  } rows[] = {
      {"", 1, "", "Calvora: /serverid: is not specified"},
      {"/serverid:../x", 1, "", "Calvora: /serverid: is not a valid channel name"},
      {"--help", 0, "usage: Calvora /serverid:ID", ""},
      {"--bogus", 2, "", "usage: Calvora /serverid:ID"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    // One log folder per exit code: both rows that end with 1 share tmp1, while --help has tmp0 to
    // itself, so another row's log can't upset its emptiness check.
    const fs::path out = home.path / "out", err = home.path / "err", tmp = home.path / ("tmp" + std::to_string(r.exit));
    fs::create_directories(tmp);
    const std::string cmd = "XDG_RUNTIME_DIR='" + (home.path / "run").string() + "' TMPDIR='" + tmp.string() +
                            "' TARNWELL_CALVORA_FIRST_WAIT_MS=100 " + (bin_dir() / "Calvora").string() + " " + r.args +
                            " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, r.exit);
    // A substring search lets other text through, so --help gets an exact comparison of its own
    // below.
    EXPECT_NE(slurp(out).find(r.out), std::string::npos) << slurp(out);
    EXPECT_NE(slurp(err).find(r.err), std::string::npos) << slurp(err);
    if (r.args == "--help") {
      EXPECT_EQ(slurp(err), "");
      // The redirected output files lie in home.path, outside `tmp`, and don't count here.
      EXPECT_TRUE(fs::is_empty(tmp)) << "--help wrote its log";
    }
  }
}
