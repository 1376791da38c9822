// The tree dialogs' text form.
#include "options/tree_dialogs/text_form.h"

#include <charconv>

namespace znq_tree_dialogs::text_form {
namespace {

// The text form is ASCII where it is not escaped text: narrow it for the number readers.
bool Narrow(const std::wstring& text, std::string& out) {
  out.clear();
  for (wchar_t c : text) {
    // Refusing is needed because the cast would cut wider characters down: 0x131 would become
    // 0x31, the digit 1, and be read as a number.
    if (c < 0x20 || c > 0x7E) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

}  // namespace

// The result holds no raw line break or bar, so Split can cut at line breaks and SplitList at bars
// without looking at escapes.
std::wstring Escape(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'|': out += L"\\p"; break;
      default: out += c;
    }
  }
  return out;
}

bool Unescape(const std::wstring& text, std::wstring& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\\') {
      out += text[i];
      continue;
    }
    // Steps onto the letter after the backslash, so an escaped backslash is used up as a pair and
    // cannot start another escape.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case L'\\': out += L'\\'; break;
      case L'n': out += L'\n'; break;
      case L'r': out += L'\r'; break;
      case L'p': out += L'|'; break;
      default: return false;
    }
  }
  return true;
}

std::wstring JoinList(const std::vector<std::wstring>& items) {
  // Joining one empty element would give the empty text, which means an empty list. Escape never
  // writes "\e", so the mark cannot be mistaken for an element.
  if (items.size() == 1 && items[0].empty()) return L"\\e";
  std::wstring out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += L'|';
    out += Escape(items[i]);
  }
  return out;
}

bool SplitList(const std::wstring& text, std::vector<std::wstring>& items) {
  items.clear();
  if (text.empty()) return true;
  if (text == L"\\e") {
    items.emplace_back();
    return true;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find(L'|', start);
    std::wstring item;
    // Cutting comes before unescaping, so "a\pb|c" gives "a|b" and "c". On failure `items` keeps
    // what was read so far.
    if (!Unescape(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start), item))
      return false;
    items.push_back(std::move(item));
    // The piece after the last bar counts even when empty: "a|" gives "a" and "".
    if (bar == std::wstring::npos) return true;
    start = bar + 1;
  }
}

std::wstring FormatDouble(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminating zero, so the end comes from r.ptr.
  return std::wstring(buf, r.ptr);
}

bool ParseDouble(const std::wstring& text, double& value) {
  std::string s;
  if (!Narrow(text, s) || s.empty()) return false;
  double v = 0;
  // What FormatDouble writes reads back, "inf", "-inf" and "nan" among it: a stored record with
  // an infinite limit is shown as it is, not refused whole.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up, so "1.5x" is refused, and so is a number out of range. `value`
  // changes only on success.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  value = v;
  return true;
}

// Decimal digits with an optional minus; "12.0" and "+5" are refused. Negative numbers pass, so
// callers check the range themselves.
bool ParseInteger(const std::wstring& text, long long& value) {
  std::string s;
  if (!Narrow(text, s) || s.empty()) return false;
  long long v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  value = v;
  return true;
}

// "4=100", an empty line and "3=1" give (4, "100") and (3, "1"). Values stay escaped and repeated
// ids are all kept, in order.
bool Split(const std::wstring& text, std::vector<std::pair<int, std::wstring>>& lines) {
  lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const std::size_t eq = line.find(L'=');
    long long id = 0;
    // The range test comes before the cast to int, which could otherwise change a large id. Only
    // the first "=" separates, so a value may contain more.
    if (eq == std::wstring::npos || !ParseInteger(line.substr(0, eq), id) || id < 0 || id > 1000000) return false;
    lines.emplace_back(static_cast<int>(id), line.substr(eq + 1));
  }
  return true;
}

}  // namespace znq_tree_dialogs::text_form
