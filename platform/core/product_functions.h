// The product-dependent functions: where the product is installed, its names and texts, its
// variant and registry key, and its help. One object per process, installed by whoever starts
// the product core.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#define PLATFORM_CORE_API __attribute__((visibility("default")))

namespace platform::core {

class IZNQProductDependentFunctions {
 public:
  virtual ~IZNQProductDependentFunctions() = default;
  /// The full path of one of the product's module files (in the bin folder); 0 on success.
  virtual long GetModulePath(const std::wstring& module, std::wstring& path) = 0;
  /// The installation folder and the bin folder (no trailing separator).
  virtual std::wstring InstallationFolder() = 0;
  virtual std::wstring BinFolder() = 0;
  /// Op 8: the product's version text; op 16: the product's name.
  virtual std::wstring VersionText() = 0;
  virtual std::wstring ProductName() = 0;
  /// The product's branded name; the plain name unless a product says otherwise.
  virtual std::wstring ProductNameBranded() { return ProductName(); }
  /// Op 23: shows a help topic (number and name).
  virtual void ShowHelp(std::uint64_t topic, const std::wstring& name) = 0;
  /// Op 25: the product variant; false when none is reported.
  virtual bool GetProductVariant(int& variant) = 0;
  /// Op 31: the product's registry key path (a name, with backslashes); 0 on success.
  virtual long GetRegistryKey(std::wstring& key) = 0;
  /// Whether the product offers an image export format (see the export format numbers of the
  /// save panels); every format unless a product says otherwise. 0 when answered.
  virtual long IsImageFormatAvailable(int format, bool& available) {
    (void)format;
    available = true;
    return 0;
  }
};

/// The process's product-dependent functions; null until installed.
PLATFORM_CORE_API IZNQProductDependentFunctions* GetProductDependentFunctionsInterface();
/// Installs them (null removes them); returns the previous ones.
PLATFORM_CORE_API IZNQProductDependentFunctions* SetProductDependentFunctionsInterface(
    IZNQProductDependentFunctions* functions);

}  // namespace platform::core
