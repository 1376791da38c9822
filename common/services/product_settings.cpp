/*
 * Stores panel settings in the registry and converts lengths and font heights by screen
 * resolution. The typed readers and writers build their path with SettingsKey, open a key, make
 * one request and close the key again before they return. The units switch, dialog folders and
 * results font are built on those readers and writers. The DPI functions take the resolution from
 * an environment variable or the screen, and the two halves meet where ReadResultsFont turns a
 * stored pixel height into points. The cached awareness flag is shared state behind a mutex.
 */
#include "common/services/product_settings.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "common/services/product_identity.h"
#include "platform/base/product_log.h"
#include "platform/registry/registry.h"
#include "platform/winapi/winapi.h"

namespace services {
namespace {

const std::wstring& ProductKey() {
  // The identity library is asked once; later calls return the same text.
  static const std::wstring key = ProductSoftName();
  return key;
}

// The parts are joined without a separator, so subKey must bring its own leading backslash, as in
// "\\Units". An empty subKey means the product key itself.
std::wstring SettingsKey(const std::wstring& subKey) { return ProductKey() + subKey; }

HKEY OpenForRead(HKEY root, const std::wstring& path) {
  HKEY h = nullptr;
  return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS ? h : nullptr;
}

// Creates the key when it is missing, so a first write needs no setup. The caller must close the
// handle.
HKEY OpenForWrite(const std::wstring& path) {
  HKEY h = nullptr;
  return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                         nullptr, &h, nullptr) == ERROR_SUCCESS
             ? h
             : nullptr;
}

// A text value of an open key: 260 characters first, then the size the store asks for.
bool ReadTextValue(HKEY h, const std::wstring& name, std::wstring& out) {
  std::vector<wchar_t> buf(260, L'\0');
  DWORD bytes = static_cast<DWORD>(buf.size() * 2);
  LSTATUS r =
      RegQueryValueExW(h, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(buf.data()), &bytes);
  if (r == ERROR_MORE_DATA) {
    // The extra character leaves room for a terminating null after the size the store reported.
    buf.assign(bytes / 2 + 1, L'\0');
    bytes = static_cast<DWORD>(buf.size() * 2);
    r = RegQueryValueExW(h, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(buf.data()), &bytes);
  }
  if (r != ERROR_SUCCESS) {
    out.clear();
    return false;
  }
  const std::size_t units = std::min<std::size_t>(bytes / 2, buf.size());
  std::wstring text(buf.data(), units);
  // Registry text may be stored with or without its terminating null, so the text is cut at the
  // first null if there is one.
  const std::size_t nul = text.find(L'\0');
  out = nul == std::wstring::npos ? text : text.substr(0, nul);
  return true;
}

// The screen-DPI variable when it holds a positive number.
std::optional<int> VariableLogPixels() {
  const char* v = std::getenv("QVD_SCREEN_LOG_PIXELS");
  if (!v) return std::nullopt;
  // atoi reads leading digits only: "120dpi" gives 120, while "abc" gives 0 and is rejected below.
  const int n = std::atoi(v);
  if (n <= 0) {
    // Scaling by it would divide by zero or flip every length.
    platform::WriteProductLog(platform::kLogProblem, std::string("QVD_SCREEN_LOG_PIXELS=\"") + v +
                                                         "\" is not a positive number; ignored");
    return std::nullopt;
  }
  return n;
}

int ScreenLogPixels() { return platform::winapi::LogPixels(); }

std::mutex g_aware_mu;
// Empty means not decided yet. Guarded by g_aware_mu.
std::optional<bool> g_aware;

}  // namespace

bool ReadProductDword(const std::wstring& name, const std::wstring& subKey, std::uint32_t& out) {
  HKEY h = OpenForRead(HKEY_CURRENT_USER, SettingsKey(subKey));
  if (!h) return false;
  std::uint32_t value = 0;
  DWORD size = sizeof value;
  const LSTATUS r =
      RegQueryValueExW(h, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(h);
  if (r != ERROR_SUCCESS) return false;
  // Written only after a successful read, so a caller's default survives a missing key or value.
  out = value;
  return true;
}

bool WriteProductDword(const std::wstring& name, const std::wstring& subKey, std::uint32_t value) {
  HKEY h = OpenForWrite(SettingsKey(subKey));
  if (!h) return false;
  const LSTATUS r = RegSetValueExW(h, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  RegCloseKey(h);
  return r == ERROR_SUCCESS;
}

bool ReadProductString(const std::wstring& name, const std::wstring& subKey, std::wstring& out) {
  HKEY h = OpenForRead(HKEY_CURRENT_USER, SettingsKey(subKey));
  if (!h) return false;
  const bool ok = ReadTextValue(h, name, out);
  RegCloseKey(h);
  return ok;
}

bool WriteProductString(const std::wstring& name, const std::wstring& subKey, const std::wstring& text) {
  HKEY h = OpenForWrite(SettingsKey(subKey));
  if (!h) return false;
  // The size passed counts the terminating null, hence the + 1.
  const LSTATUS r = RegSetValueExW(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                   static_cast<DWORD>((text.size() + 1) * 2));
  RegCloseKey(h);
  return r == ERROR_SUCCESS;
}

bool ReadProductText(const std::wstring& name, const std::wstring& subKey, CZNQString& out) {
  std::wstring text;
  if (!ReadProductString(name, subKey, text) || text.empty()) return false;
  out = CZNQString(text);
  return true;
}

bool ReadProductUInt(const std::wstring& name, const std::wstring& subKey, unsigned& out) {
  std::uint32_t v = 0;
  if (!ReadProductDword(name, subKey, v)) return false;
  out = v;
  return true;
}

bool ReadProductBool(const std::wstring& name, const std::wstring& subKey, bool& out) {
  std::uint32_t v = 0;
  if (!ReadProductDword(name, subKey, v)) return false;
  out = v != 0;
  return true;
}

std::wstring ReadRegistryString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName) {
  HKEY h = OpenForRead(root, keyPath);
  if (!h) return {};
  std::wstring out;
  // The result can be ignored because ReadTextValue clears the text when it fails.
  ReadTextValue(h, valueName, out);
  RegCloseKey(h);
  return out;
}

void ReadCheckUnitsConsistency(bool& out) {
  // The default is set before the read, so a missing value leaves the check on.
  out = true;
  std::uint32_t v = 0;
  if (ReadProductDword(L"CheckUnitsConsistency", L"\\Units", v)) out = v != 0;
}

void SetCheckUnitsConsistency(bool on) {
  WriteProductDword(L"CheckUnitsConsistency", L"\\Units", on ? 1 : 0);
}

namespace {
std::wstring FolderValueName(const std::wstring& kind) {
  std::wstring name = L"LastFDDir";
  // Titles that differ only in spaces share one value: "Open Study" and "OpenStudy" both use
  // LastFDDirOpenStudy.
  for (wchar_t c : kind)
    if (c != L' ') name += c;
  return name;
}
}  // namespace

std::wstring GetLastFileDialogFolder(const std::wstring& kind) {
  std::wstring folder;
  if (!ReadProductString(FolderValueName(kind), L"", folder)) return {};
  return folder;
}

void SetLastFileDialogFolder(const std::wstring& folder, const std::wstring& kind) {
  WriteProductString(FolderValueName(kind), L"", folder);
}

bool ReadResultsFont(FontRecord& record) {
  const std::wstring sub = L"\\Results\\Font";
  // Values go straight into the record and the chain stops at the first one missing, so fields may
  // have changed even when the function answers false.
  if (ReadProductText(L"name", sub, record.faceName) && ReadProductDword(L"size", sub, record.size) &&
      ReadProductDword(L"color", sub, record.color) && ReadProductBool(L"bold", sub, record.bold) &&
      ReadProductBool(L"italic", sub, record.italic))
    return true;
  // The earlier form: a logical font's height, weight, italic byte and face name.
  std::int32_t height = -12, weight = 400;
  bool italic = false;
  std::uint32_t v = 0;
  // 0xFFFFFFFF counts as not stored, here and for the weight and italic values, so a height of -1
  // is treated as missing.
  if (!ReadProductDword(L"lfHeight", sub, v) || v == 0xFFFFFFFFu) return false;
  height = static_cast<std::int32_t>(v);
  if (!ReadProductDword(L"lfWeight", sub, v) || v == 0xFFFFFFFFu) return false;
  weight = static_cast<std::int32_t>(v);
  if (!ReadProductDword(L"lfItalic", sub, v) || v == 0xFFFFFFFFu) return false;
  // Only the low byte matters: 0x01 is italic, 0x100 is not.
  italic = (v & 0xFF) != 0;
  std::wstring face;
  if (!ReadProductString(L"lfFaceName", sub, face) || face.empty()) return false;
  // A logical font's face name holds 32 characters including the terminating null.
  if (face.size() > 31) face.resize(31);
  record.faceName = CZNQString(face);
  // The sign of the height is dropped: -16 at 96 pixels per inch is 16 x 72 / 96 = 12 points.
  record.size = static_cast<std::uint32_t>(PixelsToPoints(height));
  record.bold = weight == 700;
  record.italic = italic;
  // The colour decides the answer; by now the other fields are already set.
  return ReadProductDword(L"PostFontColor", sub, record.color);
}

bool IsDpiAware() {
  std::lock_guard lock(g_aware_mu);
  // No system-wide awareness switch on this platform: the variable decides, once.
  if (!g_aware) g_aware = VariableLogPixels().has_value();
  return *g_aware;
}

int GetScreenLogPixels() {
  if (auto v = VariableLogPixels()) return *v;
  return ScreenLogPixels();
}

float GetDpiScaleFactor() { return static_cast<float>(GetScreenLogPixels()) / 96.0f; }

int ScaleForDpiAt(int n, bool aware, int logPixels) {
  if (!aware || logPixels <= 0) return n;
  // The cast truncates toward zero: 46 at 120 pixels per inch is 57.5 and becomes 57, and -46
  // becomes -57.
  return static_cast<int>(static_cast<float>(n) * (static_cast<float>(logPixels) / 96.0f));
}

int ScaleForDpi(int n) { return ScaleForDpiAt(n, IsDpiAware(), GetScreenLogPixels()); }

int PixelsToPointsAt(int height, int logPixels) {
  // A resolution of zero or less falls back to 96, which also avoids dividing by zero.
  if (logPixels <= 0) logPixels = 96;
  return static_cast<int>(
      std::floor(static_cast<float>(std::abs(height)) * 72.0f / static_cast<float>(logPixels) + 0.5f));
}

int PixelsToPoints(int height) { return PixelsToPointsAt(height, GetScreenLogPixels()); }

namespace internal {
// Resets only this flag; the lengths cached by ScaledLayoutLengths stay as they are.
void ForgetDpiAwareness() {
  std::lock_guard lock(g_aware_mu);
  g_aware.reset();
}
}  // namespace internal

}  // namespace services
