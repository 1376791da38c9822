// The CString family.
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "platform/mfc/module_state.h"
#include "platform/mfc/types.h"
#include "platform/winapi/module.h"

namespace mfc {

int CString::CompareNoCase(const wchar_t* o) const {
  const std::wstring b = o ? o : L"";
  const std::size_t n = std::min(s_.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = std::towlower(s_[i]), y = std::towlower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return s_.size() == b.size() ? 0 : (s_.size() < b.size() ? -1 : 1);
}

void CString::FormatV(const wchar_t* fmt, va_list args) {
  std::vector<wchar_t> buf(256);
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vswprintf(buf.data(), buf.size(), fmt, copy);
    va_end(copy);
    if (n >= 0 && static_cast<std::size_t>(n) < buf.size()) {
      s_.assign(buf.data(), static_cast<std::size_t>(n));
      return;
    }
    if (buf.size() > (1u << 24)) {  // a broken format, not a long text
      s_.clear();
      return;
    }
    buf.resize(buf.size() * 4);
  }
}

void CString::Format(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  FormatV(fmt, args);
  va_end(args);
}

void CString::AppendFormat(const wchar_t* fmt, ...) {
  CString tail;
  va_list args;
  va_start(args, fmt);
  tail.FormatV(fmt, args);
  va_end(args);
  s_ += tail.s_;
}

bool CString::LoadString(UINT id) {
  const wchar_t* p = nullptr;
  const int n = ::LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&p), 0);
  if (n <= 0 || !p) {
    s_.clear();
    return false;
  }
  s_.assign(p, static_cast<std::size_t>(n));
  return true;
}

CString CString::Mid(int first, int count) const {
  first = std::max(first, 0);
  if (first >= GetLength() || count <= 0) return {};
  return CString(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const {
  if (count <= 0) return {};
  if (count >= GetLength()) return *this;
  return CString(s_.substr(s_.size() - static_cast<std::size_t>(count)));
}

int CString::Find(const wchar_t* sub, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  const auto p = s_.find(sub ? sub : L"", static_cast<std::size_t>(start));
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::Find(wchar_t c, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  const auto p = s_.find(c, static_cast<std::size_t>(start));
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(wchar_t c) const {
  const auto p = s_.rfind(c);
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const wchar_t* set) const {
  const auto p = s_.find_first_of(set ? set : L"");
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CString::Replace(const wchar_t* from, const wchar_t* to) {
  const std::wstring f = from ? from : L"", t = to ? to : L"";
  if (f.empty()) return 0;
  int n = 0;
  std::size_t pos = 0;
  while ((pos = s_.find(f, pos)) != std::wstring::npos) {
    s_.replace(pos, f.size(), t);
    pos += t.size();
    ++n;
  }
  return n;
}

int CString::Replace(wchar_t from, wchar_t to) {
  int n = 0;
  for (auto& c : s_)
    if (c == from) {
      c = to;
      ++n;
    }
  return n;
}

int CString::Remove(wchar_t c) {
  const auto before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
  return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, const wchar_t* s) {
  index = std::clamp(index, 0, GetLength());
  s_.insert(static_cast<std::size_t>(index), s ? s : L"");
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0) s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
  return GetLength();
}

CString CString::Tokenize(const wchar_t* delims, int& pos) const {
  const std::wstring d = delims ? delims : L"";
  if (pos < 0) return {};
  std::size_t start = s_.find_first_not_of(d, static_cast<std::size_t>(pos));
  if (start == std::wstring::npos) {
    pos = -1;
    return {};
  }
  std::size_t end = s_.find_first_of(d, start);
  if (end == std::wstring::npos) end = s_.size();
  pos = static_cast<int>(std::min(end + 1, s_.size() + 1));
  return CString(s_.substr(start, end - start));
}

CString& CString::TrimLeft() {
  std::size_t i = 0;
  while (i < s_.size() && std::iswspace(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  while (!s_.empty() && std::iswspace(s_.back())) s_.pop_back();
  return *this;
}

CString& CString::Trim() { return TrimLeft().TrimRight(); }

CString& CString::Trim(const wchar_t* set) {
  const std::wstring d = set ? set : L"";
  const auto b = s_.find_first_not_of(d);
  if (b == std::wstring::npos) {
    s_.clear();
    return *this;
  }
  s_ = s_.substr(b, s_.find_last_not_of(d) - b + 1);
  return *this;
}

CString& CString::MakeUpper() {
  for (auto& c : s_) c = static_cast<wchar_t>(std::towupper(c));
  return *this;
}

CString& CString::MakeLower() {
  for (auto& c : s_) c = static_cast<wchar_t>(std::towlower(c));
  return *this;
}

CString CString::SpanIncluding(const wchar_t* set) const {
  const auto p = s_.find_first_not_of(set ? set : L"");
  return p == std::wstring::npos ? *this : CString(s_.substr(0, p));
}

wchar_t* CString::GetBuffer(int min_len) {
  if (min_len > GetLength()) s_.resize(static_cast<std::size_t>(min_len));
  return s_.data();
}

wchar_t* CString::GetBufferSetLength(int len) {
  s_.resize(static_cast<std::size_t>(std::max(len, 0)));
  return s_.data();
}

void CString::ReleaseBuffer(int len) {
  if (len < 0) {
    const auto p = s_.find(L'\0');
    if (p != std::wstring::npos) s_.resize(p);
  } else {
    s_.resize(std::min(static_cast<std::size_t>(len), s_.size()));
  }
}

}  // namespace mfc

#include "platform/mfc/views.h"

namespace mfc {

BOOL CFont::CreatePointFont(int tenths, const wchar_t* face) {
  LOGFONTW lf{};
  lf.lfHeight = -::MulDiv(tenths, platform::winapi::LogPixels(), 720);
  if (face) {
    std::wstring f = face;
    f.resize(std::min<std::size_t>(f.size(), 31));
    std::copy(f.begin(), f.end(), lf.lfFaceName);
  }
  return CreateFontIndirect(&lf);
}

}  // namespace mfc
