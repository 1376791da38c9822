// The keyed lists of a settings tree node. A node holds few keys (a handful of values, a
// list or two of children), and a study holds tens of thousands of nodes: a sorted vector
// of (key, value) pairs costs one allocation per list instead of one per entry, and its
// keys are shared texts, so that the ten-thousandth "Value" key is a reference count and
// not a fresh copy of the text. The order is the text's code point order, as the settings
// text writes its entries.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/znq/znq_string.h"

namespace settings_tree {

/// The name of a value, array or child list: an immutable text shared by every copy.
/// Made from the same text on one thread, keys mostly share one text (a small cache of
/// recent keys per thread), so building a tree allocates no text per entry.
class SettingsKey {
 public:
  /// The empty key.
  SettingsKey() noexcept = default;
  explicit SettingsKey(std::wstring_view text);
  SettingsKey(const SettingsKey& other) noexcept : m_rep(other.m_rep) { Retain(m_rep); }
  SettingsKey(SettingsKey&& other) noexcept : m_rep(std::exchange(other.m_rep, nullptr)) {}
  SettingsKey& operator=(const SettingsKey& other) noexcept {
    Retain(other.m_rep);
    Release(std::exchange(m_rep, other.m_rep));
    return *this;
  }
  SettingsKey& operator=(SettingsKey&& other) noexcept {
    std::swap(m_rep, other.m_rep);
    return *this;
  }
  ~SettingsKey() { Release(m_rep); }

  const CZNQString& text() const noexcept { return m_rep ? m_rep->text : Empty(); }
  const std::wstring& str() const noexcept { return text().str(); }
  const wchar_t* c_str() const noexcept { return text().c_str(); }
  std::wstring_view view() const noexcept { return m_rep ? std::wstring_view(m_rep->text.str()) : std::wstring_view(); }
  operator const CZNQString&() const noexcept { return text(); }  // NOLINT: reads as the text it names
  bool empty() const noexcept { return text().empty(); }

  /// The answer of `test` on the key's text, worked out once per shared text: the settings
  /// writer asks of every entry whether its key is an element name. One test only may use it.
  template <class Test>
  bool Cached(Test test) const {
    if (!m_rep) return test(std::wstring_view());
    signed char known = m_rep->tested.load(std::memory_order_relaxed);
    if (known < 0) {
      known = test(view()) ? 1 : 0;
      m_rep->tested.store(known, std::memory_order_relaxed);  // racing threads store the same answer
    }
    return known == 1;
  }

  friend bool operator==(const SettingsKey& a, const SettingsKey& b) noexcept {
    return a.m_rep == b.m_rep || a.view() == b.view();
  }
  friend std::strong_ordering operator<=>(const SettingsKey& a, const SettingsKey& b) noexcept {
    return a.m_rep == b.m_rep ? std::strong_ordering::equal : a.view().compare(b.view()) <=> 0;
  }

  /// Shared text and its count of holders (the per-thread cache holds one too).
  struct Rep {
    std::atomic<std::size_t> holders;
    CZNQString text;
    std::atomic<signed char> tested{-1};  // Cached's answer; -1 before it is asked
  };

 private:
  static const CZNQString& Empty() noexcept;
  static void Retain(Rep* rep) noexcept {
    if (rep) rep->holders.fetch_add(1, std::memory_order_relaxed);
  }
  static void Release(Rep* rep) noexcept {
    if (rep && rep->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete rep;
  }
  friend struct KeyCache;

  Rep* m_rep = nullptr;  // null: the empty key
};

/// What a lookup takes: the key's text, however the caller holds it.
struct KeyText {
  std::wstring_view text;
  KeyText(const wchar_t* s) : text(s ? std::wstring_view(s) : std::wstring_view()) {}  // NOLINT
  KeyText(const std::wstring& s) noexcept : text(s) {}                                   // NOLINT
  KeyText(const CZNQString& s) noexcept : text(s.str()) {}                               // NOLINT
  KeyText(std::wstring_view s) noexcept : text(s) {}                                     // NOLINT
  KeyText(const SettingsKey& k) noexcept : text(k.view()) {}                             // NOLINT
};

/// Entries in key order, each key once; the parts of std::map the tree's users need.
/// Unlike std::map, inserting or erasing a key moves the other entries: a reference to an
/// entry is valid only until the next key is added or removed (the entry's own value, a
/// child list, keeps its elements where they are when the entries move).
template <class V>
class SettingsMap {
 public:
  using key_type = SettingsKey;
  using mapped_type = V;
  using value_type = std::pair<SettingsKey, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  iterator begin() noexcept { return m_items.begin(); }
  iterator end() noexcept { return m_items.end(); }
  const_iterator begin() const noexcept { return m_items.begin(); }
  const_iterator end() const noexcept { return m_items.end(); }
  std::size_t size() const noexcept { return m_items.size(); }
  bool empty() const noexcept { return m_items.empty(); }
  void clear() noexcept { m_items.clear(); }
  void reserve(std::size_t n) { m_items.reserve(n); }
  void swap(SettingsMap& other) noexcept { m_items.swap(other.m_items); }

  iterator find(KeyText key) {
    const auto at = LowerBound(key.text);
    return at != m_items.end() && at->first.view() == key.text ? at : m_items.end();
  }
  const_iterator find(KeyText key) const { return const_cast<SettingsMap*>(this)->find(key); }
  std::size_t count(KeyText key) const { return find(key) == end() ? 0 : 1; }
  bool contains(KeyText key) const { return find(key) != end(); }

  V& at(KeyText key) {
    const auto it = find(key);
    if (it == end()) throw std::out_of_range("settings key not found");
    return it->second;
  }
  const V& at(KeyText key) const { return const_cast<SettingsMap*>(this)->at(key); }

  /// The value of the key, added empty when absent.
  V& operator[](KeyText key) { return Slot(key.text, nullptr); }
  /// The same, sharing the given key's text when it is added.
  V& operator[](const SettingsKey& key) { return Slot(key.view(), &key); }

  std::size_t erase(KeyText key) {
    const auto it = find(key);
    if (it == end()) return 0;
    m_items.erase(it);
    return 1;
  }
  iterator erase(const_iterator it) { return m_items.erase(it); }

  friend bool operator==(const SettingsMap& a, const SettingsMap& b) { return a.m_items == b.m_items; }

 private:
  // True when `a` orders before `b` (the text's code point order). Keys mostly differ in their
  // first character, which settles the order without a call to compare the whole texts: a
  // row's dozen lookups by name are a good part of reading a study.
  static bool Before(std::wstring_view a, std::wstring_view b) noexcept {
    if (!a.empty() && !b.empty() && a.front() != b.front())
      return std::char_traits<wchar_t>::lt(a.front(), b.front());
    return a.compare(b) < 0;
  }

  iterator LowerBound(std::wstring_view text) {
    // Few keys: a linear walk beats halving, and entries mostly arrive in order.
    if (m_items.size() <= 8) {
      auto it = m_items.begin();
      while (it != m_items.end() && Before(it->first.view(), text)) ++it;
      return it;
    }
    std::size_t lo = 0, hi = m_items.size();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (Before(m_items[mid].first.view(), text))
        lo = mid + 1;
      else
        hi = mid;
    }
    return m_items.begin() + static_cast<std::ptrdiff_t>(lo);
  }

  V& Slot(std::wstring_view text, const SettingsKey* shared) {
    // Entries written in key order (a file being read, most savers) go on at the end.
    if (m_items.empty() || Before(m_items.back().first.view(), text)) {
      m_items.emplace_back(shared ? *shared : SettingsKey(text), V());
      return m_items.back().second;
    }
    const auto at = LowerBound(text);
    if (at != m_items.end() && at->first.view() == text) return at->second;
    return m_items.emplace(at, shared ? *shared : SettingsKey(text), V())->second;
  }

  std::vector<value_type> m_items;
};

}  // namespace settings_tree
