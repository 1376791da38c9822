// BSTR: a length-prefixed, NUL-terminated wide string allocated by SysAllocString
// and freed by SysFreeString, as the path exports of the identity library hand out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/export.h"
#include "platform/base/wintypes.h"

/// Copies a NUL-terminated text into a new BSTR; null for a null text or when memory runs out.
PLATFORM_BASE_API BSTR SysAllocString(const wchar_t* text);
/// Copies len characters (which may hold NULs) into a new BSTR; a null text gives len zeros.
PLATFORM_BASE_API BSTR SysAllocStringLen(const wchar_t* text, UINT len);
/// Frees a BSTR made by SysAllocString*; null is ignored.
PLATFORM_BASE_API void SysFreeString(BSTR bstr);
/// Characters in the BSTR, without the terminator; 0 for null.
PLATFORM_BASE_API UINT SysStringLen(BSTR bstr);

namespace platform {

/// Owns one BSTR and frees it on destruction.
class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(BSTR b) : b_(b) {}
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;
  UniqueBstr(UniqueBstr&& o) noexcept : b_(o.release()) {}
  UniqueBstr& operator=(UniqueBstr&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  ~UniqueBstr() { SysFreeString(b_); }

  BSTR get() const { return b_; }
  explicit operator bool() const { return b_ != nullptr; }
  BSTR release() {
    BSTR b = b_;
    b_ = nullptr;
    return b;
  }
  void reset(BSTR b = nullptr) {
    SysFreeString(b_);
    b_ = b;
  }
  /// The text; empty for a null BSTR.
  std::wstring str() const { return b_ ? std::wstring(b_, SysStringLen(b_)) : std::wstring(); }

 private:
  BSTR b_ = nullptr;
};

}  // namespace platform
