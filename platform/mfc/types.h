// Value types of the MFC-like layer: points, sizes, rectangles and the CString family.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/winapi/winapi.h"

namespace mfc {

class CPoint : public POINT {
 public:
  CPoint() { x = 0; y = 0; }
  CPoint(int ix, int iy) { x = ix; y = iy; }
  CPoint(POINT p) { x = p.x; y = p.y; }
  /// From a mouse message's lParam (signed 16-bit coordinates).
  explicit CPoint(LPARAM lp) {
    x = static_cast<short>(lp & 0xFFFF);
    y = static_cast<short>((lp >> 16) & 0xFFFF);
  }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  CPoint operator+(POINT o) const { return {static_cast<int>(x + o.x), static_cast<int>(y + o.y)}; }
  CPoint operator-(POINT o) const { return {static_cast<int>(x - o.x), static_cast<int>(y - o.y)}; }
};

class CSize : public SIZE {
 public:
  CSize() { cx = 0; cy = 0; }
  CSize(int w, int h) { cx = w; cy = h; }
  CSize(SIZE s) { cx = s.cx; cy = s.cy; }
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CRect : public RECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return {Width(), Height()}; }
  CPoint TopLeft() const { return {static_cast<int>(left), static_cast<int>(top)}; }
  CPoint BottomRight() const { return {static_cast<int>(right), static_cast<int>(bottom)}; }
  CPoint CenterPoint() const { return {static_cast<int>((left + right) / 2), static_cast<int>((top + bottom) / 2)}; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void DeflateRect(int dx, int dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
  void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};

/// A wide string with the operations the product code uses (Format, Mid, Find, Replace,
/// Tokenize, GetBuffer, LoadString from the current resource handle).
class CString {
 public:
  CString() = default;
  CString(const wchar_t* s) : s_(s ? s : L"") {}
  CString(const wchar_t* s, int n) : s_(s, static_cast<std::size_t>(n)) {}
  CString(std::wstring s) : s_(std::move(s)) {}
  CString(std::wstring_view s) : s_(s) {}
  CString(wchar_t c, int n = 1) : s_(static_cast<std::size_t>(n), c) {}

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  operator const wchar_t*() const { return s_.c_str(); }
  const wchar_t* GetString() const { return s_.c_str(); }
  const std::wstring& str() const { return s_; }
  wchar_t GetAt(int i) const { return s_.at(static_cast<std::size_t>(i)); }
  void SetAt(int i, wchar_t c) { s_.at(static_cast<std::size_t>(i)) = c; }
  wchar_t operator[](int i) const { return GetAt(i); }

  CString& operator=(const wchar_t* s) { s_ = s ? s : L""; return *this; }
  CString& operator+=(const CString& o) { s_ += o.s_; return *this; }
  CString& operator+=(const wchar_t* o) { s_ += o ? o : L""; return *this; }
  CString& operator+=(wchar_t c) { s_ += c; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const wchar_t* b) { return CString(a.s_ + (b ? b : L"")); }
  friend CString operator+(const wchar_t* a, const CString& b) { return CString((a ? a : L"") + b.s_); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const wchar_t* b) { return a.s_ == (b ? b : L""); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

  int Compare(const wchar_t* o) const { return s_.compare(o ? o : L""); }
  int CompareNoCase(const wchar_t* o) const;
  /// printf-style formatting (%s and %ls both take wide strings, as on the platform).
  void Format(const wchar_t* fmt, ...);
  void FormatV(const wchar_t* fmt, va_list args);
  void AppendFormat(const wchar_t* fmt, ...);
  /// The string `id` of the current module's resource handle; FALSE (and empty) when missing.
  bool LoadString(UINT id);

  CString Mid(int first) const { return Mid(first, GetLength() - first); }
  CString Mid(int first, int count) const;
  CString Left(int count) const { return Mid(0, count); }
  CString Right(int count) const;
  /// Index of the first match at or after start; -1 when none.
  int Find(const wchar_t* sub, int start = 0) const;
  int Find(wchar_t c, int start = 0) const;
  int ReverseFind(wchar_t c) const;
  int FindOneOf(const wchar_t* set) const;
  /// Replaces every match; returns how many.
  int Replace(const wchar_t* from, const wchar_t* to);
  int Replace(wchar_t from, wchar_t to);
  int Remove(wchar_t c);
  int Insert(int index, const wchar_t* s);
  int Delete(int index, int count = 1);
  /// The next token at or after pos, skipping delimiters; pos becomes -1 after the last one.
  CString Tokenize(const wchar_t* delims, int& pos) const;
  CString& Trim();
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim(const wchar_t* set);
  CString& MakeUpper();
  CString& MakeLower();
  CString SpanIncluding(const wchar_t* set) const;
  /// A writable buffer of at least min_len characters; ReleaseBuffer ends it at -1: the first
  /// NUL, else the given length.
  wchar_t* GetBuffer(int min_len = 0);
  wchar_t* GetBufferSetLength(int len);
  void ReleaseBuffer(int len = -1);

 private:
  std::wstring s_;
};

using CStringW = CString;

}  // namespace mfc
