// The heated-rod example and the export's solver process as a user starts them: usage, unknown
// options, failures that say why, and what a run writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh temporary folder that lives as long as the object. It is passed by reference, since a
// copy's destructor would remove the same folder while the first is still in use.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "rom_programs_XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable string;
    // path stays empty if no folder could be made.
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    // The error_code overload reports a failed removal in ec; an exception leaving a destructor
    // would end the whole test program.
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// A status of -1 matches no exit code the tests expect.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes one shell word of s. Nothing can be escaped between single quotes, so each quote closes
// the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the program with `args` in `cwd`, its output caught in files beside it.
Outcome Start(const Folder& f, const fs::path& cwd, const char* program, const std::vector<std::string>& args) {
  // The cd comes first, so a relative program path would be looked up from cwd; && keeps the
  // program from running when the cd fails.
  std::string cmd = "cd " + Quote(cwd.string()) + " && " + Quote(program);
  for (const auto& a : args) cmd += " " + Quote(a);
  // The caught output goes to f.path, not cwd, so a test that runs in a subfolder can count what
  // the program itself left there.
  cmd += " >" + Quote((f.path / "stdout.txt").string()) + " 2>" + Quote((f.path / "stderr.txt").string());
  Outcome r;
  const int raw = std::system(cmd.c_str());
  // The raw value is a wait status that must be decoded. It describes the shell, which usually
  // reports a program killed by a signal as 128 plus the signal number, such as 134 for an abort.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(f.path / "stdout.txt");
  r.err = Slurp(f.path / "stderr.txt");
  return r;
}

// Counts direct entries only, and throws when the folder does not exist.
std::size_t Entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

const std::array<const char*, 2> kPrograms = {KELVANE_ROD_PROGRAM, ROM_SOLVE_PROGRAM};

}  // namespace

TEST(RomProgramsTest, HelpPrintsTheUsageAndDoesNothingElse) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    Folder f;
    fs::create_directories(f.path / "empty");
    const Outcome r = Start(f, f.path / "empty", program, {"--help"});
    EXPECT_EQ(r.status, 0);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Entries(f.path / "empty"), 0u) << "nothing written";
  }
}

TEST(RomProgramsTest, AnUnknownOptionOrNoArgumentGivesTheUsageOnStandardErrorAndExit2) {
  for (const char* program : kPrograms) {
    // The second list shows that a bad option is refused even when a usable argument follows it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--frobnicate"},
                                                 std::vector<std::string>{"-x", "out"}, std::vector<std::string>{}}) {
      SCOPED_TRACE(std::string(program) + " " + (args.empty() ? "" : args[0]));
      Folder f;
      fs::create_directories(f.path / "empty");
      const Outcome r = Start(f, f.path / "empty", program, args);
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("usage: "), std::string::npos) << r.err;
      if (!args.empty()) {
        EXPECT_NE(r.err.find("unknown option " + args[0]), std::string::npos) << r.err;
      }
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(Entries(f.path / "empty"), 0u);
    }
  }
}

TEST(RomProgramsTest, TheRodIsWrittenWhereTheUsageSays) {
  Folder f;
  const Outcome r = Start(f, f.path, KELVANE_ROD_PROGRAM, {"rod"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"model/model.rom", "model/K.mtx", "model/C.mtx", "model/network.cir", "model/summary.txt",
                           "model/config.json", "steady/Temperatures.csv", "rod-ports.cir", "rod-netlist.vhd", "rod.vhd"})
    EXPECT_TRUE(fs::is_regular_file(f.path / "rod" / file)) << file;
  // No INPUT_JSON was given, so the run must not make this folder.
  EXPECT_FALSE(fs::exists(f.path / "rod" / "transient"));
  // Every port of both models is one word of letters, digits and underscores.
  for (const char* file : {"rod.vhd", "rod-netlist.vhd"}) {
    std::istringstream in(Slurp(f.path / "rod" / file));
    int ports = 0;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string first, name, colon;
      // A space inside a port name would shift the words: "terminal Heater end : ..." puts "end"
      // into colon, and the check below fails.
      words >> first >> name >> colon;
      if (first != "terminal") continue;
      ++ports;
      EXPECT_EQ(colon, ":") << file << ": " << line;
      EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_"),
                std::string::npos)
          << file << ": " << line;
    }
    // Without a count, a file with no terminal lines would pass the loop. Five matches the names
    // the example sets: one source, two probes, one maximum probe and one cooled face.
    EXPECT_EQ(ports, 5) << file;
  }
}

// The disk is asked why a write failed only when one did: a run that writes everything makes
// no write check (a check stopped there by a kill would leave its file in the run's folders).
TEST(RomProgramsTest, ARunThatWritesEverythingAsksTheDiskNothing) {
  Folder f;
  ::setenv("TARNWELL_CRASH_POINT", "files_write_check", 1);
  ::setenv("TARNWELL_FAIL_POINT", "files_unnamed_write_check", 1);
  const Outcome r = Start(f, f.path, KELVANE_ROD_PROGRAM, {"rod"});
  ::unsetenv("TARNWELL_CRASH_POINT");
  ::unsetenv("TARNWELL_FAIL_POINT");
  // Comes after the unsetenv calls because a failed ASSERT returns at once and would leave the
  // variables set for later tests.
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& entry : fs::recursive_directory_iterator(f.path / "rod"))
    EXPECT_NE(entry.path().filename().string().rfind(".write-check-", 0), 0u) << entry.path();
}

TEST(RomProgramsTest, FailuresSayWhyAndExitNonZero) {
  Folder f;
  std::ofstream(f.path / "a file") << "x";
  // Serves two cases: a folder given where an input file is expected, and a model folder without
  // model.rom.
  fs::create_directories(f.path / "solve");
  const struct {
    const char* program;
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {KELVANE_ROD_PROGRAM, {"rod", "no-such-input.json"}, "the solver input no-such-input.json does not exist"},
      {KELVANE_ROD_PROGRAM, {"rod", "solve"}, "the solver input solve is a folder"},
      {KELVANE_ROD_PROGRAM, {"a file/rod"}, "cannot make the folder"},
      {ROM_SOLVE_PROGRAM, {"no-such-folder"}, "the folder no-such-folder does not exist"},
      {ROM_SOLVE_PROGRAM, {"solve"}, "model.rom does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome r = Start(f, f.path, c.program, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // The example checks its input before it makes any folder.
  EXPECT_FALSE(fs::exists(f.path / "rod" / "model" / "model.rom")) << "a refused input stops the run before it writes";
}

// Links planted at the run's own folders are replaced by folders: nothing goes into the folders
// they name.
TEST(RomProgramsTest, LinksAtTheRunsFoldersAreReplacedNotWrittenThrough) {
  Folder f;
  fs::create_directories(f.path / "outside");
  std::ofstream(f.path / "outside" / "mine.txt") << "mine";
  fs::create_directories(f.path / "rod");
  fs::create_directory_symlink(f.path / "outside", f.path / "rod" / "model");
  fs::create_directory_symlink(f.path / "outside", f.path / "rod" / "steady");
  const Outcome r = Start(f, f.path, KELVANE_ROD_PROGRAM, {"rod"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Still only mine.txt; a write through either link would add entries here.
  EXPECT_EQ(Entries(f.path / "outside"), 1u);
  EXPECT_EQ(Slurp(f.path / "outside" / "mine.txt"), "mine");
  for (const char* sub : {"model", "steady"}) {
    // Both checks are needed, since is_directory follows links and would also accept a link left
    // in place.
    EXPECT_FALSE(fs::is_symlink(f.path / "rod" / sub)) << sub;
    EXPECT_TRUE(fs::is_directory(f.path / "rod" / sub)) << sub;
  }
  EXPECT_TRUE(fs::is_regular_file(f.path / "rod" / "model" / "model.rom"));
  EXPECT_TRUE(fs::is_regular_file(f.path / "rod" / "steady" / "Temperatures.csv"));
}
