#include "identity/internal/product_registry.h"

#include <algorithm>
#include <cwchar>
#include <limits>
#include <stdexcept>
#include <vector>

#include "identity/constants.h"

namespace pathora::internal {

namespace registry {

key::key(std::wstring name, HKEY handle)
    : name_(std::move(name)), handle_(handle, [](HKEY h) { RegCloseKey(h); }) {}

key key::open(HKEY parent, const std::wstring& sub_key, REGSAM access) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(parent, sub_key.c_str(), 0, access, &handle) != ERROR_SUCCESS || !handle) return key();
  return key(sub_key, handle);
}

key key::create(HKEY parent, const std::wstring& sub_key, REGSAM access) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(parent, sub_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS ||
      !handle)
    return key();
  return key(sub_key, handle);
}

namespace details {

namespace {
// The registry's longest key name plus its NUL.
constexpr DWORD kMaxKeyNameChars = 256;
}  // namespace

reverse_key_iterator::reverse_key_iterator(const key& parent, REGSAM access)
    : parent_(parent), access_(access) {
  DWORD count = 0;
  if (!parent_ ||
      RegQueryInfoKeyW(parent_.handle(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
      count == 0 || count > static_cast<DWORD>(std::numeric_limits<int>::max()) || !load(count - 1)) {
    become_end();
    return;
  }
  position_ = static_cast<int>(count);
}

void reverse_key_iterator::increment() {
  if (!parent_ || position_ <= 0) throw std::logic_error("iterator unavailable");
  if (position_ == 1 || !load(static_cast<DWORD>(position_ - 2))) {
    become_end();
    return;
  }
  --position_;
}

bool reverse_key_iterator::equal(const reverse_key_iterator& other) const {
  if (at_end() || other.at_end()) return at_end() == other.at_end();
  return parent_.handle() == other.parent_.handle() && position_ == other.position_;
}

void reverse_key_iterator::become_end() {
  parent_ = key();
  current_ = key();
  position_ = -1;
}

bool reverse_key_iterator::load(DWORD index) {
  wchar_t name[kMaxKeyNameChars] = {};
  DWORD length = kMaxKeyNameChars;
  if (RegEnumKeyExW(parent_.handle(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
      ERROR_SUCCESS)
    return false;
  current_ = key::open(parent_.handle(), std::wstring(name, length), access_);
  return true;
}

}  // namespace details
}  // namespace registry

namespace {

std::wstring ReadFrom(HKEY root, const wchar_t* value_name) {
  const registry::key product = registry::key::open(root, build::kSoftName, KEY_READ);
  if (!product) return {};
  std::vector<wchar_t> buffer(260, L'\0');
  DWORD bytes = static_cast<DWORD>(buffer.size() * 2);
  LSTATUS rc = RegQueryValueExW(product.handle(), value_name, nullptr, nullptr,
                                reinterpret_cast<BYTE*>(buffer.data()), &bytes);
  if (rc == ERROR_MORE_DATA) {
    // Rounded up, so an odd byte count still fits.
    buffer.assign((static_cast<std::size_t>(bytes) + 1) / 2, L'\0');
    bytes = static_cast<DWORD>(buffer.size() * 2);
    rc = RegQueryValueExW(product.handle(), value_name, nullptr, nullptr,
                          reinterpret_cast<BYTE*>(buffer.data()), &bytes);
  }
  if (rc != ERROR_SUCCESS) return {};
  std::size_t length = std::min<std::size_t>(bytes / 2, buffer.size());
  while (length > 0 && buffer[length - 1] == L'\0') --length;
  return std::wstring(buffer.data(), length);
}

}  // namespace

std::wstring ReadProductRegistryString(const wchar_t* value_name) {
  std::wstring value = ReadFrom(HKEY_CURRENT_USER, value_name);
  if (value.empty()) value = ReadFrom(HKEY_LOCAL_MACHINE, value_name);
  return value;
}

void WriteLanguageSetting(const wchar_t* value) {
  if (!value) return;
  const std::size_t length = std::wcslen(value);
  if (length >= std::numeric_limits<DWORD>::max() / 2) return;
  const registry::key product = registry::key::create(HKEY_CURRENT_USER, build::kSoftName,
                                                      KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
  if (!product) return;
  RegSetValueExW(product.handle(), L"LangDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>((length + 1) * 2));
}

int DeleteNetComputers() {
  using registry::details::reverse_key_iterator;
  const registry::key net_computers =
      registry::key::create(HKEY_CURRENT_USER, std::wstring(build::kSoftName) + L"\\NetComputers",
                            KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
  const reverse_key_iterator end;
  std::vector<reverse_key_iterator> stack;
  stack.emplace_back(net_computers, KEY_READ);
  while (!stack.empty()) {
    if (stack.back() == end) {
      stack.pop_back();
      if (stack.empty()) break;
      // The new top's current sub-key has no children left: it is deleted below.
    } else {
      reverse_key_iterator children(*stack.back(), KEY_READ);
      if (!(children == end)) {
        stack.push_back(std::move(children));
        continue;
      }
    }
    // Children before their parent: step past the key, then delete it through its own handle.
    const registry::key victim = *stack.back();
    ++stack.back();
    RegDeleteKeyExW(victim.handle(), L"", KEY_READ, 0);
  }
  return 1;
}

}  // namespace pathora::internal
