// Helpers shared by the COM layer's sources.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/text.h"
#include "platform/com/com.h"

namespace platform::com::internal {

/// A CoTaskMemAlloc'd copy of text.
inline LPOLESTR TaskString(std::wstring_view text) {
  auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!p) return nullptr;
  std::memcpy(p, text.data(), text.size() * sizeof(wchar_t));
  p[text.size()] = 0;
  return p;
}

inline std::wstring Fold(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = platform::ToLowerChar(c);
  return out;
}

inline bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (platform::ToLowerChar(a[i]) != platform::ToLowerChar(b[i])) return false;
  return true;
}

/// Owns one reference to an interface.
template <class T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  explicit Ref(T* q, bool add = true) : p(q) {
    if (p && add) p->AddRef();
  }
  Ref(const Ref& o) : Ref(o.p) {}
  Ref& operator=(const Ref& o) {
    if (o.p) o.p->AddRef();
    if (p) p->Release();
    p = o.p;
    return *this;
  }
  ~Ref() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  T* get() const { return p; }
  T** out() {
    if (p) p->Release();
    p = nullptr;
    return &p;
  }
};

}  // namespace platform::com::internal
