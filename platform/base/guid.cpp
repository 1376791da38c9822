/*
 * Converts GUIDs between numeric fields, text and the 16-byte layout, and creates random ones.
 * Text shows the fields as big-endian numbers, while the byte layout stores the first three
 * little-endian, so the two byte orders must not be mixed. Ordering and random creation both go
 * through the byte layout.
 */
#include "platform/base/guid.h"

#include <cstring>
#include <cwchar>
#include <random>

bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, 8) == 0;
}

// Orders by stored bytes, not by field value: Data1 of 0x100 starts 00 01 and sorts before Data1
// of 1, which starts 01 00.
bool operator<(const GUID& a, const GUID& b) {
  return platform::GuidToBytes(a) < platform::GuidToBytes(b);
}

namespace platform {

std::wstring GuidToString(const GUID& g) {
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal, digit by digit (tables of
  // thousands of identifiers format them; the wide printf costs more than the rest of a row).
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring out(38, L'-');
  out[0] = L'{';
  out[37] = L'}';
  auto put = [&](std::size_t at, unsigned long value, int digits) {
    // Fills from the last digit backwards, so leading zeros are kept.
    for (int d = digits - 1; d >= 0; --d, value >>= 4) out[at + static_cast<std::size_t>(d)] = kHex[value & 0xF];
  };
  put(1, g.Data1, 8);
  put(10, g.Data2, 4);
  put(15, g.Data3, 4);
  put(20, g.Data4[0], 2);
  put(22, g.Data4[1], 2);
  // Bytes 2 to 7 land at 25, 27 and on to 35, ending just before the closing brace at 37.
  for (std::size_t k = 2; k < 8; ++k) put(25 + 2 * (k - 2), g.Data4[k], 2);
  return out;
}

namespace {
int hex_value(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}
}  // namespace

std::optional<GUID> GuidFromString(std::wstring_view text) {
  // Braces come as a pair or not at all; a text with just one has 37 characters and fails the next
  // length check.
  if (text.size() == 38) {
    if (text.front() != L'{' || text.back() != L'}') return std::nullopt;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return std::nullopt;
  std::uint8_t bytes[16];
  int nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != L'-') return std::nullopt;
      continue;
    }
    const int v = hex_value(text[i]);
    if (v < 0) return std::nullopt;
    // The first digit of a pair assigns the whole byte, so the array needs no initialising; 32
    // digits fill all 16.
    if (nibble % 2 == 0)
      bytes[nibble / 2] = static_cast<std::uint8_t>(v << 4);
    else
      bytes[nibble / 2] |= static_cast<std::uint8_t>(v);
    ++nibble;
  }
  // The text is big-endian throughout; the struct fields take it as numbers.
  GUID g;
  g.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
            bytes[3];
  g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(g.Data4, bytes + 8, 8);
  return g;
}

// A malformed text equals nothing, not even itself.
bool GuidTextEquals(std::wstring_view a, std::wstring_view b) {
  const auto ga = GuidFromString(a);
  const auto gb = GuidFromString(b);
  return ga && gb && *ga == *gb;
}

std::array<std::uint8_t, 16> GuidToBytes(const GUID& g) {
  std::array<std::uint8_t, 16> b{};
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(g.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) b[4 + i] = static_cast<std::uint8_t>(g.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) b[6 + i] = static_cast<std::uint8_t>(g.Data3 >> (8 * i));
  std::memcpy(b.data() + 8, g.Data4, 8);
  return b;
}

GUID GuidFromBytes(const std::uint8_t* b) {
  GUID g;
  g.Data1 = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
            (std::uint32_t{b[3]} << 24);
  g.Data2 = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
  g.Data3 = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
  std::memcpy(g.Data4, b + 8, 8);
  return g;
}

bool GuidIsNull(const GUID& g) { return g == GUID{}; }

GUID NewGuid() {
  // One generator per thread, so concurrent calls need no lock.
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  std::uint8_t b[16];
  for (int i = 0; i < 16; i += 8) {
    const std::uint64_t r = gen();
    std::memcpy(b + i, &r, 8);
  }
  // Byte 7 is the high byte of Data3 because GuidFromBytes reads that field little-endian.
  b[7] = static_cast<std::uint8_t>((b[7] & 0x0F) | 0x40);  // version 4 (Data3's high nibble)
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // variant 1
  return GuidFromBytes(b);
}

}  // namespace platform
