// The project files of the FMU and the rewriting of the paths the main file quotes.
#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "panels/fmu/export/fmu_export.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"

namespace fmu_export {
namespace {

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix) {
  return text.size() > suffix.size() && Lower(text.substr(text.size() - suffix.size())) == Lower(suffix);
}

std::size_t LastSeparator(const std::wstring& path) {
  for (std::size_t i = path.size(); i-- > 0;)
    if (IsPathSeparator(path[i])) return i;
  return std::wstring::npos;
}

}  // namespace

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring join_path(const std::wstring& a, const std::wstring& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const bool endSep = IsPathSeparator(a.back()), startSep = IsPathSeparator(b.front());
  if (endSep && startSep) return a + b.substr(1);
  if (!endSep && !startSep) {
    // The folder's own separator joins them ("/" on this platform unless the folder uses "\").
    const wchar_t sep = a.find(L'\\') != std::wstring::npos && a.find(L'/') == std::wstring::npos ? L'\\' : L'/';
    return a + sep + b;
  }
  return a + b;
}

std::pair<std::wstring, std::wstring> split_project_path(const std::wstring& path) {
  const std::size_t sep = LastSeparator(path);
  std::wstring folder = sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
  std::wstring base = sep == std::wstring::npos ? path : path.substr(sep + 1);
  const std::size_t dot = base.rfind(L'.');
  if (dot != std::wstring::npos) base.resize(dot);
  return {folder, base};
}

std::wstring trailing_components(const std::wstring& path, int count) {
  if (path.size() < 3) return path;
  int tally = 0;
  for (std::size_t i = path.size() - 2; i >= 1; --i) {
    if (IsPathSeparator(path[i]) && !IsPathSeparator(path[i - 1]) && ++tally == count) return path.substr(i);
    if (i == 1) break;
  }
  return path;
}

std::wstring parent_folder(const std::wstring& path) {
  if (path.size() < 3) return path;
  for (std::size_t i = path.size() - 2; i >= 1; --i) {
    if (IsPathSeparator(path[i])) return path.substr(0, i);
    if (i == 1) break;
  }
  return path;
}

std::wstring read_utf8_text_file(const std::wstring& path) {
  std::ifstream in(platform::PathFromWide(path), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  return platform::FromUtf8(bytes);
}

bool write_utf8_text_file(const std::wstring& path, const std::wstring& text) {
  if (text.empty()) return false;
  return platform::files::ReplaceFileAtomically(platform::PathFromWide(path), platform::ToUtf8(text));
}

project_file_set::project_file_set(const std::wstring& mainFile, bool excludeResults) {
  std::tie(folder, base_name) = split_project_path(mainFile);
  add(mainFile, 2);
  for (const wchar_t* ext : {L".fbd", L".znqtopol", L".gdb"}) add(ext, 1);
  if (!excludeResults) {
    add(L".cpt", 2);
    add(L".fld", 2);
    for (const wchar_t* ext : {L".smd", L".sms", L".x_t"}) add(ext, 1);
  }
  add_files_ending_with_any(folder, 0, L"_config.txt", L"_config_mc.txt");
  add(L"brp_scene.dat", 0);
  add(L"brp_settings.dat", 0);
  rewrite_paths(mainFile, 0, LR"re("[^"]+(\.fld|\.cpt|\.fmu)")re", true);
}

std::wstring project_file_set::add(const std::wstring& name, std::int32_t requirement) {
  if (name.empty()) return {};
  std::wstring path, archive;
  if (name.front() == L'.') {
    path = join_path(folder, base_name + name);
    archive = path.substr(folder.size());
  } else if (name.find_first_of(L"\\/") != std::wstring::npos) {
    path = name;
    if (!folder.empty() && name.size() >= folder.size() && Lower(name.substr(0, folder.size())) == Lower(folder))
      archive = name.substr(folder.size());
    else
      archive = trailing_components(name, 3);
  } else {
    path = join_path(folder, name);
    archive = name;
  }
  if (seen.insert(Lower(archive)).second) entries.push_back(project_file{path, requirement, archive, nullptr});
  return archive;
}

void project_file_set::add_files_ending_with_any(const std::wstring& dir, std::int32_t requirement, const std::wstring& a,
                                                 const std::wstring& b) {
  std::error_code ec;
  std::filesystem::directory_iterator it(platform::PathFromWide(dir.empty() ? L"." : dir), ec), end;
  std::vector<std::wstring> found;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    const std::wstring full = join_path(dir, platform::WidePath(it->path().filename()));
    if (a.empty() || b.empty() || EndsWithNoCase(full, a) || EndsWithNoCase(full, b)) found.push_back(full);
  }
  // The listing's order is the file system's; sorted, the package is the same on every run.
  std::sort(found.begin(), found.end());
  for (const auto& f : found) add(f, requirement);
}

namespace {

// The endings of a pattern of the form "[^"]+(\.e1|\.e2|...)" with its quotes: a quoted run of
// characters other than a double quote that ends with one of them. Empty for another form.
std::vector<std::wstring> QuotedEndings(const std::wstring& pattern) {
  const std::wstring head = LR"re("[^"]+()re", tail = LR"re()")re";
  if (pattern.size() <= head.size() + tail.size() || pattern.compare(0, head.size(), head) != 0 ||
      pattern.compare(pattern.size() - tail.size(), tail.size(), tail) != 0)
    return {};
  std::vector<std::wstring> endings;
  std::wstring ending;
  const std::wstring body = pattern.substr(head.size(), pattern.size() - head.size() - tail.size());
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i == body.size() || body[i] == L'|') {
      if (ending.empty()) return {};
      endings.push_back(ending);
      ending.clear();
    } else if (body[i] == L'\\' && i + 1 < body.size()) {
      ending += body[++i];
    } else {
      ending += body[i];
    }
  }
  return endings;
}

bool EndsWithAnyNoCase(const std::wstring& text, std::size_t from, std::size_t to,
                       const std::vector<std::wstring>& endings) {
  for (const auto& e : endings) {
    if (to - from < e.size() + 1) continue;  // one character or more before the ending
    bool same = true;
    for (std::size_t k = 0; k < e.size() && same; ++k)
      same = std::towlower(text[to - e.size() + k]) == std::towlower(e[k]);
    if (same) return true;
  }
  return false;
}

}  // namespace

void project_file_set::rewrite_paths(const std::wstring& path, std::int32_t requirement, const std::wstring& pattern,
                                     bool rewrite) {
  const std::wstring text = read_utf8_text_file(path);
  if (text.empty()) return;
  // The matches of the pattern, found by a scan of the quotes: a regular expression engine
  // recurses once per character of a match and overflows the stack on a long line, which a
  // project's main file may well hold. Matched from left to right without overlap, as a search
  // does: a quoted run either ends with one of the endings (a match) or its closing quote is
  // where the next try begins.
  const std::vector<std::wstring> endings = QuotedEndings(pattern);
  if (endings.empty()) return;
  std::wstring output;
  output.reserve(text.size());
  std::size_t last = 0;
  bool matched = false;
  std::size_t open = text.find(L'"');
  while (open != std::wstring::npos) {
    const std::size_t close = text.find(L'"', open + 1);
    if (close == std::wstring::npos) break;
    if (!EndsWithAnyNoCase(text, open + 1, close, endings)) {
      open = close;
      continue;
    }
    const std::wstring archive = add(text.substr(open + 1, close - open - 1), requirement);
    matched = true;
    if (rewrite) {
      output.append(text, last, open - last);
      output += L"\"" + join_path(L"${CONFIGDIR}", archive) + L"\"";
      last = close + 1;
    }
    open = text.find(L'"', close + 1);
  }
  if (!rewrite || !matched) return;
  output.append(text, last, std::wstring::npos);
  // The user's file stays as it is: the package carries the rewritten copy.
  for (auto& e : entries)
    if (e.path == path) e.contents = std::make_shared<const std::string>(platform::ToUtf8(output));
}

}  // namespace fmu_export
