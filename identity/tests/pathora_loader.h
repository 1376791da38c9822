// Loads a copy of libPathora.so the way its callers do (dlopen, then functions by ordinal).
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/bstr.h"
#include "platform/base/text.h"

namespace pathora_test {

/// The library as the build made it.
inline std::filesystem::path BuiltLibrary() {
  return std::filesystem::path(TARNWELL_BINARY_DIR) / "bin" / "libPathora.so";
}

/// One loaded copy; unloaded on destruction.
class LoadedPathora {
 public:
  explicit LoadedPathora(const std::filesystem::path& file) {
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) ADD_FAILURE() << "cannot load " << file << ": " << ::dlerror();
    if (handle_) lookup_ = reinterpret_cast<void* (*)(int)>(::dlsym(handle_, "Pathora_ordinal"));
  }
  /// Copies the built library into folder (created) and loads the copy, which has its own statics.
  static LoadedPathora CopyInto(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(BuiltLibrary(), folder / "libPathora.so",
                               std::filesystem::copy_options::overwrite_existing);
    return LoadedPathora(folder / "libPathora.so");
  }
  LoadedPathora(LoadedPathora&& other) noexcept : handle_(other.handle_), lookup_(other.lookup_) {
    other.handle_ = nullptr;
  }
  LoadedPathora(const LoadedPathora&) = delete;
  LoadedPathora& operator=(const LoadedPathora&) = delete;
  ~LoadedPathora() {
    if (handle_) ::dlclose(handle_);
  }

  void* handle() const { return handle_; }
  void* ByOrdinal(int ordinal) const { return lookup_ ? lookup_(ordinal) : nullptr; }

  /// The function at an ordinal, typed.
  template <class Fn>
  Fn* Import(int ordinal) const {
    return reinterpret_cast<Fn*>(ByOrdinal(ordinal));
  }
  /// Calls a BSTR export without arguments and frees the result.
  std::wstring Path(int ordinal) const { return Take(Import<BSTR()>(ordinal)()); }
  /// Calls a BSTR export with a name and frees the result; "<null>" for a null BSTR.
  std::wstring Path(int ordinal, const wchar_t* name) const {
    BSTR b = Import<BSTR(const wchar_t*)>(ordinal)(name);
    return b ? Take(b) : L"<null>";
  }
  std::wstring Text(int ordinal) const { return Import<const wchar_t*()>(ordinal)(); }

  static std::wstring Take(BSTR b) { return platform::UniqueBstr(b).str(); }

 private:
  void* handle_ = nullptr;
  void* (*lookup_)(int) = nullptr;
};

}  // namespace pathora_test
