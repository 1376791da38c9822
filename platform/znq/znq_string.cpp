// The platform's string classes: conversions, formatting, case-blind comparison.
#include "platform/znq/znq_string.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "platform/base/text.h"

namespace {

// Rewrites a format written for the Windows reading of wide printf ("%s" is a
// wide argument) into the C library's reading ("%ls").
std::wstring ToCWideFormat(const wchar_t* format) {
  std::wstring out;
  for (const wchar_t* p = format; *p; ++p) {
    out += *p;
    if (*p != L'%') continue;
    ++p;
    if (*p == L'%') {
      out += L'%';
      continue;
    }
    // flags, width, precision
    while (*p && std::wcschr(L"-+ #0123456789.*'", *p)) out += *p++;
    bool narrow = false;
    bool wide = false;
    if (*p == L'h' && (p[1] == L's' || p[1] == L'c')) {
      narrow = true;
      ++p;
    } else if ((*p == L'l' || *p == L'w') && (p[1] == L's' || p[1] == L'c')) {
      wide = true;
      ++p;
    }
    if (!*p) break;
    const wchar_t c = *p;
    if (c == L's' || c == L'c') {
      if (!narrow) out += L'l';
      out += c;
      (void)wide;
    } else if (c == L'S' || c == L'C') {
      out += static_cast<wchar_t>(std::towlower(c));  // narrow argument
    } else {
      out += c;
    }
  }
  return out;
}

wchar_t FoldWide(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

char FoldNarrow(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares character by character after folding; a prefix sorts first.
template <class S, class Fold>
int CompareFolded(const S& x, const S& y, Fold fold) {
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = fold(x[i]);
    const auto b = fold(y[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (x.size() == y.size()) return 0;
  return x.size() < y.size() ? -1 : 1;
}

template <class S>
int ReplaceAll(S& text, const S& from, const S& to) {
  if (from.empty()) return 0;
  int count = 0;
  for (std::size_t pos = text.find(from); pos != S::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
    ++count;
  }
  return count;
}

}  // namespace

CZNQString::CZNQString(const CZNQStringA& text) : m_text(platform::FromUtf8(text.str())) {}

CZNQString& CZNQString::Format(const wchar_t* format, ...) {
  m_text.clear();
  if (!format) return *this;
  const std::wstring cformat = ToCWideFormat(format);
  std::vector<wchar_t> buffer(256);
  // vswprintf reports truncation only as -1, so grow until the text fits.
  while (buffer.size() <= (std::size_t{1} << 24)) {
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(buffer.data(), buffer.size(), cformat.c_str(), args);
    va_end(args);
    if (n >= 0 && static_cast<std::size_t>(n) < buffer.size()) {
      m_text.assign(buffer.data(), static_cast<std::size_t>(n));
      return *this;
    }
    buffer.resize(buffer.size() * 4);
  }
  return *this;  // an argument that cannot be formatted leaves the text empty
}

int CZNQString::CompareNoCase(const CZNQString& other) const {
  return CompareFolded(m_text, other.m_text,
                       [](wchar_t c) { return static_cast<std::uint32_t>(FoldWide(c)); });
}

int CZNQString::Replace(const CZNQString& from, const CZNQString& to) {
  return ReplaceAll(m_text, from.m_text, to.m_text);
}

CZNQString CZNQString::BuildFromGUID(const GUID& guid) { return CZNQString(platform::GuidToString(guid)); }

CZNQStringA::CZNQStringA(const wchar_t* text) : m_text(text ? platform::ToUtf8(text) : std::string()) {}
CZNQStringA::CZNQStringA(const std::wstring& text) : m_text(platform::ToUtf8(text)) {}
CZNQStringA::CZNQStringA(const CZNQString& text) : m_text(platform::ToUtf8(text.str())) {}

CZNQStringA& CZNQStringA::Format(const char* format, ...) {
  m_text.clear();
  if (!format) return *this;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    m_text.assign(buffer.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
  return *this;
}

int CZNQStringA::CompareNoCase(const CZNQStringA& other) const {
  return CompareFolded(m_text, other.m_text,
                       [](char c) { return static_cast<unsigned char>(FoldNarrow(c)); });
}

int CZNQStringA::Replace(const CZNQStringA& from, const CZNQStringA& to) {
  return ReplaceAll(m_text, from.m_text, to.m_text);
}

CZNQStringA CZNQStringA::BuildFromGUID(const GUID& guid) { return CZNQStringA(platform::GuidToString(guid)); }
