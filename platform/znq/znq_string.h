// The platform's string classes: CZNQString (wide, one code point per wchar_t)
// and CZNQStringA (narrow, UTF-8), passed by reference through every in-house
// interface. Both order exactly (code point by code point, case counts).
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/base/guid.h"

class CZNQStringA;

/// Wide text of the platform. Holds a std::wstring; converts implicitly from
/// wide C strings and std::wstring, and back to std::wstring.
class CZNQString {
 public:
  CZNQString() = default;
  /// A null pointer gives the empty text.
  CZNQString(const wchar_t* text) : m_text(text ? text : L"") {}  // NOLINT: implicit by design
  CZNQString(const wchar_t* text, std::size_t length) : m_text(text, length) {}
  CZNQString(std::wstring text) : m_text(std::move(text)) {}  // NOLINT
  CZNQString(std::wstring_view text) : m_text(text) {}        // NOLINT
  /// Wide form of a narrow platform text (decoded as UTF-8).
  explicit CZNQString(const CZNQStringA& text);

  /// The characters, NUL-terminated; valid until the text changes.
  const wchar_t* c_str() const noexcept { return m_text.c_str(); }
  const std::wstring& str() const noexcept { return m_text; }
  std::wstring& str() noexcept { return m_text; }
  operator const std::wstring&() const noexcept { return m_text; }  // NOLINT
  std::size_t length() const noexcept { return m_text.size(); }
  std::size_t size() const noexcept { return m_text.size(); }
  bool empty() const noexcept { return m_text.empty(); }
  bool IsEmpty() const noexcept { return m_text.empty(); }
  void clear() noexcept { m_text.clear(); }
  wchar_t operator[](std::size_t i) const { return m_text[i]; }

  CZNQString& operator=(const wchar_t* text) {
    m_text = text ? text : L"";
    return *this;
  }
  CZNQString& operator+=(const CZNQString& other) {
    m_text += other.m_text;
    return *this;
  }
  friend CZNQString operator+(CZNQString a, const CZNQString& b) { return a += b; }

  /// printf-like formatting with the Windows reading of wide formats: "%s" and
  /// "%c" take wide arguments, "%S"/"%hs" and "%C"/"%hc" narrow ones. Numbers use
  /// the process's C numeric convention. Replaces the text and returns it.
  CZNQString& Format(const wchar_t* format, ...);
  /// Compares ignoring letter case (simple per-character folding); <0, 0, >0.
  int CompareNoCase(const CZNQString& other) const;
  /// Replaces every occurrence of `from` (non-empty) by `to`; returns the count.
  int Replace(const CZNQString& from, const CZNQString& to);
  /// The platform's text of a GUID: braces, upper-case hexadecimal, 38 characters.
  static CZNQString BuildFromGUID(const GUID& guid);

  // Exact ordering and equality: the order keys of the settings tree rely on.
  friend bool operator==(const CZNQString& a, const CZNQString& b) noexcept { return a.m_text == b.m_text; }
  friend std::strong_ordering operator<=>(const CZNQString& a, const CZNQString& b) noexcept {
    return a.m_text.compare(b.m_text) <=> 0;
  }

 private:
  std::wstring m_text;
};

/// Narrow text of the platform, UTF-8 encoded. Converts from wide texts.
class CZNQStringA {
 public:
  CZNQStringA() = default;
  /// A null pointer gives the empty text.
  CZNQStringA(const char* text) : m_text(text ? text : "") {}  // NOLINT
  CZNQStringA(std::string text) : m_text(std::move(text)) {}   // NOLINT
  CZNQStringA(std::string_view text) : m_text(text) {}         // NOLINT
  /// UTF-8 form of a wide text.
  explicit CZNQStringA(const wchar_t* text);
  explicit CZNQStringA(const std::wstring& text);
  explicit CZNQStringA(const CZNQString& text);

  const char* c_str() const noexcept { return m_text.c_str(); }
  const std::string& str() const noexcept { return m_text; }
  std::string& str() noexcept { return m_text; }
  operator const std::string&() const noexcept { return m_text; }  // NOLINT
  std::size_t length() const noexcept { return m_text.size(); }
  std::size_t size() const noexcept { return m_text.size(); }
  bool empty() const noexcept { return m_text.empty(); }
  void clear() noexcept { m_text.clear(); }
  char operator[](std::size_t i) const { return m_text[i]; }

  /// printf-like formatting (narrow C conventions); replaces the text and returns it.
  CZNQStringA& Format(const char* format, ...);
  /// Compares ignoring ASCII letter case; <0, 0, >0.
  int CompareNoCase(const CZNQStringA& other) const;
  /// Replaces every occurrence of `from` (non-empty) by `to`; returns the count.
  int Replace(const CZNQStringA& from, const CZNQStringA& to);
  /// Wide form (decoded as UTF-8).
  CZNQString ToWide() const { return CZNQString(*this); }
  /// The GUID text as in CZNQString::BuildFromGUID, narrow.
  static CZNQStringA BuildFromGUID(const GUID& guid);

  friend bool operator==(const CZNQStringA& a, const CZNQStringA& b) noexcept { return a.m_text == b.m_text; }
  friend std::strong_ordering operator<=>(const CZNQStringA& a, const CZNQStringA& b) noexcept {
    return a.m_text.compare(b.m_text) <=> 0;
  }

 private:
  std::string m_text;
};

inline std::wostream& operator<<(std::wostream& out, const CZNQString& s) { return out << s.str(); }
inline std::ostream& operator<<(std::ostream& out, const CZNQStringA& s) { return out << s.str(); }

template <>
struct std::hash<CZNQString> {
  std::size_t operator()(const CZNQString& s) const noexcept { return std::hash<std::wstring>()(s.str()); }
};
template <>
struct std::hash<CZNQStringA> {
  std::size_t operator()(const CZNQStringA& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
