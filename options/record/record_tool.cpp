// stabivo-record: writes or shows a project's calculation-control options record.
//   stabivo-record FILE [--level N] [--goal ID SPREAD] [--interval N] [--iterations N]
//                       [--phys-time S] [--wall-clock S] [--no-goals]
//   stabivo-record --show FILE
// Writing starts from the defaults of the result resolution level (3 unless given) and sets the
// finishing conditions named; the file is replaced whole.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "options/record/convergence_options.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: stabivo-record FILE [--level N] [--goal ID SPREAD] [--interval N] [--iterations N]\n"
               "                      [--phys-time S] [--wall-clock S] [--no-goals]\n"
               "       stabivo-record --show FILE\n");
  return 2;
}

bool Number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text;
}

int Show(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  stabivo::SConvergenceOptions o;
  if (!in.good() && !in.eof()) return std::fprintf(stderr, "stabivo-record: cannot read %s\n", path), 1;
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
  if (argc == 3 && std::string(argv[1]) == "--show") return Show(argv[2]);
  if (argc < 2 || argv[1][0] == '-') return Usage();
  stabivo::SConvergenceOptions o;
  int level = 3;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--level") level = std::atoi(argv[i + 1]);
  o.ResetNumerics(false, level, false, false);
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    double v = 0;
    auto value = [&](double& out) { return i + 1 < argc && Number(argv[++i], out); };
    if (a == "--level") {
      ++i;
    } else if (a == "--goal" && i + 2 < argc && Number(argv[i + 2], v)) {
      stabivo::SGoalNamesInfo row;
      row.checked = true;
      row.valueA = v;
      o.goals.rows.push_back(row);
      o.goals.names.push_back(CZNQString(platform::FromUtf8(argv[i + 1])));
      o.goals.ids.push_back(CZNQString(platform::FromUtf8(argv[i + 1])));
      o.numerics.p002 = 1;
      i += 2;
    } else if (a == "--interval" && value(v)) {
      o.numerics.p016 = v, o.numerics.p017 = 1;
    } else if (a == "--iterations" && value(v)) {
      o.numerics.p003 = 1, o.numerics.p008 = static_cast<std::int32_t>(v);
    } else if (a == "--phys-time" && value(v)) {
      o.numerics.p005 = 1, o.numerics.p011 = v;
    } else if (a == "--wall-clock" && value(v)) {
      o.numerics.p004 = 1, o.numerics.p010 = v;
    } else if (a == "--no-goals") {
      o.numerics.p002 = 0;
    } else {
      return Usage();
    }
  }
  const auto bytes = stabivo::OptionsToBytes(o);
  if (!platform::files::ReplaceFileAtomically(argv[1], std::string_view(bytes.data(), bytes.size())))
    return std::fprintf(stderr, "stabivo-record: cannot write %s\n", argv[1]), 1;
  return Show(argv[1]);
}
