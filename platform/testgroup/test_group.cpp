#include "platform/testgroup/test_group.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell_test {

namespace {

const Part kNoParts[] = {{nullptr, nullptr, nullptr}};
const Part* g_selected = nullptr;

bool GlobMatches(std::string_view pattern, std::string_view name) {
  // Iterative matcher with one backtracking point per '*'.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool AnyMatches(std::string_view patterns, std::string_view name) {
  while (true) {
    const size_t colon = patterns.find(':');
    if (GlobMatches(patterns.substr(0, colon), name)) return true;
    if (colon == std::string_view::npos) return false;
    patterns.remove_prefix(colon + 1);
  }
}

bool InPart(const Part& part, const char* file) {
  for (const char* const* f = part.files; *f; ++f) {
    if (SameSourceFile(file, *f)) return true;
  }
  return false;
}

constexpr std::string_view kPartFlag = "--tarnwell-part=";

// The part a command line names: its last --tarnwell-part=NAME (then `*asked`), else the name
// the program was started by (a part's link); nullptr for none of this executable's.
const Part* PartNamed(const std::vector<std::string_view>& args, bool* asked, std::string_view* name) {
  *asked = false;
  *name = args.empty() ? std::string_view() : args[0].substr(args[0].rfind('/') + 1);
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].substr(0, kPartFlag.size()) == kPartFlag) {
      *name = args[i].substr(kPartFlag.size());
      *asked = true;
    }
  }
  for (const Part* p = Parts(); p->name; ++p) {
    if (*name == p->name) return p;
  }
  return nullptr;
}

}  // namespace

// A program of its own has no table; a shared executable links the build's, which wins.
__attribute__((weak)) const Part* Parts() { return kNoParts; }

const Part* SelectedPart() {
  if (g_selected) return g_selected;
  // Asked before main (a test file's static path to its data): the part is the one this
  // process was started as, read from its command line as SelectPart() will.
  static const Part* const started = [] () -> const Part* {
    std::FILE* f = std::fopen("/proc/self/cmdline", "rb");
    if (!f) return nullptr;
    std::string line;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) line.append(buffer, n);
    std::fclose(f);
    std::vector<std::string_view> args;
    for (size_t at = 0; at < line.size();) {
      const size_t end = line.find('\0', at);
      args.push_back(std::string_view(line).substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    bool asked;
    std::string_view name;
    return PartNamed(args, &asked, &name);
  }();
  return started;
}

bool SameSourceFile(const char* file, const char* relative) {
  const std::string_view f(file), r(relative);
  if (f.size() < r.size() || f.substr(f.size() - r.size()) != r) return false;
  return f.size() == r.size() || f[f.size() - r.size() - 1] == '/';
}

bool FilterMatches(const char* filter, const char* full_name) {
  std::string_view text(filter);
  const size_t dash = text.find('-');
  std::string_view positive = text.substr(0, dash);
  const std::string_view negative =
      dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);
  if (positive.empty()) positive = "*";
  return AnyMatches(positive, full_name) && !(dash != std::string_view::npos && AnyMatches(negative, full_name));
}

bool SelectPart(int* argc, char** argv) {
  const std::vector<std::string_view> args(argv, argv + *argc);
  bool asked;
  std::string_view name;
  g_selected = PartNamed(args, &asked, &name);
  if (!asked && !g_selected) return true;  // the whole executable, or a program of its own
  if (!g_selected) {
    std::fprintf(stderr, "%s: no test program \"%.*s\" in this executable\n", argv[0],
                 static_cast<int>(name.size()), name.data());
    return false;
  }
  // The flag is ours, not GoogleTest's: out of the arguments the tests may read.
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::string_view(argv[i]).substr(0, kPartFlag.size()) != kPartFlag) argv[kept++] = argv[i];
  }
  if (kept < *argc) argv[kept] = nullptr;
  *argc = kept;
  const Part* parts = Parts();
  const std::string given = GTEST_FLAG_GET(filter);
  std::string narrowed;
  bool orphans = false;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const ::testing::TestInfo& info = *suite.GetTestInfo(t);
      bool owned = false;
      for (const Part* p = parts; p->name && !owned; ++p) owned = InPart(*p, info.file());
      if (!owned) {
        std::fprintf(stderr, "%s: test %s.%s (%s) is in no test program of this executable\n",
                     argv[0], info.test_suite_name(), info.name(), info.file());
        orphans = true;
        continue;
      }
      const std::string full = std::string(info.test_suite_name()) + "." + info.name();
      if (InPart(*g_selected, info.file()) && FilterMatches(given.c_str(), full.c_str())) {
        if (!narrowed.empty()) narrowed += ':';
        narrowed += full;
      }
    }
  }
  if (orphans) return false;
  // Nothing of the part matches: a pattern no test name can have.
  GTEST_FLAG_SET(filter, narrowed.empty() ? std::string("-*") : narrowed);
  return true;
}

}  // namespace tarnwell_test
