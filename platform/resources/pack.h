// The resource pack: the binary form in which respack stores a module's strings, dialog and
// menu templates, bitmaps, icons and raw typed entries, and the reader that finds entries in it.
// Packs are outside input to the reader: every offset and length is checked, and a damaged pack
// is refused with a message, never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::resources {

/// Resource types with the platform's numbers.
enum : std::uint32_t {
  kRtCursor = 1,
  kRtBitmap = 2,
  kRtIcon = 3,
  kRtMenu = 4,
  kRtDialog = 5,
  kRtString = 6,
};

/// A type or a name: a number, or a text matched without regard to case.
struct Key {
  std::uint32_t id = 0;  ///< used when name is empty
  std::string name;      ///< UTF-8, stored upper-case
  static Key Id(std::uint32_t v) { return Key{v, {}}; }
  static Key Name(std::string_view n);
  bool operator==(const Key&) const = default;
};

/// One entry of a pack.
struct Entry {
  Key type;
  Key name;
  std::uint16_t language = 0;
  std::span<const std::uint8_t> data;
};

/// Writes a pack from entries (respack's side). Entries are sorted by (type, name, language).
std::vector<std::uint8_t> WritePack(std::vector<Entry> entries, const std::vector<std::vector<std::uint8_t>>& payloads);

/// A validated view of a pack held in memory elsewhere (the module's embedded bytes).
class Pack {
 public:
  /// Checks the whole pack; on failure returns nothing and sets *error to a clear message.
  static std::optional<Pack> Open(std::span<const std::uint8_t> bytes, std::string* error);
  /// The entry of that type and name, any language; null when there is none.
  const Entry* Find(const Key& type, const Key& name) const;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace platform::resources
