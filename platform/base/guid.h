// GUID with the registry text form ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}")
// and the 16-byte Windows layout (first three fields little-endian).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/export.h"
#include "platform/base/wintypes.h"

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};

  friend bool operator==(const GUID& a, const GUID& b);
  friend bool operator<(const GUID& a, const GUID& b);
};
using CLSID = GUID;
using IID = GUID;

PLATFORM_BASE_API bool operator==(const GUID& a, const GUID& b);
PLATFORM_BASE_API bool operator<(const GUID& a, const GUID& b);

namespace platform {

/// Registry text of a GUID: braces, upper-case hexadecimal, 38 characters.
PLATFORM_BASE_API std::wstring GuidToString(const GUID& g);
/// Parses the registry text, with or without braces, in any letter case; nullopt when malformed.
PLATFORM_BASE_API std::optional<GUID> GuidFromString(std::wstring_view text);
/// True when both texts are well-formed GUIDs of the same value (case does not matter).
PLATFORM_BASE_API bool GuidTextEquals(std::wstring_view a, std::wstring_view b);
/// The 16 bytes of the Windows in-memory layout (Data1..Data3 little-endian, Data4 as is).
PLATFORM_BASE_API std::array<std::uint8_t, 16> GuidToBytes(const GUID& g);
/// Inverse of GuidToBytes.
PLATFORM_BASE_API GUID GuidFromBytes(const std::uint8_t* bytes16);
/// True when every byte is zero.
PLATFORM_BASE_API bool GuidIsNull(const GUID& g);
/// A new random (version 4) GUID.
PLATFORM_BASE_API GUID NewGuid();

}  // namespace platform
