#include "remote/queue/run_info.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "wire/paths.h"

namespace calvora {
namespace fs = std::filesystem;

namespace {

// Text values are written as they are, the form every reader of the file knows: a backslash is
// an ordinary character (D:\results\base.fld, \\srv\share). Only a value that one line cannot
// hold as it is (a CR or LF in it), or that would read as the quoted form (it begins with '"'),
// is written quoted: '"', the text with '\' '"' CR LF as \\ \" \r \n, '"'. Paths and host
// names never begin with '"', so no value of a file written plain reads as quoted.
std::wstring escape(const std::wstring& s) {
  if (s.find_first_of(L"\r\n") == std::wstring::npos && (s.empty() || s.front() != L'"')) return s;
  std::wstring out = L"\"";
  for (wchar_t c : s) {
    if (c == L'\\' || c == L'"')
      out += {L'\\', c};
    else if (c == L'\n')
      out += L"\\n";
    else if (c == L'\r')
      out += L"\\r";
    else
      out += c;
  }
  return out + L"\"";
}

// The quoted form when the value is exactly one (every '\' starts one of the four escapes, no
// bare '"' inside); any other value is the text itself.
std::wstring unescape(const std::wstring& s) {
  if (s.size() < 2 || s.front() != L'"' || s.back() != L'"') return s;
  std::wstring out;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    wchar_t c = s[i];
    if (c == L'"') return s;
    if (c == L'\\') {
      if (i + 2 >= s.size()) return s;  // the closing quote cannot be escaped
      const wchar_t e = s[++i];
      if (e == L'n')
        c = L'\n';
      else if (e == L'r')
        c = L'\r';
      else if (e == L'\\' || e == L'"')
        c = e;
      else
        return s;
    }
    out += c;
  }
  return out;
}

// C-style decimal conversion; out of range gives the nearest of the two limits.
long long to_number(const std::wstring& v, long long lowest, long long highest) {
  std::size_t i = 0;
  while (i < v.size() && (v[i] == L' ' || v[i] == L'\t')) ++i;
  bool neg = false;
  if (i < v.size() && (v[i] == L'+' || v[i] == L'-')) neg = v[i++] == L'-';
  long long n = 0;
  bool any = false;
  for (; i < v.size() && v[i] >= L'0' && v[i] <= L'9'; ++i) {
    any = true;
    if (n < 10000000000LL) n = n * 10 + (v[i] - L'0');
  }
  if (!any) return 0;
  if (neg) n = -n;
  return n > highest ? highest : n < lowest ? lowest : n;
}

std::int32_t to_int(const std::wstring& v) { return static_cast<std::int32_t>(to_number(v, INT_MIN, INT_MAX)); }

// Every value the writer writes reads back; a negative one wraps as it always has.
std::uint32_t to_unsigned(const std::wstring& v) {
  return static_cast<std::uint32_t>(to_number(v, INT_MIN, UINT32_MAX));
}

// Element counts are UTF-16 units, as written: the value is walked in those units.
template <class F>
void read_list(const std::wstring& value, F add) {
  const std::u16string v = platform::ToUtf16(value);
  std::size_t p = 0;
  while (p < v.size()) {
    const std::size_t colon = v.find(u':', p);
    if (colon == std::u16string::npos) return;
    std::size_t n = 0;
    for (std::size_t i = p; i < colon && v[i] >= u'0' && v[i] <= u'9'; ++i) {
      n = n * 10 + static_cast<std::size_t>(v[i] - u'0');
      if (n > v.size()) break;  // never more than the value holds
    }
    // A count that cuts a character above U+FFFF in half takes it whole.
    const std::size_t end = std::min(v.size(), colon + 1 + n);
    if (end > colon + 1 && end < v.size() && v[end - 1] >= 0xD800 && v[end - 1] <= 0xDBFF) ++n;
    add(platform::FromUtf16(v.substr(colon + 1, n)));
    p = colon + 1 + n;
  }
}

enum class kind { i32, u32, text, guid, doubles, texts };
struct field {
  const wchar_t* key;
  kind k;
  void* (*get)(run_info&);
};

#define F(key, k, member) {key, kind::k, [](run_info& r) -> void* { return &r.member; }}
const field kFields[] = {
    F(L"init", i32, init),
    F(L"run_capture", i32, run_capture),
    F(L"run_solver", i32, run_solver),
    F(L"new_calc", i32, new_calc),
    F(L"close_monitor", i32, close_monitor),
    F(L"run_convert", i32, run_convert),
    F(L"isOK", i32, is_ok),
    F(L"ForceNewCalc", i32, force_new_calc),
    F(L"run_capture_prestate", i32, run_capture_prestate),
    F(L"StartFldName", text, start_fld_name),
    F(L"NewCalcStartCptName", text, new_calc_start_cpt_name),
    F(L"TransTimeMoments", doubles, trans_time_moments),
    F(L"TransFldNames", texts, trans_fld_names),
    F(L"CurSelTranFld", i32, cur_sel_tran_fld),
    F(L"Trans", i32, trans),
    F(L"UsePrevRes", i32, use_prev_res),
    F(L"ForcetoRunCPT", i32, forceto_run_cpt),
    F(L"ComputerName", text, computer_name),
    F(L"port", i32, port),
    F(L"ProcessResults", i32, process_results),
    F(L"LoadLastResult", i32, load_last_result),
    F(L"ProcessorsToUse", i32, processors_to_use),
    F(L"LoadBaseFLDFile", i32, load_base_fld_file),
    F(L"BaseFLDFile", text, base_fld_file),
    F(L"id", guid, id),
    F(L"calculation_state", i32, calculation_state),
    F(L"ForceContinue", i32, force_continue),
    F(L"SolverProcessId", u32, solver_process_id),
};
#undef F

template <class T>
T& at(run_info& r, void* (*get)(run_info&)) {
  return *static_cast<T*>(get(r));
}
template <class T>
const T& at(const run_info& r, void* (*get)(run_info&)) {
  return *static_cast<const T*>(get(const_cast<run_info&>(r)));
}

std::wstring written(const run_info& r, const field& f) {
  switch (f.k) {
    case kind::i32:
      return std::to_wstring(at<std::int32_t>(r, f.get));
    case kind::u32:
      return std::to_wstring(at<std::uint32_t>(r, f.get));
    case kind::text:
      return escape(at<std::wstring>(r, f.get));
    case kind::guid:
      return platform::GuidToString(at<GUID>(r, f.get));
    case kind::doubles: {
      std::wstring out;
      for (double d : at<std::vector<double>>(r, f.get)) {
        const std::wstring t = platform::FromUtf8(gcvt12(d));
        out += std::to_wstring(t.size()) + L":" + t;
      }
      return out;
    }
    case kind::texts: {
      std::wstring out;
      for (const auto& s : at<std::vector<std::wstring>>(r, f.get)) {
        const std::wstring t = escape(s);
        out += std::to_wstring(platform::ToUtf16(t).size()) + L":" + t;
      }
      return out;
    }
  }
  return {};
}

void convert(run_info& r, const field& f, const std::wstring& v) {
  switch (f.k) {
    case kind::i32:
      at<std::int32_t>(r, f.get) = to_int(v);
      break;
    case kind::u32:
      at<std::uint32_t>(r, f.get) = to_unsigned(v);
      break;
    case kind::text:
      at<std::wstring>(r, f.get) = unescape(v);
      break;
    case kind::guid:
      if (v.size() == 38 && v.front() == L'{')
        if (auto g = platform::GuidFromString(v)) at<GUID>(r, f.get) = *g;
      break;
    case kind::doubles:
      read_list(v, [&](const std::wstring& item) {
        at<std::vector<double>>(r, f.get).push_back(std::wcstod(item.c_str(), nullptr));
      });
      break;
    case kind::texts:
      read_list(v, [&](const std::wstring& item) { at<std::vector<std::wstring>>(r, f.get).push_back(unescape(item)); });
      break;
  }
}

fs::path file_in(const std::wstring& folder, const wchar_t* name) { return platform::PathFromWide(join_path(folder, name)); }

}  // namespace

std::string gcvt12(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12g", v);
  std::string s = buf;
  if (s.find_first_of(".eEn") == std::string::npos) s += '.';
  return s;
}

std::string format_run_info(const std::wstring& folder, const run_info& info) {
  std::wstring text = L"absolute path:" + escape(folder) + L"\r\n";
  for (const auto& f : kFields) text += std::wstring(f.key) + L":" + written(info, f) + L"\r\n";
  return "\xEF\xBB\xBF" + platform::ToUtf8(text);
}

bool parse_run_info(const std::string& bytes, run_info& info) {
  std::wstring text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    text = platform::FromUtf16LeBytes(std::string_view(bytes).substr(2, (bytes.size() - 2) & ~std::size_t{1}));
  else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    text = platform::FromUtf8(std::string_view(bytes).substr(3));
  else
    text = platform::FromUtf8(bytes);
  std::map<std::wstring, std::wstring> keys;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t end = text.find(L'\n', p);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(p, end - p);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    const std::size_t colon = line.find(L':');
    if (colon != std::wstring::npos) keys.emplace(line.substr(0, colon), line.substr(colon + 1));
    p = end + 1;
  }
  if (keys.empty()) return false;
  if (auto it = keys.find(L"absolute path"); it != keys.end()) info.absolute_path = unescape(it->second);
  for (const auto& f : kFields)
    if (auto it = keys.find(f.key); it != keys.end()) convert(info, f, it->second);
  return true;
}

bool read_run_info(const std::wstring& folder, run_info& info) {
  std::ifstream in(file_in(folder, L"RunInfo.dat"), std::ios::binary);
  if (!in) return false;
  std::string bytes;
  char buf[4096];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > (4u << 20)) return false;  // no run-information file is this large
  }
  return parse_run_info(bytes, info);
}

bool write_run_info(const std::wstring& folder, const run_info& info) {
  const fs::path target = file_in(folder, L"RunInfo.dat");
  platform::files::ReplaceOptions options;
  // One writer per run folder: a fixed temporary name, which the next write reuses.
  options.fixed_temporary = "RunInfo.dat.tmp";
  options.mode = 0644;
  return platform::files::ReplaceFileAtomically(target, format_run_info(folder, info), options);
}

bool retire_run_info(const std::wstring& folder) {
  // An existing RunInfo.bak is not replaced: the retirement then fails and RunInfo.dat stays.
  const fs::path from = file_in(folder, L"RunInfo.dat"), to = file_in(folder, L"RunInfo.bak");
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

}  // namespace calvora
