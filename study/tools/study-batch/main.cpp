// study-batch: runs a study end to end on the stand-in core.
//
//   study-batch run --document DIR --study FILE [--name S] [--max-solvers N]
//                   [--solver spawn|inline] [--surface [--viewer]] [--workbook OUT.xlsx]
//                   [--report R.txt] [--save] [--answers safe|yes|FILE] [--timeout SEC]
//                   [--io DIR] [--fmu OUT.fmu] [--experiments OUT.xml]
//                   [--compare-workbook OUT.xlsx [--compare-rows A,B]] [--solver-program PATH]
//   study-batch serve --document DIR [--study FILE]
//   study-batch --help
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/base/text.h"
#include "study/tools/study-batch/batch_app.h"

namespace {

const char kUsage[] =
    "usage: study-batch run --document DIR --study FILE [--name S] [--max-solvers N]\n"
    "                       [--solver spawn|inline] [--surface [--viewer]] [--workbook OUT.xlsx]\n"
    "                       [--report R.txt] [--save] [--answers safe|yes|FILE] [--timeout SEC]\n"
    "                       [--io DIR] [--fmu OUT.fmu] [--experiments OUT.xml]\n"
    "                       [--compare-workbook OUT.xlsx [--compare-rows A,B]] [--solver-program PATH]\n"
    "       study-batch serve --document DIR [--study FILE]\n"
    "       study-batch --help\n"
    "--save writes the rows as they ended back into FILE, failed rows too (a later run starts\n"
    "only the rows that are not calculated or were stopped); the previous FILE is kept as FILE.bak.\n"
    "--solver-program (else TARNWELL_STANDIN_SOLVER, else standin-solver beside study-batch) is the\n"
    "solver of the rows run on this computer; rows on another computer run there, through its dispatcher.\n";

// Returns the set-up error code, so that main can report and leave in one statement.
int Usage(const char* why) {
  std::fprintf(stderr, "study-batch: %s\n", why);
  std::fputs(kUsage, stderr);
  return 2;
}

// Asked for, the usage is the answer: on standard output, and no error.
int Help() {
  std::fputs(kUsage, stdout);
  return 0;
}

bool AsksForHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

// Asks the kernel for the running executable, which also works when argv[0] is a bare name found
// through PATH. Only when that fails is argv[0] resolved against the current directory. readlink
// adds no terminating zero, so the string is built from the returned length.
std::filesystem::path SelfFolder(const char* argv0) {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n))).parent_path();
  return std::filesystem::absolute(argv0).parent_path();
}

}  // namespace

// Fills BatchOptions from the arguments, checks the combinations once all are read, as options may
// come in any order, and hands over to RunBatch, whose result becomes the exit code. A command
// line that is refused ends with 2 before RunBatch is called.
int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  if (AsksForHelp(argv[1])) return Help();
  const std::string command = argv[1];
  if (command != "run" && command != "serve") return Usage(("unknown command " + command).c_str());
  BatchOptions options;
  options.serve = command == "serve";
  options.programFolder = SelfFolder(argv[0]);
  // Kept apart from the options because compareRows already holds 1 and 2 by default, so its
  // values cannot tell whether --compare-rows was given.
  bool comparedRowsGiven = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i onto the value, so that the loop does not read it as an option next; null when the
    // line ends first. The argument is taken as it stands, even if it begins with dashes.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) return nullptr;
      return argv[++i];
    };
    const char* v = nullptr;
    // Help ends the parsing at once, whatever follows; an error further left on the line is
    // reported first.
    if (AsksForHelp(a.c_str())) {
      return Help();
    } else if (a == "--surface") {
      options.surface = true;
    } else if (a == "--viewer") {
      options.viewer = true;
    } else if (a == "--save") {
      options.save = true;
    } else if (a == "--document" || a == "--study" || a == "--name" || a == "--report" || a == "--workbook" ||
               a == "--answers" || a == "--max-solvers" || a == "--solver" || a == "--timeout" ||
               a == "--io" || a == "--fmu" || a == "--experiments" || a == "--compare-workbook" ||
               a == "--compare-rows" || a == "--solver-program") {
      // The value is fetched once here for the whole group, since each call of value() uses up an
      // argument. A repeated option overwrites the earlier value.
      if (!(v = value())) return Usage((a + " needs a value").c_str());
      if (a == "--document") options.document = v;
      if (a == "--solver-program") options.solverProgram = std::filesystem::path(v);
      if (a == "--study") options.study = v;
      if (a == "--name") options.name = platform::FromUtf8(v);
      if (a == "--report") options.report = std::filesystem::path(v);
      if (a == "--workbook") options.workbook = std::filesystem::path(v);
      if (a == "--answers") options.answers = v;
      if (a == "--io") options.ioFolder = std::filesystem::path(v);
      if (a == "--fmu") options.exports.fmu = std::filesystem::path(v);
      if (a == "--experiments") options.exports.experiments = std::filesystem::path(v);
      if (a == "--compare-workbook") options.exports.compareWorkbook = std::filesystem::path(v);
      if (a == "--compare-rows") comparedRowsGiven = true;
      if (a == "--compare-rows" && !ParseCompareRows(v, options.exports))
        return Usage("--compare-rows takes two different row numbers, as 1,9");
      if (a == "--max-solvers") {
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        // strtol stops at the first character that is no digit, so "8x" leaves end on the x and is
        // refused. Empty text gives 0 and a huge number gives the limit of long, and the range
        // check refuses both; it also ensures that the cast to int keeps the value. The 0 that
        // means "what the study says" is had by leaving the option out.
        if (*end != '\0' || n < 1 || n > 1000) return Usage("--max-solvers takes a number from 1 to 1000");
        options.maxSolvers = static_cast<int>(n);
      }
      if (a == "--solver") {
        if (std::strcmp(v, "spawn") != 0 && std::strcmp(v, "inline") != 0)
          return Usage("--solver takes spawn or inline");
        options.inlineSolver = std::strcmp(v, "inline") == 0;
      }
      if (a == "--timeout" && !ParseTimeout(v, options.timeout))
        return Usage(
            "--timeout takes a positive, finite number of seconds that a clock can count in milliseconds");
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }
  // The study is optional when serving; a run needs both paths.
  if (options.serve && options.document.empty()) return Usage("serve needs --document");
  if (!options.serve && (options.document.empty() || options.study.empty()))
    return Usage("--document and --study are required");
  // An option that only shapes another one's output would do nothing without it: refused, so
  // that what was asked for is not silently left undone.
  if (options.viewer && !options.surface)
    return Usage("--viewer shows the response surfaces that --surface fits: give --surface as well");
  if (comparedRowsGiven && !options.exports.compareWorkbook)
    return Usage("--compare-rows chooses the rows of --compare-workbook: give --compare-workbook as well");
  // Whatever goes wrong ends as a set-up error, so that the private temporary folder goes too.
  try {
    // Catching the exception here makes the stack unwind, so the destructors of what RunBatch
    // holds do run; for an uncaught exception the language does not promise that.
    return RunBatch(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "study-batch: the run failed: %s\n", e.what());
    return 2;
  }
}
