// Any bytes as a service's unit file, read as the setup program reads it before a restart. A
// unit it accepts names an absolute program, holds no NUL, and written out again in the plainest
// form (every word quoted, one Environment= line per variable) reads to the very same unit; a
// unit it refuses says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "remote/setup/service_control.h"

namespace {

using fuzz_support::Check;

const char kName[] = "tarnwell-dispatcher";

// CR LF line ends, so that a value ending in CR keeps it.
std::string UnitText(const remsetta::service_unit& unit) {
  std::string text = "[Service]\r\nExecStart=";
  for (const auto& word : unit.argv) text += "\"" + word + "\" ";
  text += "\r\n";
  for (const auto& [key, value] : unit.environment) text += "Environment=" + key + "=" + value + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ScratchFolder folder("remsetta_service_unit_fuzz");
  if (!folder.ok()) return 0;
  setenv("TARNWELL_SERVICE_DIR", folder.path().c_str(), 1);
  const auto file = folder.path() / (std::string(kName) + ".service");
  fuzz_support::Write(file, std::string(reinterpret_cast<const char*>(data), size));
  std::string why;
  const auto unit = remsetta::read_service_unit(kName, &why);
  if (!unit) {
    Check(!why.empty());
    return 0;
  }
  Check(!unit->argv.empty() && !unit->argv[0].empty() && unit->argv[0][0] == '/');
  // The program, its arguments and the environment reach the system as C strings: a NUL would
  // cut them short there, so the started program would not be the one checked.
  for (const auto& word : unit->argv) Check(word.find('\0') == std::string::npos);
  for (const auto& [key, value] : unit->environment)
    Check(key.find('\0') == std::string::npos && value.find('\0') == std::string::npos);
  fuzz_support::Write(file, UnitText(*unit));
  const auto again = remsetta::read_service_unit(kName, &why);
  Check(again && again->argv == unit->argv && again->environment == unit->environment);
  return 0;
}
