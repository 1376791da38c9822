/*
 * Reaches the identity library through one exported lookup function that turns an ordinal into an
 * address. The text getters pass their ordinal to StaticText or PathOf, which cast the address to
 * a signature, call it and copy the result into a std::wstring. The lookup pointer is resolved
 * once and shared by them all.
 */
#include "common/services/product_identity.h"

#include <mutex>

#include "common/services/module_loader.h"
#include "platform/base/bstr.h"

namespace services {
namespace {

using OrdinalLookup = void* (*)(int);

OrdinalLookup IdentityLookup() {
  static OrdinalLookup lookup = [] {
    // A copy already in the process is preferred to a search. The static keeps whatever comes out,
    // null included.
    HMODULE m = GetModuleHandleW(L"Pathora.dll");
    if (!m) m = LoadProductLibrary("Pathora.dll");
    return m ? reinterpret_cast<OrdinalLookup>(GetProcAddress(m, "Pathora_ordinal")) : nullptr;
  }();
  return lookup;
}

std::wstring StaticText(int ordinal) {
  auto fn = reinterpret_cast<const wchar_t* (*)()>(ImportIdentityOrdinal(ordinal));
  // This text is copied and not freed, unlike the BSTR that PathOf receives.
  const wchar_t* s = fn ? fn() : nullptr;
  return s ? s : L"";
}

std::wstring TakeBstr(BSTR b) {
  std::wstring out = b ? std::wstring(b) : std::wstring();
  if (b) SysFreeString(b);
  return out;
}

std::wstring PathOf(int ordinal, const std::wstring* arg) {
  // A null arg selects the signature without parameters, so passing one or not must match the
  // export behind the ordinal.
  if (arg) {
    auto fn = reinterpret_cast<BSTR (*)(const wchar_t*)>(ImportIdentityOrdinal(ordinal));
    return fn ? TakeBstr(fn(arg->c_str())) : std::wstring();
  }
  auto fn = reinterpret_cast<BSTR (*)()>(ImportIdentityOrdinal(ordinal));
  return fn ? TakeBstr(fn()) : std::wstring();
}

}  // namespace

void* ImportIdentityOrdinal(int ordinal) {
  OrdinalLookup lookup = IdentityLookup();
  return lookup ? lookup(ordinal) : nullptr;
}

std::wstring ProductName() { return StaticText(5); }
std::wstring ProductNameWithYear() { return StaticText(10); }
std::wstring ProductNameBranded() { return StaticText(60); }
std::wstring ProductSoftName() { return StaticText(13); }
std::wstring GetCommonBinDir() { return PathOf(53, nullptr); }
std::wstring GetLocalManualPath(const std::wstring& book) { return PathOf(66, &book); }
std::wstring GetOnlineManualPath(const std::wstring& book) { return PathOf(69, &book); }
std::wstring GetPlatformModulePath(const std::wstring& file) { return PathOf(14, &file); }

}  // namespace services
