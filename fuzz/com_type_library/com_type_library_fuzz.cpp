// Reads any bytes as a type library; a library that reads back is walked through ITypeLib and
// ITypeInfo, and saves and reads again to the same shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/com/typelib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::com;
  std::string error;
  auto lib = ReadTypeLibBytes({data, size}, &error);
  if (!lib) {
    if (error.empty()) std::abort();
    return 0;
  }
  const auto again = SaveTypeLibBytes(*lib);
  auto back = ReadTypeLibBytes(again, &error);
  if (!back || back->types.size() != lib->types.size()) std::abort();
  ITypeLib* tl = nullptr;
  if (FAILED(CreateTypeLib(*lib, &tl))) std::abort();
  for (UINT i = 0; i < tl->GetTypeInfoCount(); ++i) {
    ITypeInfo* ti = nullptr;
    if (FAILED(tl->GetTypeInfo(i, &ti))) std::abort();
    TYPEATTR* attr = nullptr;
    ti->GetTypeAttr(&attr);
    for (UINT k = 0; k < attr->cImplTypes; ++k) {
      DWORD ref = 0;
      ITypeInfo* other = nullptr;
      if (SUCCEEDED(ti->GetRefTypeOfImplType(k, &ref)) && SUCCEEDED(ti->GetRefTypeInfo(ref, &other)))
        other->Release();
    }
    for (const auto& m : lib->types[i].members) {
      BSTR names[4] = {};
      UINT n = 0;
      if (SUCCEEDED(ti->GetNames(m.id, names, 4, &n)))
        for (UINT j = 0; j < n; ++j) SysFreeString(names[j]);
    }
    ti->ReleaseTypeAttr(attr);
    ti->Release();
  }
  tl->Release();
  return 0;
}
