// Bounded little-endian reading of the layer's own binary formats (persisted properties, type
// libraries): every read checks the bytes left, texts are UTF-16LE with a length and no lone
// surrogates, and the first failure's reason is kept with the format's name in front.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "platform/base/guid.h"
#include "platform/base/text.h"

namespace platform::com::internal {

class ByteReader {
 public:
  /// `prefix` names the format in reasons ("type library: "); `noun` names its texts in them
  /// ("name"); `text_max` bounds a text read without a bound of its own, in code units.
  ByteReader(std::span<const std::uint8_t> bytes, std::string prefix, std::string noun, std::uint32_t text_max)
      : b(bytes), prefix_(std::move(prefix)), noun_(std::move(noun)), text_max_(text_max) {}

  std::span<const std::uint8_t> b;
  std::size_t p = 0;
  std::string why;  // the first failure's reason, or empty

  bool Fail(const std::string& what) {
    if (why.empty()) why = prefix_ + what;
    return false;
  }
  bool Need(std::size_t n) { return b.size() - p >= n ? true : Fail("it ends too early"); }
  bool U16(std::uint16_t* v) {
    if (!Need(2)) return false;
    *v = static_cast<std::uint16_t>(b[p] | (b[p + 1] << 8));
    p += 2;
    return true;
  }
  bool U32(std::uint32_t* v) {
    if (!Need(4)) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<std::uint32_t>(b[p + i]) << (8 * i);
    p += 4;
    return true;
  }
  bool I32(std::int32_t* v) {
    std::uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<std::int32_t>(u);
    return true;
  }
  bool Raw(void* out, std::size_t n) {
    if (n > b.size() || !Need(n)) return Fail("it ends too early");
    if (n) std::memcpy(out, b.data() + p, n);
    p += n;
    return true;
  }
  bool Guid(GUID* g) {
    if (!Need(16)) return false;
    *g = GuidFromBytes(b.data() + p);
    p += 16;
    return true;
  }
  bool Text(std::wstring* out) { return Text(out, text_max_); }
  bool Text(std::wstring* out, std::uint32_t max) {
    std::uint32_t units;
    if (!U32(&units)) return false;
    if (units > max) return Fail("a " + noun_ + " is longer than allowed");
    if (!Need(std::size_t{units} * 2)) return false;
    std::u16string u(units, u'\0');
    for (std::uint32_t i = 0; i < units; ++i)
      u[i] = static_cast<char16_t>(b[p + 2 * i] | (b[p + 2 * i + 1] << 8));
    p += std::size_t{units} * 2;
    // Lone surrogates are damage, not text.
    for (std::size_t i = 0; i < u.size(); ++i) {
      const char16_t c = u[i];
      if (c >= 0xD800 && c <= 0xDBFF) {
        if (i + 1 >= u.size() || u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF)
          return Fail("a " + noun_ + " holds a broken pair");
        ++i;
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        return Fail("a " + noun_ + " holds a broken pair");
      }
    }
    *out = platform::FromUtf16(u);
    return true;
  }
  /// A count checked against the least room its items take, so that no count makes the caller
  /// reserve more than the input could hold.
  bool Count(std::uint32_t* n, std::uint32_t max, std::size_t least, const char* what) {
    if (!U32(n)) return false;
    if (*n > max) return Fail(std::string("more ") + what + " than allowed");
    if ((b.size() - p) / least < *n) return Fail("it ends too early");
    return true;
  }

 private:
  std::string prefix_, noun_;
  std::uint32_t text_max_;
};

}  // namespace platform::com::internal
