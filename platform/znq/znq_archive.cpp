// The platform byte archive.
#include "platform/znq/znq_archive.h"

#include <cstring>

#include "platform/base/text.h"

bool CZNQBasicArchive::raw(void* p, std::size_t n) {
  if (storing_) {
    const char* c = static_cast<const char*>(p);
    out_.insert(out_.end(), c, c + n);
    return true;
  }
  if (in_size_ - in_pos_ < n) return false;
  std::memcpy(p, in_ + in_pos_, n);
  in_pos_ += n;
  return true;
}

bool CZNQBasicArchive::serialize(std::int32_t& v) {
  unsigned char b[4];
  if (storing_) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    return raw(b, 4);
  }
  if (!raw(b, 4)) return false;
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= std::uint32_t{b[i]} << (8 * i);
  v = static_cast<std::int32_t>(u);
  return true;
}

bool CZNQBasicArchive::serialize(char& v) { return raw(&v, 1); }

bool CZNQBasicArchive::serialize(std::uint32_t& v) {
  auto s = static_cast<std::int32_t>(v);
  if (!serialize(s)) return false;
  v = static_cast<std::uint32_t>(s);
  return true;
}

bool CZNQBasicArchive::serialize(double& v) {
  std::uint64_t bits = 0;
  if (storing_) std::memcpy(&bits, &v, 8);
  if (!serialize(bits, true)) return false;
  if (!storing_) std::memcpy(&v, &bits, 8);
  return true;
}

bool CZNQBasicArchive::serialize(std::uint64_t& v, bool) {
  unsigned char b[8];
  if (storing_) {
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    return raw(b, 8);
  }
  if (!raw(b, 8)) return false;
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= std::uint64_t{b[i]} << (8 * i);
  v = u;
  return true;
}

bool CZNQBasicArchive::serialize(bool& v) {
  unsigned char b = v ? 1 : 0;
  if (!raw(&b, 1)) return false;
  if (b > 1) return false;  // one canonical byte per value keeps round trips byte-stable
  v = b != 0;
  return true;
}

bool CZNQBasicArchive::serialize(GUID& v) {
  if (storing_) {
    auto bytes = platform::GuidToBytes(v);
    return raw(bytes.data(), 16);
  }
  std::uint8_t bytes[16];
  if (!raw(bytes, 16)) return false;
  v = platform::GuidFromBytes(bytes);
  return true;
}

bool CZNQBasicArchive::serialize(std::wstring& v) {
  if (storing_) {
    const std::string units = platform::ToUtf16LeBytes(v);
    std::int32_t count = static_cast<std::int32_t>(units.size() / 2);
    serialize(count);
    out_.insert(out_.end(), units.begin(), units.end());
    return true;
  }
  std::int32_t count = 0;
  if (!serialize(count)) return false;
  const auto n = static_cast<std::uint32_t>(count);
  if (n > remaining() / 2) return false;
  v = platform::FromUtf16LeBytes(std::string_view(in_ + in_pos_, std::size_t{n} * 2));
  in_pos_ += std::size_t{n} * 2;
  return true;
}
