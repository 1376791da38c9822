// The stand-in product-dependent functions: the bin folder is the running program's folder
// (or TARNWELL_BIN_DIR), the installation folder its parent; name, version, variant and
// registry key are settable, and help requests are recorded.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/product_functions.h"

namespace standin {

class StandinProductFunctions : public platform::core::IZNQProductDependentFunctions {
 public:
  StandinProductFunctions();
  long GetModulePath(const std::wstring& module, std::wstring& path) override;
  std::wstring InstallationFolder() override;
  std::wstring BinFolder() override;
  std::wstring VersionText() override;
  std::wstring ProductName() override;
  std::wstring ProductNameBranded() override { return L"Tarnwell 2026"; }
  void ShowHelp(std::uint64_t topic, const std::wstring& name) override;
  /// 8 unless set; none after SetProductVariant(std::nullopt-like -1).
  bool GetProductVariant(int& variant) override;
  long GetRegistryKey(std::wstring& key) override;

  /// A variant below 0 reports none.
  void SetProductVariant(int variant);
  void SetRegistryKey(std::wstring key);
  std::vector<std::pair<std::uint64_t, std::wstring>> help_requests() const;

 private:
  mutable std::mutex mutex_;
  std::wstring bin_;
  int variant_ = 8;
  std::wstring key_ = L"SOFTWARE\\UVEK\\PELTAR_Halvex 2026";
  std::vector<std::pair<std::uint64_t, std::wstring>> help_;
};

}  // namespace standin
