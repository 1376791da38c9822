// Text helpers of the office writers.
#include "office/xml_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cwctype>

#include "platform/base/text.h"

namespace tabulon {

namespace {

// The cast to an unsigned type turns a negative wchar_t, possible where that type is signed, into
// a large value that the upper bound then catches.
char32_t Valid(wchar_t w) {
  const auto c = static_cast<std::uint32_t>(w);
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0xFFFD;
  return c;
}

// Surrogates are not tested here, because the callers pass what Valid returns and it has already
// replaced them.
bool XmlChar(char32_t c) {
  if (c == 0x9 || c == 0xA || c == 0xD) return true;
  if (c < 0x20) return false;
  return c != 0xFFFE && c != 0xFFFF;
}

// The bound keeps the test to ASCII digits and letters, whatever the locale's own table holds.
bool IsHex(wchar_t c) { return std::iswxdigit(static_cast<wint_t>(c)) && c < 0x80; }

// "_xHHHH_" starting at i.
bool LooksEscaped(std::wstring_view text, std::size_t i) {
  // The length is tested first because the escape takes seven characters and the tests after it
  // index up to i + 6.
  if (i + 7 > text.size() || text[i] != L'_' || text[i + 1] != L'x' || text[i + 6] != L'_') return false;
  for (std::size_t k = 2; k < 6; ++k)
    if (!IsHex(text[i + k])) return false;
  return true;
}

}  // namespace

std::string EncodeUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t w : text) platform::AppendUtf8(out, Valid(w));
  return out;
}

std::wstring DecodeUtf8(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    int more = 0;
    // The smallest code point that needs a sequence of this length. The bytes C0 80 decode to 0,
    // which is below 0x80, so they count as overlong.
    char32_t c = 0, least = 0;
    if (b < 0x80) {
      out += static_cast<wchar_t>(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      more = 1, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      more = 2, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      more = 3, c = b & 0x07, least = 0x10000;
    } else {
      // A follower without a lead byte, or a byte from F8 up, costs one byte and one U+FFFD.
      out += L'\xFFFD';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < more; ++k, ++j) {
      if (j >= n || (static_cast<unsigned char>(bytes[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each follower adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (static_cast<unsigned char>(bytes[j]) & 0x3F);
    }
    if (!ok || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += L'\xFFFD';
      // A complete but invalid sequence is skipped whole. A broken one is skipped only up to the
      // byte that broke it, which is then read as a new start: E2 82 41 gives U+FFFD and "A".
      // Either way i moves on, so the loop ends.
      i = ok ? j : std::max(j, i + 1);
      continue;
    }
    out += static_cast<wchar_t>(c);
    i = j;
  }
  return out;
}

std::string CellText(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = Valid(text[i]);
    if (!XmlChar(c)) {
      char buffer[16];
      // Four digits are enough, since only controls below 0x20 and the values FFFE and FFFF get
      // here. U+0001 becomes _x0001_.
      std::snprintf(buffer, sizeof buffer, "_x%04X_", static_cast<unsigned>(c));
      out += buffer;
    } else if (c == U'_' && LooksEscaped(text, i)) {
      // Escaping the first underscore alone breaks the pattern: the plain text "_x0041_" is
      // written as "_x005F_x0041_" and would otherwise read back as "A".
      out += "_x005F_";
    } else {
      platform::AppendUtf8(out, c);
    }
  }
  return out;
}

std::wstring DocumentText(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  // The test looks at the replaced character but the original is kept, so a surrogate passes
  // through here and becomes U+FFFD only in EncodeUtf8.
  for (const wchar_t w : text)
    if (XmlChar(Valid(w))) out += w;
  return out;
}

std::wstring UnescapeCellText(std::string_view utf8) {
  const std::wstring text = DecodeUtf8(utf8);
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (LooksEscaped(text, i)) {
      out += static_cast<wchar_t>(std::wcstoul(std::wstring(text.substr(i + 2, 4)).c_str(), nullptr, 16));
      // Six here and one from the loop skip the whole escape. The decoded character is not scanned
      // again, so "_x005F_x0041_" ends as the text "_x0041_".
      i += 6;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool NeedsPreserve(std::wstring_view text) {
  if (text.empty()) return false;
  auto space = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; };
  return space(text.front()) || space(text.back());
}

std::string NumberText(double value) {
  char buffer[40];
  // Without a format or precision, to_chars picks the shortest text that reads back exactly, and
  // it uses a point in any locale.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string ExponentText(double value, int digits) {
  // The C "%.*e" form, made without the locale and read back without it.
  char buffer[48];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits).ptr;
  double back = 0;
  std::from_chars(buffer, end, back);
  // One third with 14 digits is 3.33333333333333e-01, which reads back as a different number, so
  // it is written again as 3.3333333333333331e-01. 0.1 keeps its 14 digits.
  if (back != value) end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16).ptr;
  return std::string(buffer, end);
}

// Zero comes out as 0.000000e+00.
std::string CellNumberText(double value) { return ExponentText(value, value == 0 ? 6 : 14); }

std::string ColumnName(int column) {
  std::string name;
  // Column letters have no zero digit, hence the c - 1 in both the remainder and the division.
  // Column 28 gives "B", then c becomes 1 and puts "A" in front: "AB".
  for (int c = column; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

std::string CellReference(int row, int column, bool absolute) {
  if (absolute) return "$" + ColumnName(column) + "$" + std::to_string(row);
  return ColumnName(column) + std::to_string(row);
}

std::optional<ParsedCell> ParseCellReference(std::wstring_view text) {
  ParsedCell cell;
  std::size_t i = 0;
  // The last "!" is the separator, because a quoted sheet name may hold one itself.
  const std::size_t bang = text.rfind(L'!');
  if (bang != std::wstring_view::npos) {
    std::wstring_view sheet = text.substr(0, bang);
    if (sheet.size() >= 2 && sheet.front() == L'\'' && sheet.back() == L'\'') {
      sheet = sheet.substr(1, sheet.size() - 2);
      for (std::size_t k = 0; k < sheet.size(); ++k) {
        if (sheet[k] == L'\'') {
          // Inside the quotes a quote counts only when doubled: 'It''s'!A1 names the sheet It's,
          // while a single one refuses the whole text.
          if (k + 1 >= sheet.size() || sheet[k + 1] != L'\'') return std::nullopt;
          ++k;
        }
        cell.sheet += sheet[k];
      }
    } else {
      if (sheet.empty() || sheet.find(L'\'') != std::wstring_view::npos) return std::nullopt;
      cell.sheet = sheet;
    }
    i = bang + 1;
  }
  if (i < text.size() && text[i] == L'$') ++i;
  long column = 0;
  std::size_t letters = 0;
  // Four letters are one more than the last column, XFD, needs. That bounds the sum, and any four
  // letters exceed kMaxColumns: AAAA is already 18279.
  for (; i < text.size() && letters < 4; ++i, ++letters) {
    const wchar_t c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[i])));
    if (c < L'A' || c > L'Z') break;
    column = column * 26 + (c - L'A' + 1);
  }
  if (letters == 0 || column > kMaxColumns) return std::nullopt;
  if (i < text.size() && text[i] == L'$') ++i;
  long row = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits) {
    row = row * 10 + (text[i] - L'0');
    // Checking after each digit stops a long run of digits before the row can overflow.
    if (row > kMaxRows) return std::nullopt;
  }
  if (digits == 0 || row < 1) return std::nullopt;
  // Only a range's colon may follow the row number, so "B7x" is refused.
  if (i < text.size() && text[i] != L':') return std::nullopt;
  cell.row = static_cast<int>(row);
  cell.column = static_cast<int>(column);
  return cell;
}

std::wstring SheetNameProblem(std::wstring_view name) {
  if (name.empty()) return L"a sheet name cannot be empty";
  if (name.find_first_of(L"[]:*?/\\") != std::wstring_view::npos)
    return L"a sheet name cannot hold any of [ ] : * ? / \\";
  return {};
}

std::wstring LowerCase(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

}  // namespace tabulon
