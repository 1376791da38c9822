// The product's settings in the registry: reading a setting (user first, then machine),
// writing the language, clearing the list of network computers, and the small key layer
// (shared key handles, a reverse sub-key iterator) these rest on.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/registry/registry.h"

namespace pathora::internal {

namespace registry {

/// An open registry key; copies share the handle, the last owner closes it. A key whose
/// opening or creation failed holds no handle and an empty name.
class key {
 public:
  key() = default;
  /// Opens parent\sub_key with the access mask.
  static key open(HKEY parent, const std::wstring& sub_key, REGSAM access);
  /// Opens parent\sub_key, creating it when missing.
  static key create(HKEY parent, const std::wstring& sub_key, REGSAM access);

  HKEY handle() const { return handle_.get(); }
  const std::wstring& name() const { return name_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  key(std::wstring name, HKEY handle);

  std::wstring name_;
  std::shared_ptr<std::remove_pointer_t<HKEY>> handle_;
};

namespace details {

/// Gives a derived iterator the usual operators from dereference(), increment() and equal().
template <class Derived, class Value>
class iterator_facade {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = const Value*;
  using reference = const Value&;

  reference operator*() const { return self().dereference(); }
  pointer operator->() const { return &self().dereference(); }
  Derived& operator++() {
    self().increment();
    return self();
  }
  friend bool operator==(const Derived& a, const Derived& b) { return a.equal(b); }

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
  Derived& self() { return static_cast<Derived&>(*this); }
};

/// Walks the direct sub-keys of a parent from the highest index down to 0, so keys can be
/// deleted while walking. Each sub-key is opened with the given access (a sub-key that cannot
/// be opened is current without a handle).
class reverse_key_iterator : public iterator_facade<reverse_key_iterator, key> {
 public:
  /// The end iterator.
  reverse_key_iterator() = default;
  reverse_key_iterator(const key& parent, REGSAM access);
  virtual ~reverse_key_iterator() = default;
  reverse_key_iterator(const reverse_key_iterator&) = default;
  reverse_key_iterator& operator=(const reverse_key_iterator&) = default;
  reverse_key_iterator(reverse_key_iterator&&) = default;
  reverse_key_iterator& operator=(reverse_key_iterator&&) = default;

  /// Moves to the next lower index; throws std::logic_error("iterator unavailable") at the end.
  virtual void increment();
  const key& dereference() const { return current_; }
  bool equal(const reverse_key_iterator& other) const;

 private:
  bool at_end() const { return !parent_ && position_ == -1; }
  void become_end();
  bool load(DWORD index);

  int position_ = -1;  // current index + 1, or -1 at the end
  key parent_;
  key current_;
  REGSAM access_ = 0;
};

}  // namespace details
}  // namespace registry

/// The product setting: HKEY_CURRENT_USER first, HKEY_LOCAL_MACHINE when the user's value is
/// absent or empty; trailing NULs dropped; empty when neither holds one.
std::wstring ReadProductRegistryString(const wchar_t* value_name);

/// Stores the language value (REG_SZ) under the user's product key; null does nothing.
void WriteLanguageSetting(const wchar_t* value);

/// Deletes every key below the user's NetComputers key (created when missing); keys that cannot
/// be opened or deleted stay. Answers 1.
int DeleteNetComputers();

}  // namespace pathora::internal
