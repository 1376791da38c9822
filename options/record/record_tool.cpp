// stabivo-record: writes or shows a project's calculation-control options record.
//   stabivo-record FILE [--level N] [--goal ID SPREAD] [--interval N] [--iterations N]
//                       [--phys-time S] [--wall-clock S] [--no-goals]
//   stabivo-record --show FILE
// Writing starts from the defaults of the result resolution level (3 unless given) and sets the
// finishing conditions named; the file is replaced whole. A value outside its range is refused
// before anything is written: a record that the solver and the dialog could not honour is never
// made.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "options/record/convergence_options.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace {

constexpr const char* kUsage =
    "Usage: stabivo-record FILE [--level N] [--goal ID SPREAD] [--interval N] [--iterations N]\n"
    "                      [--phys-time S] [--wall-clock S] [--no-goals]\n"
    "       stabivo-record --show FILE\n"
    "Writes FILE, a project's calculation-control options record, from the defaults of result\n"
    "resolution level N (0 to 7, 3 unless given) with the finishing conditions named, then shows\n"
    "it; --show only shows FILE.\n"
    "  --goal ID SPREAD   finish when goal ID has converged to SPREAD (> 0); may repeat\n"
    "  --interval N       analysis interval of N iterations (> 0)\n"
    "  --iterations N     finish at N iterations (1 to 2147483647)\n"
    "  --phys-time S      finish at S seconds of physical time (> 0)\n"
    "  --wall-clock S     finish after S seconds of wall-clock time (> 0)\n"
    "  --no-goals         do not finish on goal convergence\n";

int Usage(bool asked) {
  std::fputs(kUsage, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

int Refuse(const std::string& what) {
  std::fprintf(stderr, "stabivo-record: %s\n", what.c_str());
  return 2;
}

// A finite number written in decimals (as 0.5, 2, 1e-3) and all of the text: the reader would
// also take hexadecimal ("0x10" as 16), which no one means by a limit.
bool Number(const char* text, double& out) {
  if (std::string_view(text).find_first_not_of("0123456789.eE+-") != std::string_view::npos) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text && errno != ERANGE && std::isfinite(out);
}

bool Integer(const char* text, long long low, long long high, long long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(text, &end, 10);
  return end && *end == '\0' && end != text && errno != ERANGE && out >= low && out <= high;
}

int Show(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::fprintf(stderr, "stabivo-record: cannot read %s\n", path), 1;
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  stabivo::SConvergenceOptions o;
  if (in.bad()) return std::fprintf(stderr, "stabivo-record: cannot read %s\n", path), 1;
  if (!stabivo::LoadConvergenceOptions(bytes.data(), bytes.size(), o))
    return std::fprintf(stderr, "stabivo-record: %s is not a whole options record\n", path), 1;
  const auto& n = o.numerics;
  std::printf("finish on goals %s, iteration limit %s, physical-time limit %s, wall-clock limit %s\n",
              n.p002 ? "on" : "off", n.p003 ? std::to_string(n.p008).c_str() : "off",
              n.p005 ? std::to_string(n.p011).c_str() : "off", n.p004 ? std::to_string(n.p010).c_str() : "off");
  std::printf("analysis interval %g (unit %d, %s), result resolution level %d, monitor row 18 %s\n", n.p016, n.p017,
              n.p014 ? "manual" : "automatic", n.p013, n.p098 ? "offered" : "withheld");
  for (std::size_t i = 0; i < o.goals.rows.size() && i < o.goals.ids.size(); ++i)
    std::printf("goal %s: %s, spread %g\n", platform::ToUtf8(o.goals.ids[i].str()).c_str(),
                o.goals.rows[i].checked ? "criterion" : "not a criterion", o.goals.rows[i].valueA);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") return Usage(true);
  if (argc >= 2 && std::string(argv[1]) == "--show") return argc == 3 ? Show(argv[2]) : Usage(false);
  if (argc < 2 || argv[1][0] == '-') return Usage(false);

  // The level first: the defaults it gives are what the other options change.
  long long level = 3;
  for (int i = 2; i < argc; ++i)
    if (std::string(argv[i]) == "--level") {
      if (i + 1 >= argc) return Refuse("--level needs a value (0 to 7)");
      if (!Integer(argv[i + 1], 0, 7, level))
        return Refuse(std::string("--level ") + argv[i + 1] + ": the level is an integer from 0 to 7");
    }
  stabivo::SConvergenceOptions o;
  o.ResetNumerics(false, static_cast<int>(level), false, false);

  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // A positive finite number after the option.
    auto positive = [&](const char* what, double& out) -> int {
      if (i + 1 >= argc) return Refuse(a + " needs a value: " + what + ", a finite number greater than 0");
      const char* text = argv[++i];
      if (!Number(text, out) || out <= 0)
        return Refuse(a + " " + text + ": " + what + " must be a finite number greater than 0");
      return 0;
    };
    double v = 0;
    if (a == "--level") {
      ++i;
    } else if (a == "--goal") {
      if (i + 2 >= argc) return Refuse("--goal needs a goal identifier and a spread");
      const char* id = argv[++i];
      if (!*id) return Refuse("--goal: the goal identifier is empty");
      // The solver finds a goal by its GUID: any other text would be stored and never match.
      if (!platform::GuidFromString(platform::FromUtf8(id)))
        return Refuse(std::string("--goal ") + id +
                      ": the goal identifier is a GUID, as A1B2C3D4-0001-4000-8000-000000000001");
      if (int rc = positive("the spread", v)) return rc;
      stabivo::SGoalNamesInfo row;
      row.checked = true;
      row.valueA = v;
      o.goals.rows.push_back(row);
      o.goals.names.push_back(CZNQString(platform::FromUtf8(id)));
      o.goals.ids.push_back(CZNQString(platform::FromUtf8(id)));
      o.numerics.p002 = 1;
    } else if (a == "--interval") {
      if (int rc = positive("the analysis interval", v)) return rc;
      o.numerics.p016 = v, o.numerics.p017 = 1;
    } else if (a == "--iterations") {
      long long n = 0;
      if (i + 1 >= argc) return Refuse("--iterations needs a value (1 to 2147483647)");
      if (!Integer(argv[i + 1], 1, std::numeric_limits<std::int32_t>::max(), n))
        return Refuse(std::string("--iterations ") + argv[i + 1] + ": the iteration limit is an integer from 1 to 2147483647");
      ++i;
      o.numerics.p003 = 1, o.numerics.p008 = static_cast<std::int32_t>(n);
    } else if (a == "--phys-time") {
      if (int rc = positive("the physical-time limit", v)) return rc;
      o.numerics.p005 = 1, o.numerics.p011 = v;
    } else if (a == "--wall-clock") {
      if (int rc = positive("the wall-clock limit", v)) return rc;
      o.numerics.p004 = 1, o.numerics.p010 = v;
    } else if (a == "--no-goals") {
      o.numerics.p002 = 0;
    } else {
      std::fprintf(stderr, "stabivo-record: unknown option %s\n", a.c_str());
      return Usage(false);
    }
  }
  const auto bytes = stabivo::OptionsToBytes(o);
  std::error_code error;
  if (!platform::files::ReplaceFileAtomically(argv[1], std::string_view(bytes.data(), bytes.size()), {}, &error))
    return std::fprintf(stderr, "stabivo-record: cannot write %s: %s\n", argv[1], error.message().c_str()), 1;
  std::printf("wrote %s\n", argv[1]);
  return Show(argv[1]);
}
