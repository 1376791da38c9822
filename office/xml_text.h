// Text helpers of the office writers: UTF-8 from code points, the spreadsheet escape of
// control characters, numbers that read back exactly, A1 cell references, and the XML
// namespaces the part writers share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

/// UTF-8 of wide text, one code point per wchar_t; surrogates and values beyond U+10FFFF
/// become U+FFFD so the result is always valid UTF-8.
std::string EncodeUtf8(std::wstring_view text);
/// Wide text of UTF-8; a stray follower, a cut-off or overlong sequence gives U+FFFD.
/// Never reads past the end.
std::wstring DecodeUtf8(std::string_view bytes);

/// Text for an XML text node or attribute: UTF-8, with the characters XML 1.0 cannot carry
/// (controls other than tab, line feed and carriage return) written as _xHHHH_, and an
/// underscore that would read as such an escape written as _x005F_.
std::string CellText(std::wstring_view text);
/// Reverses CellText's escapes.
std::wstring UnescapeCellText(std::string_view utf8);
/// Text for a document's text node: the characters XML 1.0 cannot carry (controls other than
/// tab, line feed and carriage return, U+FFFE, U+FFFF) left out, and nothing escaped, since a
/// document has no escape for them; encode with EncodeUtf8.
std::wstring DocumentText(std::wstring_view text);
/// True when the text needs xml:space="preserve" (leading or trailing white space).
bool NeedsPreserve(std::wstring_view text);

/// Shortest decimal text that reads back to the same double (at most 17 significant digits).
/// Only for finite values.
std::string NumberText(double value);

/// A number in the C "%e" form with `digits` digits after the point ("%e" itself for 6), or,
/// when that text would read back as another number, with 16 digits after the point, which
/// always reads back exactly. Only for finite values.
std::string ExponentText(double value, int digits);
/// A worksheet cell's number: "%e" for 0, else ExponentText with 14 digits.
std::string CellNumberText(double value);

/// "A", "B", ..., "Z", "AA", ...; empty for a column below 1.
std::string ColumnName(int column);
/// "B7"; with absolute true "$B$7".
std::string CellReference(int row, int column, bool absolute = false);

/// The format's limits.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

struct ParsedCell {
  std::wstring sheet;  ///< empty when the reference names no sheet
  int row = 0;
  int column = 0;
};
/// Parses "B7", "$AA$10", "Sheet1!$B$7", "'My sheet'!A1" (quotes doubled inside); the first
/// cell of a range "A1:B2". Nothing when the text is not a cell reference within the limits.
std::optional<ParsedCell> ParseCellReference(std::wstring_view text);

/// Why a sheet name cannot be used, or empty: not empty, none of []:*?/\.
std::wstring SheetNameProblem(std::wstring_view name);

/// Wide text in lower case, character by character: sheet and defined names compare without case.
std::wstring LowerCase(std::wstring text);

/// The XML namespaces of the workbook, relationship, chart and drawing parts.
inline constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kChartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr const char* kDrawNs = "http://schemas.openxmlformats.org/drawingml/2006/main";

}  // namespace tabulon
