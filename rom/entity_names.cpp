// Identifiers made from users' names for netlists, VHDL models and FMU identifiers.
#include <algorithm>

#include "rom/internal.h"

namespace kelvane {
namespace {

// Turns free-form names into lower-case identifiers and keeps those of a list apart. A single name
// passes through character replacement, a prefix where the start is not a letter, tidying and the
// reserved-word test, in that order. The list version runs each name through this and then numbers
// the clashes. Its set of used names can belong to the caller, which lets several lists share one
// namespace.
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

// The comparison is exact and the list is lower case, so the word must be lowered first: "in" is
// found, "In" is not.
bool isVhdlReservedWord(const std::wstring& w) {
  // VHDL-2008 with the analog and mixed-signal extensions.
  static const std::set<std::wstring> words = {
      L"abs", L"access", L"across", L"after", L"alias", L"all", L"and", L"architecture", L"array", L"assert",
      L"assume", L"assume_guarantee", L"attribute", L"begin", L"block", L"body", L"break", L"buffer", L"bus",
      L"case", L"component", L"configuration", L"constant", L"context", L"cover", L"default", L"disconnect",
      L"downto", L"else", L"elsif", L"end", L"entity", L"exit", L"fairness", L"file", L"for", L"force", L"function",
      L"generate", L"generic", L"group", L"guarded", L"if", L"impure", L"in", L"inertial", L"inout", L"is",
      L"label", L"library", L"limit", L"linkage", L"literal", L"loop", L"map", L"mod", L"nand", L"nature", L"new",
      L"next", L"noise", L"nor", L"not", L"null", L"of", L"on", L"open", L"or", L"others", L"out", L"package",
      L"parameter", L"port", L"postponed", L"procedural", L"procedure", L"process", L"property", L"protected",
      L"pure", L"quantity", L"range", L"record", L"reference", L"register", L"reject", L"release", L"rem",
      L"report", L"restrict", L"restrict_guarantee", L"return", L"rol", L"ror", L"select", L"sequence",
      L"severity", L"shared", L"signal", L"sla", L"sll", L"spectrum", L"sra", L"srl", L"strong", L"subnature",
      L"subtype", L"terminal", L"then", L"through", L"to", L"tolerance", L"transport", L"type", L"unaffected",
      L"units", L"until", L"use", L"variable", L"vmode", L"vprop", L"vunit", L"wait", L"when", L"while", L"with",
      L"xnor", L"xor"};
  return words.count(w) > 0;
}

// With prefix "model_", "3rd  Out_" becomes "3rd__Out_", then "model_3rd__Out_" and finally
// "model_3rd_out". The default name is returned as given, so it has to be a valid identifier
// already.
std::wstring sanitizeEntityName(const std::wstring& name, const std::wstring& prefix, const std::wstring& defaultName) {
  if (name.empty()) return defaultName;
  // Collapses runs of underscores, drops a trailing one and lowers the ASCII letters.
  auto tidy = [](const std::wstring& s) {
    std::wstring out;
    for (wchar_t c : s) {
      if (c == L'_' && !out.empty() && out.back() == L'_') continue;
      out += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    }
    if (!out.empty() && out.back() == L'_') out.pop_back();
    return out;
  };
  std::wstring s;
  for (wchar_t c : name) s += (IsAsciiLetter(c) || IsAsciiDigit(c) || c == L'_') ? c : L'_';
  // Reading s[0] relies on the empty name having returned above; the replacement keeps the length.
  if (!IsAsciiLetter(s[0])) s = prefix + s;
  s = tidy(s);
  // A reserved word is no identifier: it gets the prefix like a name that starts badly. Checked
  // on the finished name, since trimming can leave one ("in " becomes "in").
  if (isVhdlReservedWord(s)) s = tidy(prefix + s);
  // Reached when the prefix is empty and the name is nothing but replaced characters or
  // underscores.
  if (s.empty()) return defaultName;
  return s;
}

std::vector<std::wstring> sanitizeEntityNames(const std::vector<std::wstring>& names, const std::wstring& prefix,
                                              const std::wstring& defaultName, std::set<std::wstring>* taken) {
  std::set<std::wstring> local;
  // Results are added to the caller's set, so a later call with the same set avoids them too.
  std::set<std::wstring>& used = taken ? *taken : local;
  std::vector<std::wstring> out;
  for (const auto& n : names) {
    const std::wstring base = sanitizeEntityName(n, prefix, defaultName);
    std::wstring candidate = base;
    // Suffixed names are tested as well: "Out", "out", "out_2" give "out", "out_2", "out_2_2".
    for (int k = 2; used.count(candidate); ++k) candidate = base + L"_" + std::to_wstring(k);
    used.insert(candidate);
    out.push_back(candidate);
  }
  return out;
}

}  // namespace kelvane
