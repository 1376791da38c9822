// Opens any bytes as a resource pack and reads every entry it accepts. Every entry lies inside
// the bytes and is found by its type and name; a pack that opens is written again (as respack
// writes packs) and must open to the same entries, and a second writing gives the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/resources/pack.h"

namespace {

using fuzz_support::Check;

namespace res = platform::resources;

// A key as the writer stores it: a name, or else a number.
res::Key Stored(const res::Key& k) { return k.name.empty() ? k : res::Key{0, k.name}; }

std::vector<std::uint8_t> Rewrite(const res::Pack& pack) {
  std::vector<res::Entry> entries;
  std::vector<std::vector<std::uint8_t>> payloads;
  for (const auto& e : pack.entries()) {
    entries.push_back(res::Entry{Stored(e.type), Stored(e.name), e.language, {}});
    payloads.emplace_back(e.data.begin(), e.data.end());
  }
  return res::WritePack(std::move(entries), payloads);
}

bool SameEntry(const res::Entry& a, const res::Entry& b) {
  return Stored(a.type) == Stored(b.type) && Stored(a.name) == Stored(b.name) && a.language == b.language &&
         std::equal(a.data.begin(), a.data.end(), b.data.begin(), b.data.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto pack = res::Pack::Open({data, size}, &error);
  if (!pack) {
    Check(error.rfind("damaged resource pack: ", 0) == 0);
    return 0;
  }
  for (const auto& e : pack->entries()) {
    Check(e.data.empty() || (e.data.data() >= data && e.data.data() + e.data.size() <= data + size));
    Check(pack->Find(e.type, e.name) != nullptr);
  }

  const std::vector<std::uint8_t> written = Rewrite(*pack);
  auto again = res::Pack::Open(written, &error);
  Check(again.has_value());
  Check(again->entries().size() == pack->entries().size());
  // The writer sorts; every entry read back is one of the originals, each used once.
  std::vector<bool> used(pack->entries().size(), false);
  for (const auto& e : again->entries()) {
    bool found = false;
    for (std::size_t i = 0; i < used.size() && !found; ++i)
      if (!used[i] && SameEntry(e, pack->entries()[i])) found = used[i] = true;
    Check(found);
  }
  Check(Rewrite(*again) == written);
  return 0;
}
