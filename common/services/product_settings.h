// Per-user settings of the panels under the product's key in HKEY_CURRENT_USER (typed reads and
// writes, the units-consistency switch, the last folder of each file dialog, the results font),
// and the DPI functions every module compiles in.
#pragma once

#include <cstdint>
#include <string>

#include "platform/znq/znq_string.h"

using HKEY = struct HKEY__*;

namespace services {

/// The results font as the panels use it.
struct FontRecord {
  CZNQString faceName;
  std::uint32_t size = 0;  ///< points
  std::uint32_t color = 0;
  bool bold = false;
  bool italic = false;
};

/// Typed access to the product key followed by a sub-key path ("\\Units", or empty).
bool ReadProductDword(const std::wstring& name, const std::wstring& subKey, std::uint32_t& out);
bool WriteProductDword(const std::wstring& name, const std::wstring& subKey, std::uint32_t value);
/// False with out untouched when the key cannot be opened; otherwise out receives the text (empty
/// when the value cannot be read) and the answer says whether it was read.
bool ReadProductString(const std::wstring& name, const std::wstring& subKey, std::wstring& out);
bool WriteProductString(const std::wstring& name, const std::wstring& subKey, const std::wstring& text);
/// True, and out written, only for a value that was read and is not empty.
bool ReadProductText(const std::wstring& name, const std::wstring& subKey, CZNQString& out);
/// Leave out unchanged when nothing was read.
bool ReadProductUInt(const std::wstring& name, const std::wstring& subKey, unsigned& out);
bool ReadProductBool(const std::wstring& name, const std::wstring& subKey, bool& out);
/// A text value under any key; empty when the key or the value is missing.
std::wstring ReadRegistryString(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);

/// The units-consistency switch (on when never stored).
void ReadCheckUnitsConsistency(bool& out);
void SetCheckUnitsConsistency(bool on);
/// The folder last used in the file dialog of that title ("LastFDDir" + title without blanks).
std::wstring GetLastFileDialogFolder(const std::wstring& kind);
void SetLastFileDialogFolder(const std::wstring& folder, const std::wstring& kind);
/// Fills the record from the current form of the stored font, else from the earlier form.
bool ReadResultsFont(FontRecord& record);

/// Whether the process scales its layout by DPI: decided once per process (true when the
/// screen-DPI variable holds a positive number).
bool IsDpiAware();
/// The screen's logical pixels per inch: the screen-DPI variable when it holds a positive
/// number (asked at each call; any other value is ignored with a log line), else the screen's.
int GetScreenLogPixels();
float GetDpiScaleFactor();
/// n scaled by the DPI factor, truncated, in a DPI-aware process; n otherwise.
int ScaleForDpi(int n);
/// A font height in pixels as points: floor(|h| x 72 / dpi + 0.5).
int PixelsToPoints(int height);

/// The same rules at a given resolution and awareness.
int ScaleForDpiAt(int n, bool aware, int logPixels);
int PixelsToPointsAt(int height, int logPixels);

namespace internal {
/// Forgets the cached DPI-awareness answer, so a test can decide it again.
void ForgetDpiAwareness();
}  // namespace internal

}  // namespace services
