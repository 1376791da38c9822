// Walking registry keys: a key with a shared handle, an iterator over the direct sub-keys of a
// key, a depth-first iterator over every key below one, and a reader of string values. Registry
// failures are never reported: a key that cannot be opened is an empty key, a key whose
// sub-keys cannot be counted has none, a value that cannot be read is an empty string.
#pragma once

#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/registry/registry.h"

namespace registry::details {

/// A key's name (relative to its parent) and its open handle, shared by every copy and closed
/// when the last copy goes. The empty key (no name, no handle) stands for one that did not open.
struct key {
  std::wstring name;
  std::shared_ptr<HKEY__> handle;
  HKEY get() const { return handle.get(); }
  bool empty() const { return !handle; }
};

/// A key that is never closed (a hive).
key root_key(HKEY hive);
/// The sub-key name of parent, opened with access; the empty key on failure.
key open_subkey(HKEY parent, const std::wstring& name, REGSAM access);
/// The string value (null characters at its end removed; the type is not looked at); empty on failure.
std::wstring read_string_value(const key& k, const std::wstring& value_name);
/// The same read of an open handle, telling a failed read (nullopt) from an empty value.
std::optional<std::wstring> query_string_value(HKEY handle, const std::wstring& value_name);

/// The increment is the one operation a derived iterator supplies; the rest follows from it.
template <class Derived, class Value>
class iterator_facade {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = const Value*;
  using reference = const Value&;
  virtual ~iterator_facade() = default;
  Derived& operator++() {
    increment();
    return static_cast<Derived&>(*this);
  }

 protected:
  virtual void increment() = 0;
};

/// The direct sub-keys of a key, in index order, each opened with the access mask. The count
/// is read once, when the iterator is made. Using the end iterator throws "iterator unavailable".
class key_iterator : public iterator_facade<key_iterator, key> {
 public:
  /// The end.
  key_iterator() = default;
  key_iterator(const key& parent, REGSAM access);
  const key& operator*() const;
  const key* operator->() const { return &**this; }
  /// Same parent handle and same index (any two ends are equal).
  bool operator==(const key_iterator& o) const {
    return parent_.handle == o.parent_.handle && index_ == o.index_;
  }
  /// The shared end of every walk.
  static const key_iterator& end();

 protected:
  void increment() override;

 private:
  void open_current();
  void become_end();
  key parent_;
  REGSAM access_ = 0;
  DWORD count_ = 0;
  long index_ = -1;
  key current_;
};

/// Key iterator of the sub-keys of k; the end when there are none.
key_iterator subkeys(const key& k, REGSAM access);

struct dfs {};

/// Every key below a root, depth first in pre-order: a key, then its sub-tree, then its next
/// sibling. The root itself is not visited.
template <class Order>
class tree_iterator;

template <>
class tree_iterator<dfs> : public iterator_facade<tree_iterator<dfs>, key> {
 public:
  tree_iterator() = default;
  tree_iterator(const key& root, REGSAM access);
  const key& operator*() const;
  const key* operator->() const { return &**this; }
  bool operator==(const tree_iterator& o) const;
  bool at_end() const { return stack_.empty(); }

 protected:
  void increment() override;

 private:
  std::deque<key_iterator> stack_;
  REGSAM access_ = 0;
};

}  // namespace registry::details
