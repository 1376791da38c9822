// The byte layer of the cross-process calls: framed messages on a stream socket whose peer is
// checked, and VARIANTs written to and read from bytes. Internal to platform/xproc.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/variant.h"

namespace platform::xproc::wire {

enum class Op : std::uint8_t {
  kInvoke = 1,
  kQueryInterface = 2,
  kRelease = 3,
  kOpen = 4,
  kPing = 5,
  kNames = 6
};

/// Largest frame either end accepts; a longer announced length ends the connection.
inline constexpr std::uint32_t kMaxFrame = 16u << 20;

/// Connects to the endpoint at path and checks that its peer runs as this user; -1 otherwise.
int ConnectChecked(const std::string& path);
/// Whether the peer of a connected socket runs as this user (and its pid into *pid).
bool PeerIsSameUser(int fd, long* pid = nullptr);
/// Sends one frame; false when the connection broke.
bool SendFrame(int fd, const std::string& bytes);
/// Reads one frame; nullopt when the connection ended or sent something too long.
std::optional<std::string> ReadFrame(int fd);

class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) { Raw(&v, sizeof v); }
  void U32(std::uint32_t v) { Raw(&v, sizeof v); }
  void U64(std::uint64_t v) { Raw(&v, sizeof v); }
  void I32(std::int32_t v) { Raw(&v, sizeof v); }
  void Raw(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
  void Wide(const wchar_t* p, std::size_t n);
  /// A variant; an object in it is handed to export_object, whose id is written. False for a
  /// type that does not cross (the variant is then unusable for the call).
  bool Variant(const VARIANT& v, const std::function<std::uint64_t(IUnknown*)>& export_object);
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  bool U8(std::uint8_t& v) { return Raw(&v, sizeof v); }
  bool U16(std::uint16_t& v) { return Raw(&v, sizeof v); }
  bool U32(std::uint32_t& v) { return Raw(&v, sizeof v); }
  bool U64(std::uint64_t& v) { return Raw(&v, sizeof v); }
  bool I32(std::int32_t& v) { return Raw(&v, sizeof v); }
  bool Raw(void* out, std::size_t n);
  bool Wide(std::wstring& out);
  /// A variant into *out (VariantInit'd by the caller); an object id goes to import_object,
  /// which gives the (AddRef'd) object or null. False when the bytes do not form one.
  /// Arrays nest at most kMaxDepth deep.
  bool Variant(VARIANT* out, const std::function<IUnknown*(std::uint64_t)>& import_object, int depth = 0);
  static constexpr int kMaxDepth = 8;
  bool AtEnd() const { return p_ == end_; }

 private:
  const char* p_;
  const char* end_;
};

}  // namespace platform::xproc::wire
