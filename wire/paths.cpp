/*
 * Cuts, joins and compares paths as plain text; only program_folder asks the system, for the
 * running program's own link. strip_path_components and path_tail both rest on nth_boundary,
 * path_starts_with and path_contains_components both on same_char, so a change to either helper
 * reaches both of its users. The command line is process-wide state: set_process_command_line has
 * to run before platform_folder is asked, or a "/bin:" option goes unnoticed.
 */
#include "wire/paths.h"

#include <unistd.h>

#include <mutex>

#include "platform/base/text.h"
#include "wire/message.h"

namespace calvora {

bool is_path_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring join_path(const std::wstring& a, const std::wstring& b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  const bool sa = is_path_separator(a.back());
  const bool sb = is_path_separator(b.front());
  // The separator of a stays and that of b goes: "x\" and "/y" give "x\y".
  if (sa && sb) return a + b.substr(1);
  if (sa || sb) return a + b;
  return a + L"/" + b;  // the native separator: the joined path is opened here
}

namespace {
// Index of the separator that opens the n-th component from the end, scanning [first, last]
// backwards; npos when the walk ends first.
std::size_t nth_boundary(const std::wstring& t, std::size_t n, std::size_t last, std::size_t first) {
  std::size_t count = 0;
  // The decrement inside the test lets i run from last down to first without wrapping below zero.
  // In a run of separators only the leftmost counts, so "a//b" has one boundary, at 1. first must
  // be at least 1, because t[i - 1] is read.
  for (std::size_t i = last + 1; i-- > first;) {
    if (is_path_separator(t[i]) && !is_path_separator(t[i - 1])) {
      if (++count == n) return i;
    }
  }
  return std::wstring::npos;
}
}  // namespace

std::wstring strip_path_components(const std::wstring& text, std::size_t n) {
  if (text.size() < 3 || n == 0) return text;
  // Starting at size - 2 passes over a trailing separator: "a/b/" becomes "a", just as "a/b" does.
  const std::size_t at = nth_boundary(text, n, text.size() - 2, 1);
  return at == std::wstring::npos ? text : text.substr(0, at);
}

std::wstring path_tail(const std::wstring& text, std::size_t n) {
  if (text.size() < 2 || n == 0) return text;
  // Here the last character is scanned too, so a trailing separator would count as a boundary;
  // remote_folder_for removes it beforehand. "a/b/c" with n = 2 gives "/b/c".
  const std::size_t at = nth_boundary(text, n, text.size() - 1, 1);
  return at == std::wstring::npos ? text : text.substr(at);
}

std::wstring remote_folder_for(const GUID& guid, const std::wstring& folder) {
  // A trailing separator names the same folder; without it both ends find the same tail.
  std::wstring text = folder;
  while (text.size() > 1 && is_path_separator(text.back()))
    text.pop_back();
  return platform::FromUtf8(guid_to_string(guid)) + path_tail(text, 3);
}

std::wstring first_path_component(const std::wstring& text) {
  if (text.size() < 2) return text;
  // Starts at 1 so that "/a/b" gives "/a" and not an empty text.
  for (std::size_t i = 1; i < text.size(); ++i)
    if (is_path_separator(text[i])) return text.substr(0, i);
  return text;
}

std::wstring to_long_path(const std::wstring& text) {
  std::wstring copy = text;
  for (auto& c : copy)
    if (c == L'|') c = L';';
  if (copy.size() < 3) return copy;
  if (copy[0] == L'\\' && copy[1] == L'\\') {
    // Prefixed already, so no second prefix is added; its '/' characters stay as they are.
    if (copy[2] == L'?') return copy;
    for (auto& c : copy)
      if (c == L'/') c = L'\\';
    // substr(1) drops one of the two leading backslashes: "\\srv\x" becomes "\\?\UNC\srv\x".
    return L"\\\\?\\UNC" + copy.substr(1);
  }
  for (auto& c : copy)
    if (c == L'/') c = L'\\';
  return L"\\\\?\\" + copy;
}

wchar_t fold_case(wchar_t c) { return platform::ToUpperChar(c); }

namespace {
bool same_char(wchar_t a, wchar_t b) {
  return (is_path_separator(a) && is_path_separator(b)) || fold_case(a) == fold_case(b);
}
}  // namespace

bool path_starts_with(const std::wstring& text, const std::wstring& prefix) {
  std::size_t t = !text.empty() && is_path_separator(text[0]) ? 1 : 0;
  std::size_t p = !prefix.empty() && is_path_separator(prefix[0]) ? 1 : 0;
  // Lengths are taken without the skipped separators. Text "/A\B/c" with prefix "a/b" gives t = 1
  // and n = 3; "A\B" matches, and the '/' at index 4 completes the component.
  const std::size_t n = prefix.size() - p;
  if (text.size() - t < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!same_char(text[t + i], prefix[p + i])) return false;
  // Whole components only: the prefix ends the text, ends with a separator, or meets one.
  if (n == 0 || text.size() - t == n) return true;
  // text[t + n] exists here, as equal lengths have returned above.
  return is_path_separator(prefix.back()) || is_path_separator(text[t + n]);
}

bool path_contains_components(const std::wstring& text, const std::wstring& part) {
  if (part.empty() || part.size() > text.size()) return false;
  // A match that fails the boundary test does not end the search: "p1" in "p10/p1" fails at 0,
  // where '0' follows, and succeeds at 4.
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    bool match = true;
    for (std::size_t i = 0; i < part.size() && match; ++i) match = same_char(text[at + i], part[i]);
    if (!match) continue;
    const bool starts = at == 0 || is_path_separator(text[at - 1]) || is_path_separator(part.front());
    const std::size_t end = at + part.size();
    const bool ends = end == text.size() || is_path_separator(text[end]) || is_path_separator(part.back());
    if (starts && ends) return true;
  }
  return false;
}

bool is_safe_relative_name(const std::wstring& name) {
  if (name.empty() || name.size() > 4096) return false;
  std::size_t start = name[0] == L'/' ? 1 : 0;
  if (start == name.size()) return false;
  for (wchar_t c : name)
    if (c == L'\\' || c == 0 || c == L':') return false;
  // The <= lets a trailing '/' yield one last empty part, so "a/" is refused. For "a/b" start goes
  // 0, 2, 4 and the loop ends.
  while (start <= name.size()) {
    std::size_t end = name.find(L'/', start);
    if (end == std::wstring::npos) end = name.size();
    const std::wstring part = name.substr(start, end - start);
    if (part.empty() || part == L"." || part == L"..") return false;
    start = end + 1;
  }
  return true;
}

std::wstring command_line_option(const std::wstring& line, const std::wstring& option) {
  // A plain, case-sensitive text search. The value begins right behind the match, so the option is
  // passed with its own ':' as in "/bin:".
  const std::size_t at = line.find(option);
  if (at == std::wstring::npos) return {};
  std::size_t start = at + option.size();
  wchar_t end_char = L' ';
  if (start < line.size() && line[start] == L'"') {
    end_char = L'"';
    ++start;
  }
  const std::size_t end = line.find(end_char, start);
  return line.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

namespace {
// Read and written without a lock, so it has to be set before other threads ask for it; empty
// until then.
std::wstring g_command_line;
}  // namespace

void set_process_command_line(int argc, char** argv) {
  std::wstring line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += L' ';
    line += platform::FromUtf8(argv[i]);
  }
  g_command_line = line;
}

const std::wstring& process_command_line() { return g_command_line; }

std::wstring program_folder() {
  static std::mutex m;
  static std::wstring folder;
  std::lock_guard lock(m);
  // A failed lookup is not kept: folder stays empty and the next call tries again.
  if (folder.empty()) {
    char buf[4096];
    // readlink adds no terminating NUL, so the text is built from the length it returns.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    folder = strip_path_components(platform::FromUtf8(std::string(buf, static_cast<std::size_t>(n))), 1);
  }
  return folder;
}

std::wstring platform_folder_for(const std::wstring& program, const std::wstring& bin_option) {
  static const std::wstring kDev = L"HALVEX\\64\\bin";
  bool dev = program.size() >= kDev.size();
  for (std::size_t i = 0; dev && i < kDev.size(); ++i)
    dev = same_char(program[program.size() - kDev.size() + i], kDev[i]);
  // Outside the development layout the "/bin:" value is ignored.
  if (!dev) return program;
  if (!bin_option.empty()) return bin_option;
  // "/w/halvex/64/bin" loses two components and becomes "/w/halvex/4009/bin".
  return join_path(strip_path_components(program, 2), L"4009/bin");
}

std::wstring platform_folder() {
  return platform_folder_for(program_folder(), command_line_option(process_command_line(), L"/bin:"));
}

}  // namespace calvora
