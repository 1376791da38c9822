// Pack layout (little-endian): "TWRS", u32 version 1, u32 entry count, then 40-byte entries
// { u32 type id, u32 type name offset, u32 type name length, u32 id, u32 name offset,
//   u32 name length, u16 language, u16 reserved, u32 reserved, u32 data offset, u32 data length },
// then names and payloads. Offsets count from the start of the pack.
#include "platform/resources/pack.h"

#include <algorithm>
#include <cstring>

namespace platform::resources {

namespace {

// Writes resource entries into one byte block and reads such a block back as a list of entries
// that can be searched. WritePack sorts the entries, leaves room for the table, appends names and
// payloads behind it and fills in each record once its offsets are known. Pack::Open goes the
// other way: it checks the header and every slice before it builds an entry, and Find then
// searches that list. The entries' data stays a view into the caller's bytes, so those bytes must
// outlive the Pack.
constexpr std::size_t kHeader = 12;
constexpr std::size_t kEntry = 40;
constexpr std::uint32_t kVersion = 1;
// 1,048,576 entries; Open tests the count against this before it reserves memory for them.
constexpr std::uint32_t kMaxEntries = 1u << 20;

// Put together byte by byte, so neither the alignment of p nor the host's byte order matters: 2C
// 01 00 00 gives 300. The caller makes sure that four bytes are there.
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

bool Less(const Key& a, const Key& b) {
  // Numbers before names, as the platform orders them.
  if (a.name.empty() != b.name.empty()) return a.name.empty();
  return a.name.empty() ? a.id < b.id : a.name < b.name;
}

}  // namespace

// Only ASCII letters are folded; the UTF-8 bytes of other letters stay, so "é" and "É" are
// different names. The id stays 0, which matters because the key comparison looks at both fields.
Key Key::Name(std::string_view n) {
  Key k;
  k.name.assign(n);
  for (auto& c : k.name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

// payloads[i] belongs to entries[i] in the caller's order, so there must be a payload for each
// entry. The bytes come from payloads; the data member of the entries is not read.
std::vector<std::uint8_t> WritePack(std::vector<Entry> entries, const std::vector<std::vector<std::uint8_t>>& payloads) {
  // Indices are sorted instead of the entries, so that an entry and its payload stay paired.
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const Entry& a = entries[x];
    const Entry& b = entries[y];
    if (!(a.type == b.type)) return Less(a.type, b.type);
    if (!(a.name == b.name)) return Less(a.name, b.name);
    return a.language < b.language;
  });
  std::vector<std::uint8_t> out{'T', 'W', 'R', 'S'};
  Put32(out, kVersion);
  Put32(out, static_cast<std::uint32_t>(entries.size()));
  const std::size_t table = out.size();
  // The table gets its full size first, so the offsets that append returns are final.
  out.resize(table + kEntry * entries.size());
  auto append = [&out](const void* p, std::size_t n) {
    const std::size_t at = out.size();
    out.insert(out.end(), static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
    return static_cast<std::uint32_t>(at);
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Entry& e = entries[order[k]];
    const auto& payload = payloads[order[k]];
    const std::size_t at = table + kEntry * k;
    std::vector<std::uint8_t> rec;
    // A named key is written with id 0, so that the key Open rebuilds equals the one Key::Name
    // makes.
    Put32(rec, e.type.name.empty() ? e.type.id : 0);
    Put32(rec, e.type.name.empty() ? 0 : append(e.type.name.data(), e.type.name.size()));
    Put32(rec, static_cast<std::uint32_t>(e.type.name.size()));
    Put32(rec, e.name.name.empty() ? e.name.id : 0);
    Put32(rec, e.name.name.empty() ? 0 : append(e.name.name.data(), e.name.name.size()));
    Put32(rec, static_cast<std::uint32_t>(e.name.name.size()));
    Put16(rec, e.language);
    Put16(rec, 0);
    Put32(rec, 0);
    Put32(rec, append(payload.data(), payload.size()));
    Put32(rec, static_cast<std::uint32_t>(payload.size()));
    // The record is copied in by index only now, because append can move the buffer. Its fields
    // add up to the 40 bytes of kEntry.
    std::memcpy(out.data() + at, rec.data(), kEntry);
  }
  return out;
}

std::optional<Pack> Pack::Open(std::span<const std::uint8_t> bytes, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<Pack> {
    if (error) *error = "damaged resource pack: " + std::move(why);
    return std::nullopt;
  };
  if (bytes.size() < kHeader) return fail("shorter than its header");
  if (std::memcmp(bytes.data(), "TWRS", 4) != 0) return fail("wrong magic");
  if (Get32(bytes.data() + 4) != kVersion) return fail("unknown version " + std::to_string(Get32(bytes.data() + 4)));
  const std::uint32_t count = Get32(bytes.data() + 8);
  if (count > kMaxEntries || kHeader + static_cast<std::uint64_t>(count) * kEntry > bytes.size())
    return fail("entry table runs past the end");
  auto slice = [&](std::uint32_t off, std::uint32_t len, std::span<const std::uint8_t>* out) {
    // Added in 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and pass.
    if (static_cast<std::uint64_t>(off) + len > bytes.size()) return false;
    *out = bytes.subspan(off, len);
    return true;
  };
  Pack pack;
  pack.entries_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* r = bytes.data() + kHeader + static_cast<std::size_t>(i) * kEntry;
    Entry e;
    std::span<const std::uint8_t> tname, name;
    if (!slice(Get32(r + 4), Get32(r + 8), &tname) || !slice(Get32(r + 16), Get32(r + 20), &name) ||
        !slice(Get32(r + 32), Get32(r + 36), &e.data))
      return fail("entry " + std::to_string(i) + " points outside the pack");
    e.type.id = Get32(r);
    e.type.name.assign(tname.begin(), tname.end());
    e.name.id = Get32(r + 12);
    e.name.name.assign(name.begin(), name.end());
    e.language = Get16(r + 24);
    pack.entries_.push_back(std::move(e));
  }
  return pack;
}

// Gives the first match in table order, which in a pack from WritePack is the lowest language
// number. The pointer goes into entries_ and lasts no longer than the Pack.
const Entry* Pack::Find(const Key& type, const Key& name) const {
  for (const auto& e : entries_)
    if (e.type == type && e.name == name) return &e;
  return nullptr;
}

}  // namespace platform::resources
