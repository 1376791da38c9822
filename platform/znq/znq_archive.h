// The platform's byte archive: one serialize call per field serves both directions, so a
// record's writer and reader cannot drift apart. The encodings are fixed here, once, for every
// format built on it (dispatcher frames, the calculation-control options record, ...):
//   char 1 byte; bool 1 byte, 0 or 1 (any other byte is refused on reading);
//   int32 and uint32 4 bytes little-endian; uint64 8 bytes little-endian;
//   double the 8 bytes of its IEEE 754 binary64 pattern, little-endian;
//   GUID 16 bytes in its memory layout;
//   text a uint32 count of UTF-16 code units, then the units little-endian (no terminator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/guid.h"
#include "platform/znq/znq_string.h"

/// A storing archive over a growing byte vector, or a loading archive over borrowed bytes.
/// Every operation answers false once a read runs past the end or meets a value its encoding
/// does not allow; writes never fail.
class CZNQBasicArchive {
 public:
  /// A storing archive.
  CZNQBasicArchive() = default;
  /// A loading archive over `size` bytes at `data` (not copied; must outlive the archive).
  CZNQBasicArchive(const char* data, std::size_t size) : storing_(false), in_(data), in_size_(size) {}

  bool IsStoring() const { return storing_; }
  bool IsLoading() const { return !storing_; }
  bool serialize(char& v);
  bool serialize(std::int32_t& v);
  bool serialize(std::uint32_t& v);
  bool serialize(std::uint64_t& v, bool);
  bool serialize(double& v);
  bool serialize(bool& v);
  bool serialize(GUID& v);
  bool serialize(std::wstring& v);
  bool serialize(CZNQString& v) { return serialize(v.str()); }

  /// Stored bytes (storing archive).
  const char* data() const { return out_.data(); }
  std::size_t size() const { return storing_ ? out_.size() : in_pos_; }
  std::vector<char>& bytes() { return out_; }
  /// Bytes of the loading archive not read yet.
  std::size_t remaining() const { return in_size_ - in_pos_; }

 private:
  bool raw(void* p, std::size_t n);

  bool storing_ = true;
  std::vector<char> out_;
  const char* in_ = nullptr;
  std::size_t in_size_ = 0;
  std::size_t in_pos_ = 0;
};
using CZNQOArchive = CZNQBasicArchive;
using CZNQIArchive = CZNQBasicArchive;
