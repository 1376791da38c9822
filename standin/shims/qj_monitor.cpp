// qj_monitor: the solver monitor program started for a calculation. Command line (after the
// program): /config:"<path>" /host:<host> /port:<port> /guid:<{GUID}>. It attaches to the
// calculation of that identity, waits for its end and prints "<finish code> <outcome>"; it
// exits with the finish code, or 4 when there is no such calculation and no status log.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "standin/calculation.h"
#include "standin/solver/safe_files.h"
#include "standin/standin_core.h"
#include "platform/runtime/executor.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string config, host, guid_text;
  unsigned port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* key) -> std::optional<std::string> {
      const std::size_t n = std::strlen(key);
      if (a.compare(0, n, key) != 0) return std::nullopt;
      std::string v = a.substr(n);
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    };
    if (auto v = value("/config:"))
      config = *v;
    else if (auto v = value("/host:"))
      host = *v;
    else if (auto v = value("/port:"))
      port = static_cast<unsigned>(std::strtoul(v->c_str(), nullptr, 10));
    else if (auto v = value("/guid:"))
      guid_text = *v;
    else {
      std::fprintf(stderr, "qj_monitor: unknown argument '%s'\n", a.c_str());
      return 7;
    }
  }
  const auto guid = platform::GuidFromString(platform::FromUtf8(guid_text));
  if (!guid || config.empty()) {
    std::fprintf(stderr, "qj_monitor: needs /config: and a valid /guid:\n");
    return 7;
  }
  platform::runtime::Executor executor;
  standin::StandinCore core(standin::CoreOptions{}, executor);
  auto calc = core.ConnectCalculation(host, port, *guid);
  int code = 4;
  std::string outcome = "no-calculation";
  if (calc) {
    auto typed = std::dynamic_pointer_cast<standin::StandinCalculation>(calc);
    executor.pump_until([&] { return typed->finished(); }, std::chrono::hours(24 * 365));
    code = typed->finish_code();
    outcome = std::string(platform::core::OutcomeName(typed->outcome()));
  } else {
    // Ended before we looked: its status log says how.
    std::string text;
    if (standin::ReadWholeFile(fs::path(config).parent_path() / "calculation_status.log", text)) {
      char name[64] = {};
      if (std::sscanf(text.c_str(), "%d %63s", &code, name) == 2) outcome = name;
    }
  }
  std::printf("%d %s\n", code, outcome.c_str());
  return code;
}
