// Shared key texts: a small cache per thread of the keys made last, so that a tree of many
// nodes with the same few names shares one text per name. The cache holds a bounded number
// of short keys; any other key simply owns its text.
#include "fileio/settings_map.h"

#include <array>
#include <cstdint>

namespace settings_tree {

namespace {
// Keys are names such as "Value" or "ProjectUUID"; a longer text is rare and not kept.
constexpr std::size_t kCachedLength = 48;
constexpr std::size_t kSlots = 256;

std::size_t Hash(std::wstring_view text) noexcept {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const wchar_t c : text) h = (h ^ static_cast<std::uint32_t>(c)) * 1099511628211ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}
}  // namespace

// Set when this thread's cache is gone (keys made while the thread ends own their text).
static thread_local bool t_cacheGone = false;

struct KeyCache {
  std::array<SettingsKey::Rep*, kSlots> slots{};
  ~KeyCache() {
    for (SettingsKey::Rep* rep : slots) SettingsKey::Release(rep);
    t_cacheGone = true;
  }

  SettingsKey::Rep* Get(std::wstring_view text) {
    SettingsKey::Rep*& slot = slots[Hash(text) % kSlots];
    if (slot && slot->text.str() == text) {
      SettingsKey::Retain(slot);
      return slot;
    }
    auto* rep = new SettingsKey::Rep{{2}, CZNQString(text)};  // the key and the cache
    SettingsKey::Release(slot);
    slot = rep;
    return rep;
  }
};

SettingsKey::SettingsKey(std::wstring_view text) {
  if (text.empty()) return;
  if (text.size() > kCachedLength || t_cacheGone) {
    m_rep = new Rep{{1}, CZNQString(text)};
    return;
  }
  thread_local KeyCache cache;
  m_rep = cache.Get(text);
}

const CZNQString& SettingsKey::Empty() noexcept {
  static const CZNQString empty;
  return empty;
}

}  // namespace settings_tree
