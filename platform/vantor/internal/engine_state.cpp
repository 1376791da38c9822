/*
 * Splits the study's definition texts into keys and numbers, holds the process's single engine and
 * allocates the blocks handed back through pointers. Parse fills a Definition; Real and Integer
 * then look a key up in it and convert its value. Failed phase, name and key checks add a line to
 * the engine's log instead of throwing, so callers must test what comes back. No function here
 * takes the engine's lock.
 */
#include "platform/vantor/internal/engine_state.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace vantor_internal {

Definition Parse(const char* text) {
  Definition d;
  if (!text) return d;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Texts with CRLF line ends would otherwise leave a "\r" on each value, and ToReal and
    // ToInteger would reject it as a trailing rest.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos)
      d.bareLines.push_back(line);
    else
      d.keys.emplace_back(line.substr(0, colon), line.substr(colon + 1));
  }
  return d;
}

// Whole-text numbers only ("1e308", "-2"); a trailing rest makes the text no number.
std::optional<double> ToReal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

std::optional<long long> ToInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
  // reject a good number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
  return v;
}

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

char* CopyText(const std::string& text) {
  char* p = static_cast<char*>(std::malloc(text.size() + 1));
  if (p) std::memcpy(p, text.c_str(), text.size() + 1);
  return p;
}

// One allocation: n row pointers followed by n * m values.
double** NewMatrix(std::size_t n, std::size_t m) {
  const std::size_t head = n * sizeof(double*);
  // For n = 2 and m = 3 with 8-byte pointers this is 16 + 48 + 1 bytes; the extra byte keeps the
  // request above zero when n is 0. The values start out uninitialised.
  auto* block = static_cast<char*>(std::malloc(head + n * m * sizeof(double) + 1));
  if (!block) return nullptr;
  auto** rows = reinterpret_cast<double**>(block);
  auto* values = reinterpret_cast<double*>(block + head);
  for (std::size_t i = 0; i < n; ++i) rows[i] = values + i * m;
  return rows;
}

int* NewInts(std::size_t n) { return static_cast<int*>(std::malloc((n + 1) * sizeof(int))); }

// A fresh definition step must come in its phase.
bool Expect(Engine& e, Phase phase, const char* call) {
  // Only compares; moving on to the next phase is left to the caller.
  if (e.phase == phase) return true;
  e.Message(std::string(call) + ": not expected now (the study is defined in a fixed order)");
  return false;
}

bool RequireName(Engine& e, const char* name, const char* call) {
  if (name && *name) return true;
  e.Message(std::string(call) + ": no name");
  return false;
}

std::optional<double> Real(Engine& e, const Definition& d, const char* key, const std::string& who) {
  const std::string* v = d.Find(key);
  std::optional<double> x = v ? ToReal(*v) : std::nullopt;
  if (!x || std::isnan(*x)) e.Message(who + ": \"" + key + "\" is missing or not a number");
  return x;
}

std::optional<long long> Integer(Engine& e, const Definition& d, const char* key, const std::string& who) {
  const std::string* v = d.Find(key);
  std::optional<long long> x = v ? ToInteger(*v) : std::nullopt;
  if (!x) e.Message(who + ": \"" + key + "\" is missing or not an integer");
  return x;
}

}  // namespace vantor_internal
