// Registry key iteration over the registry store.
#include "launch/registry/registry_iteration.h"

#include <algorithm>
#include <vector>

namespace registry::details {

namespace {

std::shared_ptr<HKEY__> own_handle(HKEY h) {
  return std::shared_ptr<HKEY__>(h, [](HKEY k) { RegCloseKey(k); });
}

}  // namespace

key root_key(HKEY hive) {
  return key{L"", std::shared_ptr<HKEY__>(hive, [](HKEY) {})};
}

key open_subkey(HKEY parent, const std::wstring& name, REGSAM access) {
  HKEY h = nullptr;
  if (!parent || RegOpenKeyExW(parent, name.c_str(), 0, access, &h) != ERROR_SUCCESS) return {};
  return key{name, own_handle(h)};
}

std::optional<std::wstring> query_string_value(HKEY handle, const std::wstring& value_name) {
  if (!handle) return std::nullopt;
  std::vector<wchar_t> buffer(260);
  DWORD bytes = static_cast<DWORD>(buffer.size() * 2);
  LSTATUS rc = RegQueryValueExW(handle, value_name.c_str(), nullptr, nullptr,
                                reinterpret_cast<BYTE*>(buffer.data()), &bytes);
  if (rc == ERROR_MORE_DATA) {
    buffer.assign(bytes / 2 + 1, L'\0');
    bytes = static_cast<DWORD>((buffer.size() - 1) * 2);
    rc = RegQueryValueExW(handle, value_name.c_str(), nullptr, nullptr,
                          reinterpret_cast<BYTE*>(buffer.data()), &bytes);
  }
  if (rc != ERROR_SUCCESS) return std::nullopt;
  std::wstring out(buffer.data(), std::min<std::size_t>(bytes / 2, buffer.size()));
  while (!out.empty() && out.back() == L'\0') out.pop_back();
  return out;
}

std::wstring read_string_value(const key& k, const std::wstring& value_name) {
  return query_string_value(k.get(), value_name).value_or(std::wstring());
}

key_iterator::key_iterator(const key& parent, REGSAM access) : access_(access) {
  if (parent.empty()) return;
  DWORD count = 0;
  if (RegQueryInfoKeyW(parent.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
      count == 0)
    return;
  parent_ = parent;
  count_ = count;
  index_ = 0;
  open_current();
}

void key_iterator::open_current() {
  wchar_t name[256];
  DWORD length = 256;
  if (RegEnumKeyExW(parent_.get(), static_cast<DWORD>(index_), name, &length, nullptr, nullptr, nullptr,
                    nullptr) != ERROR_SUCCESS) {
    become_end();
    return;
  }
  // A sub-key that does not open still takes its place, as the empty key.
  current_ = open_subkey(parent_.get(), std::wstring(name, length), access_);
}

void key_iterator::become_end() {
  parent_ = {};
  current_ = {};
  index_ = -1;
}

const key& key_iterator::operator*() const {
  if (index_ < 0) throw std::out_of_range("iterator unavailable");
  return current_;
}

void key_iterator::increment() {
  if (index_ < 0) throw std::out_of_range("iterator unavailable");
  ++index_;
  if (static_cast<DWORD>(index_) >= count_) {
    become_end();
    return;
  }
  open_current();
}

const key_iterator& key_iterator::end() {
  static const key_iterator the_end;
  return the_end;
}

key_iterator subkeys(const key& k, REGSAM access) { return key_iterator(k, access); }

tree_iterator<dfs>::tree_iterator(const key& root, REGSAM access) : access_(access) {
  key_iterator first = subkeys(root, access);
  if (!(first == key_iterator::end())) stack_.push_back(first);
}

const key& tree_iterator<dfs>::operator*() const {
  if (stack_.empty()) throw std::out_of_range("iterator unavailable");
  return *stack_.back();
}

bool tree_iterator<dfs>::operator==(const tree_iterator& o) const {
  if (stack_.empty() || o.stack_.empty()) return stack_.empty() == o.stack_.empty();
  return stack_.back() == o.stack_.back();
}

void tree_iterator<dfs>::increment() {
  if (stack_.empty()) throw std::out_of_range("iterator unavailable");
  key_iterator below = subkeys(*stack_.back(), access_);
  ++stack_.back();
  if (stack_.back() == key_iterator::end()) stack_.pop_back();
  if (!(below == key_iterator::end())) stack_.push_back(below);
}

}  // namespace registry::details
