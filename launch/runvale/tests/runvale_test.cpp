// Runvale's command lines against a fake running product in another process: the exact output
// lines, the exit codes and the operations the product was asked for.
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launch/testing/child_process.h"

namespace fs = std::filesystem;
using launch_testing::Outcome;
using launch_testing::ReadText;
using launch_testing::RunProgram;
using launch_testing::Server;

namespace {

class RunvaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = folders_.root() / "study";
    io_ = folders_.root() / "io";
    fs::create_directories(work_);
    fs::create_directories(io_);
    task_ = folders_.root() / "task.xml";
    std::ofstream(task_)
        << "<?xml version=\"1.0\"?>\n<Project product_key=\"SOFTWARE\\UVEK\\PELTAR_Halvex 2026\" "
           "workpath=\""
        << work_.string() << "\"><Other/></Project>\n";
    record_ = folders_.root() / "calls.txt";
  }
  std::unique_ptr<Server> Product(std::vector<std::string> flags = {}) {
    flags.insert(flags.begin(), record_.string());
    auto s = std::make_unique<Server>(RUNVALE_FAKE_PRODUCT, flags);
    EXPECT_TRUE(s->ready());
    return s;
  }
  Outcome Runvale(std::vector<std::string> args) { return RunProgram(RUNVALE_PROGRAM, args); }
  std::string Calls() { return ReadText(record_); }
  std::string Attached() const {
    return "reading task file:" + task_.string() + "\nconnecting to parametric study\n";
  }

  launch_testing::PrivateFolders folders_;
  fs::path work_, io_, task_, record_;
};

const std::string kUsage =
    "usage: Runvale.exe <taskfile> -action (start, stop, erase_all_designs) [-io <path to io folder>] "
    "[-wait]\n";

}  // namespace

TEST_F(RunvaleTest, CommandLinesThatEndBeforeTheProduct) {
  const fs::path wrong = folders_.root() / "wrong.xml";
  std::ofstream(wrong) << "<Study workpath=\"x\"/>";
  const fs::path broken = folders_.root() / "broken.xml";
  std::ofstream(broken) << "<Project";
  // 50,000 nested elements inside the project: refused as a file it cannot read, not a crash.
  const fs::path deep = folders_.root() / "deep.xml";
  {
    std::ofstream out(deep);
    out << "<Project product_key=\"k\" workpath=\"w\">";
    for (int i = 0; i < 50000; ++i) out << "<a>";
    for (int i = 0; i < 50000; ++i) out << "</a>";
    out << "</Project>";
  }
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  } cases[] = {
      {{task_.string()}, -1, kUsage},
      {{"--help"}, -1, kUsage},
      {{}, -1, kUsage},
      {{"/nonexistent/task.xml", "-wait"}, 1, "reading task file:/nonexistent/task.xml\ncan't open file\n"},
      {{wrong.string(), "-wait"}, 1, "reading task file:" + wrong.string() + "\nworng file format\n"},
      {{broken.string(), "-wait"}, 1, "reading task file:" + broken.string() + "\nworng file format\n"},
      {{deep.string(), "-action", "stop"}, 1, "reading task file:" + deep.string() + "\nworng file format\n"},
      // No product runs.
      {{task_.string(), "-wait"}, 2, Attached() + "can't load base api\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = Runvale(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(o.code, c.code) << what;
    EXPECT_EQ(o.out, c.out) << what;
  }
}

TEST_F(RunvaleTest, StartHandsTheFolderOverWithoutItsTrailingSeparator) {
  auto product = Product();
  const Outcome o = Runvale({task_.string(), "-IO", io_.string() + "/"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, Attached() + "starting calculation\n");
  EXPECT_EQ(Calls(), "load UVEK\\PELTAR_Halvex 2026\nio " + io_.string() + "\nstart\n");
}

TEST_F(RunvaleTest, ActionWordsAreHonoured) {
  auto product = Product();
  fs::create_directories(work_ / "results" / "row1");
  std::ofstream(work_ / "results" / "row1" / "r.dat") << "x";
  std::ofstream(work_ / "keep.txt") << "x";
  struct Case {
    std::vector<std::string> options;
    std::string line;
    std::string calls;
  } cases[] = {
      // Only the stop flag and "-wait" choose between the stop forms; the stop flag wins.
      {{"-stop"}, "stopping calculation\n", "stop 0\n"},
      {{"-stop", "-wait"}, "stopping calculation\n", "stop 1\n"},
      {{"-WAIT", "-erase_all_designs", "-Stop"}, "stopping calculation\n", "stop 1\n"},
      {{"-erase_all_designs"}, "cleaning parametric study\n", "erase\n"},
      // A stop or clean-up request never starts a calculation.
      {{"-action", "stop"}, "stopping calculation\n", "stop 0\n"},
      {{"-action", "STOP", "-wait"}, "stopping calculation\n", "stop 1\n"},
      {{"-erase_all_designs", "-wait"}, "cleaning parametric study\n", "erase\n"},
      {{"-action", "erase_all_designs"}, "cleaning parametric study\n", "erase\n"},
      {{"-action", "start", "-io", io_.string()},
       "starting calculation\n",
       "io " + io_.string() + "\nstart\n"},
      // Words of no meaning are skipped without a message; "-io" as the last word is ignored.
      {{"-wiat", "--stop", "-actoin", "start", "-io"},
       "starting calculation\n",
       "io " + work_.string() + "\nstart\n"},
      {{"-action"}, "starting calculation\n", "io " + work_.string() + "\nstart\n"},
  };
  for (const auto& c : cases) {
    fs::remove(record_);
    std::vector<std::string> args{task_.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome o = Runvale(args);
    EXPECT_EQ(o.code, 0) << c.options[0];
    EXPECT_EQ(o.out, Attached() + c.line) << c.options[0];
    EXPECT_EQ(Calls(), "load UVEK\\PELTAR_Halvex 2026\n" + c.calls) << c.options[0];
  }
  // The erase took the results folder below the work path, and only that.
  EXPECT_FALSE(fs::exists(work_ / "results"));
  EXPECT_TRUE(fs::exists(work_ / "keep.txt"));
}

TEST_F(RunvaleTest, EraseNeverFollowsALinkNorLeavesTheWorkFolder) {
  auto product = Product();
  const fs::path precious = folders_.root() / "precious";
  fs::create_directories(precious);
  std::ofstream(precious / "data.txt") << "x";
  fs::create_directory_symlink(precious, io_ / "results");
  EXPECT_EQ(Runvale({task_.string(), "-erase_all_designs", "-io", io_.string()}).code, 0);
  EXPECT_TRUE(fs::exists(precious / "data.txt"));
  // A relative folder is no checked work path.
  fs::create_directories(folders_.root() / "rel" / "results");
  std::ofstream(folders_.root() / "rel" / "results" / "f") << "x";
  EXPECT_EQ(Runvale({task_.string(), "-erase_all_designs", "-io", "rel"}).code, 0);
  EXPECT_TRUE(fs::exists(folders_.root() / "rel" / "results" / "f"));
}

TEST_F(RunvaleTest, ATaskFileValueWithANulCharacterIsRefused) {
  auto product = Product();
  // Cut at the NUL, the work folder would be "victim" itself, and erasing would take it whole.
  const fs::path victim = folders_.root() / "victim";
  fs::create_directories(victim / "study" / "results");
  std::ofstream(victim / "keep.txt") << "x";
  const std::string key = "SOFTWARE\\UVEK\\PELTAR_Halvex 2026";
  const std::pair<std::string, std::string> cases[] = {{key, victim.string() + "&#0;/study"},
                                                       {key + "&#0;x", (victim / "study").string()}};
  for (const auto& [product_key, work_path] : cases) {
    std::ofstream(task_, std::ios::trunc)
        << "<Project product_key=\"" << product_key << "\" workpath=\"" << work_path << "\"/>\n";
    const Outcome o = Runvale({task_.string(), "-erase_all_designs"});
    EXPECT_EQ(o.code, 1) << work_path;
    EXPECT_EQ(o.out, "reading task file:" + task_.string() + "\nworng file format\n");
    EXPECT_TRUE(fs::exists(victim / "keep.txt"));
    EXPECT_TRUE(fs::exists(victim / "study" / "results"));
  }
}

TEST_F(RunvaleTest, StartAndWaitEndsWhenTheExchangeFileAppears) {
  auto product = Product();
  auto run = std::async(std::launch::async, [&] {
    return Runvale({task_.string(), "-wait", "-io", io_.string()});
  });
  // Gate: the product was asked to start; then the study's exchange file appears.
  ASSERT_TRUE(launch_testing::WaitFor([&] { return Calls().find("start\n") != std::string::npos; }));
  std::ofstream(io_ / "out.xml") << "<out/>";
  const Outcome o = run.get();
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, Attached() + "starting calculation\nwaiting \"" + (io_ / "out.xml").string() + "\"\n");
}

TEST_F(RunvaleTest, FailuresOfTheProductGiveTheirLines) {
  struct Case {
    std::string flag;
    std::vector<std::string> options;
    int code;
    std::string tail;
  } cases[] = {
      {"api-false", {"-wait"}, 2, "can't load api: UVEK\\PELTAR_Halvex 2026\n"},
      {"no-cad", {"-wait"}, 2, "can't connect to cad: UVEK\\PELTAR_Halvex 2026\n"},
      {"no-document", {"-wait"}, 2, "can't access active document\n"},
      {"no-configuration", {"-wait"}, 2, "can't access active configuration\n"},
      {"no-project", {"-wait"}, 2, "can't access active project\n"},
      {"start-false", {"-io", io_.string()}, 3, "starting calculation\nfailed to start calculation\n"},
      {"no-study-control", {"-stop"}, 0, "stopping calculation\n"},
  };
  for (const auto& c : cases) {
    auto product = Product({c.flag});
    std::vector<std::string> args{task_.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome o = Runvale(args);
    EXPECT_EQ(o.code, c.code) << c.flag;
    EXPECT_EQ(o.out, Attached() + c.tail) << c.flag;
  }
  // Start without any folder, and with one that is missing.
  auto product = Product();
  // The API key: every "SOFTWARE\" of the product key removed in one pass, so one that the
  // removal itself joins stays.
  std::ofstream(task_) << "<Project product_key=\"SOFTSOFTWARE\\WARE\\K\\SOFTWARE\\L\"/>";
  fs::remove(record_);
  EXPECT_EQ(Runvale({task_.string(), "-stop"}).code, 0);
  EXPECT_EQ(Calls().rfind("load SOFTWARE\\K\\L\n", 0), 0u) << Calls();
  std::ofstream(task_) << "<Project product_key=\"K\"/>";
  Outcome o = Runvale({task_.string(), "-wait"});
  EXPECT_EQ(o.code, 3);
  EXPECT_EQ(o.out,
            Attached() +
                "starting calculation\nto run parametric study please specify io folder path (-io <path>) in "
                "command line\n");
  o = Runvale({task_.string(), "-io", "/nonexistent/io"});
  EXPECT_EQ(o.code, 3);
  EXPECT_EQ(o.out, Attached() + "starting calculation\ncan't access io folder: /nonexistent/io\n");
}

// An argument the starter does not know is skipped without a message, whatever it looks like:
// "--help" alone is too few arguments (the usage line and -1), and beside a task file it is
// skipped as "-bogus" is, so the start goes on.
TEST_F(RunvaleTest, UnknownArgumentsAreSkippedAndHelpIsTooFewArguments) {
  auto product = Product();
  for (std::vector<std::string> alone : {std::vector<std::string>{"--help"}, {"--no-such-option"}, {"-h"}}) {
    const Outcome o = Runvale(alone);
    EXPECT_EQ(o.code, -1) << alone[0];
    EXPECT_EQ(o.out, kUsage) << alone[0];
  }
  EXPECT_EQ(Calls(), "") << "nothing started with too few arguments";
  for (const char* skipped : {"-bogus", "--help", "-wiat"}) {
    SCOPED_TRACE(skipped);
    const Outcome o = Runvale({task_.string(), skipped, "-io", io_.string()});
    EXPECT_EQ(o.code, 0) << o.out;
    EXPECT_EQ(o.out, Attached() + "starting calculation\n");
  }
  EXPECT_NE(Calls(), "") << "the product was asked to start";
}

// "--help" after the task file is a word of no meaning like any other: the calculation starts.
TEST_F(RunvaleTest, HelpAfterTheTaskFileIsSkipped) {
  auto product = Product();
  const Outcome o = Runvale({task_.string(), "--help"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, Attached() + "starting calculation\n");
  EXPECT_EQ(Calls(), "load UVEK\\PELTAR_Halvex 2026\nio " + work_.string() + "\nstart\n");
}
