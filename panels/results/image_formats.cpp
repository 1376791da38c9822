/*
 * Answers questions about export formats from one constant table, and turns a typed name and an
 * old path into the file to save. Lookups by format or command scan the table, with BMP standing
 * in for an unknown format's extension and name. Which formats are offered is not in the table:
 * the product's functions are asked on each call, and the format list and the dialog filter are
 * built from their answers.
 */
#include "panels/results/image_formats.h"

#include <algorithm>
#include <cwctype>
#include <set>

#include "common/services/shared_constants.h"
#include "panels/results/results_help.h"
#include "platform/core/product_functions.h"

namespace {

struct FormatRow {
  int format;
  int command;
  const wchar_t* bitmap;
  const wchar_t* extension;
  const wchar_t* name;  // null: the product's scene-file name
};

// Format numbers are not array positions, since 8 is missing, so a row is found by its format
// field.
constexpr FormatRow kFormats[] = {
    {0, 5138, L"IDB_A_BMPFORMAT", L"bmp", L"BMP"},          {1, 5141, L"IDB_A_JPGFORMAT", L"jpg", L"JPEG"},
    {2, 5149, L"IDB_A_VRMLFORMAT", L"wrl", L"VRML"},        {3, 5139, L"IDB_A_EVISTRELFORMAT", L"vstl", L"eVistrel"},
    {4, 5140, L"IDB_A_HSFFORMAT", L"hsf", L"HSF"},          {5, 5148, L"IDB_A_PNGFORMAT", L"png", L"PNG"},
    {6, 5152, L"IDB_A_GIFFORMAT", L"gif", L"GIF"},          {7, 5151, L"IDB_DB_OXU", L"oxuscene", nullptr},
    {9, 5153, L"IDB_A_JT_FORMAT", L"jt", L"JT"},
};

const FormatRow* Row(int format) {
  for (const auto& r : kFormats)
    if (r.format == format) return &r;
  return nullptr;
}

// Expects the dot and ignores case. The set is wider than kFormats: .avi, .fnf, .nas and .vtm also
// count as extensions to replace.
bool IsKnownExtension(const std::wstring& dotted) {
  static const std::set<std::wstring> known = {L".bmp", L".jpg", L".png", L".wrl", L".vstl", L".hsf", L".oxuscene",
                                               L".jt",  L".avi", L".fnf", L".nas", L".gif", L".vtm"};
  std::wstring lower = dotted;
  for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return known.count(lower) != 0;
}

bool SameExtension(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The file-name part of a path (after the last separator or drive colon).
std::wstring FilePart(const std::wstring& path) {
  const auto at = path.find_last_of(L"\\/:");
  return at == std::wstring::npos ? path : path.substr(at + 1);
}
// Drops the last slash but keeps a drive colon: "C:\out\a.bmp" gives "C:\out", and "C:a.bmp" gives
// "C:".
std::wstring FolderPart(const std::wstring& path) {
  const auto at = path.find_last_of(L"\\/:");
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at + (path[at] == L':' ? 1 : 0));
}
// The extension of a file name from its last dot ("" without one; a leading dot alone is a stem).
std::wstring ExtensionOf(const std::wstring& name) {
  const auto dot = name.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return {};
  if (name == L"." || name == L"..") return {};
  return name.substr(dot);
}
std::wstring StemOf(const std::wstring& name) {
  if (name == L"." || name == L"..") return name;
  const std::wstring ext = ExtensionOf(name);
  return name.substr(0, name.size() - ext.size());
}

}  // namespace

bool IsImageFormatSupported(int format) {
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  if (!functions) return false;
  // Starts as false, so a format the call leaves unanswered counts as unavailable.
  bool available = false;
  functions->IsImageFormatAvailable(format, available);
  return available;
}

int GetImageFormatCommand(int format) {
  const auto* r = Row(format);
  return r ? r->command : 0;
}
// An unknown command gives 0, which is also the BMP format; IsImageFormatCommand tells the two
// apart.
int GetImageFormatFromCommand(int command) {
  for (const auto& r : kFormats)
    if (r.command == command) return r.format;
  return 0;
}
bool IsImageFormatCommand(int command) {
  return std::any_of(std::begin(kFormats), std::end(kFormats), [command](const FormatRow& r) { return r.command == command; });
}
CZNQString GetImageFormatBitmapName(int format) {
  const auto* r = Row(format);
  return r ? CZNQString(r->bitmap) : CZNQString();
}
const wchar_t* GetImageFormatExtension(int format) {
  const auto* r = Row(format);
  return r ? r->extension : L"bmp";
}
CZNQString GetImageFormatDisplayName(int format) {
  const auto* r = Row(format);
  if (!r) return CZNQString(L"BMP");
  // Only format 7 gets here, the one row with a null name.
  if (!r->name) return CZNQString(results_panel::ModuleText(18148));
  return CZNQString(r->name);
}
bool IsSceneFormat(int f) { return f == 2 || f == 3 || f == 4 || f == 7 || f == 9; }

CZNQString GetImageSizeKindText(int kind) {
  // Text numbers indexed by kind; some equal commands in kFormats but are unrelated to them. The
  // range check below has to match the length of this array.
  static const unsigned ids[] = {5150, 5151, 5152, 5177, 5148, 5149};
  if (kind < 0 || kind > 5) return {};
  return CZNQString(results_panel::ModuleText(ids[kind]));
}

std::vector<int> SupportedExportFormats() {
  std::vector<int> out;
  for (int f : services::kImageFormatOrder)
    if (IsImageFormatSupported(f)) out.push_back(f);
  return out;
}

// The entry for PNG reads "PNG (*.png)|*.png|". The bar added after the loop ends the list, so
// with no format offered the filter is just "|".
std::wstring BuildExportFilter() {
  std::wstring filter;
  for (int f : SupportedExportFormats()) {
    const std::wstring ext = GetImageFormatExtension(f);
    filter += GetImageFormatDisplayName(f).str() + L" (*." + ext + L")|*." + ext + L"|";
  }
  return filter + L"|";
}

// With the old path "C:\out\part.bmp" and the extension "png", "view.jpg" becomes "view.png",
// "view.v2" becomes "view.v2.png" and an empty name becomes "part.png", each in "C:\out". The
// extension may come with or without its dot.
void NormalizeExportFileName(CZNQString& path, CZNQString& name, const wchar_t* extension) {
  std::wstring target = extension ? extension : L"";
  if (target.empty() || target[0] != L'.') target = L"." + target;
  const std::wstring oldPath = path.str();
  std::wstring cleaned;
  for (wchar_t c : name.str())
    if (!std::wcschr(L"\\/*:'?\"<>|", c)) cleaned += c;
  const std::wstring fallbackStem = StemOf(FilePart(oldPath));
  // A name made up only of forbidden characters ends up empty as well and takes the old file's
  // stem.
  if (cleaned.empty()) cleaned = fallbackStem;
  const std::wstring e = ExtensionOf(cleaned);
  // An extension that names no export format stays part of the name.
  if (!SameExtension(e, target) && e != L"." && !IsKnownExtension(e)) cleaned += target;
  // The stem is cut after the append above, so for "view.v2" only the added ".png" comes off and
  // ".v2" stays.
  std::wstring stem = StemOf(cleaned);
  if (stem.empty()) stem = fallbackStem;
  const std::wstring result = stem + target;
  const std::wstring folder = FolderPart(oldPath);
  std::wstring joined = folder;
  // The folder's own separator: a path of this platform keeps its "/".
  const auto last = oldPath.find_last_of(L"\\/");
  // The last slash in the old path decides; a path without one gets a backslash.
  const wchar_t separator = last != std::wstring::npos && oldPath[last] == L'/' ? L'/' : L'\\';
  if (!folder.empty() && !IsSeparator(folder.back()) && folder.back() != L':') joined += separator;
  joined += result;
  name = CZNQString(result);
  path = CZNQString(joined);
}

ImageExportSettings DefaultExportSettings() { return ImageExportSettings{}; }
