// An index from texts to values for the component tree's look-ups by guid and by name: the
// texts are viewed in place (the records own them), the entries lie in one open-addressed
// table (no allocation per entry, and a look-up reads one run of neighbouring slots), and the
// first entry of a text wins.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

template <class T>
class TextIndex {
 public:
  std::size_t size() const { return size_; }
  void clear() {
    slots_.clear();
    size_ = 0;
  }
  /// Room for n entries without growing.
  void reserve(std::size_t n) {
    if (Capacity(n) > slots_.size()) Rehash(Capacity(n));
  }
  /// Adds the entry unless the text is listed already (the listed entry stays); whether it was added.
  bool emplace(std::wstring_view key, T value) {
    if (Capacity(size_ + 1) > slots_.size()) Rehash(std::max<std::size_t>(Capacity(size_ + 1), slots_.size() * 2));
    const std::size_t h = Hash(key);
    for (std::size_t i = h & Mask();; i = (i + 1) & Mask()) {
      Slot& s = slots_[i];
      if (!s.key.data()) {
        s = Slot{key, std::move(value), h};
        ++size_;
        return true;
      }
      if (s.hash == h && s.key == key) return false;
    }
  }
  /// The value listed for the text; null when none is.
  const T* find(std::wstring_view key) const {
    if (slots_.empty()) return nullptr;
    const std::size_t h = Hash(key);
    for (std::size_t i = h & Mask();; i = (i + 1) & Mask()) {
      const Slot& s = slots_[i];
      if (!s.key.data()) return nullptr;
      if (s.hash == h && s.key == key) return &s.value;
    }
  }
  /// Removes the text's entry; whether there was one.
  bool erase(std::wstring_view key) {
    if (slots_.empty()) return false;
    const std::size_t h = Hash(key);
    std::size_t i = h & Mask();
    for (;; i = (i + 1) & Mask()) {
      if (!slots_[i].key.data()) return false;
      if (slots_[i].hash == h && slots_[i].key == key) break;
    }
    // The entries after the hole that belong before it move back, so that no search stops early.
    for (std::size_t j = (i + 1) & Mask();; j = (j + 1) & Mask()) {
      Slot& s = slots_[j];
      if (!s.key.data()) break;
      const std::size_t home = s.hash & Mask();
      if (((j - home) & Mask()) >= ((j - i) & Mask())) {
        slots_[i] = std::move(s);
        i = j;
      }
    }
    slots_[i] = Slot{};
    --size_;
    return true;
  }

 private:
  struct Slot {
    std::wstring_view key;  // no data: an empty slot (a record's empty text still has data)
    T value{};
    std::size_t hash = 0;
  };
  static std::size_t Hash(std::wstring_view key) { return std::hash<std::wstring_view>{}(key); }
  // At most half the slots in use, a power of two.
  static std::size_t Capacity(std::size_t n) {
    std::size_t c = 16;
    while (c < 2 * n) c *= 2;
    return c;
  }
  std::size_t Mask() const { return slots_.size() - 1; }
  void Rehash(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    for (Slot& s : old) {
      if (!s.key.data()) continue;
      std::size_t i = s.hash & Mask();
      while (slots_[i].key.data()) i = (i + 1) & Mask();
      slots_[i] = std::move(s);
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};
