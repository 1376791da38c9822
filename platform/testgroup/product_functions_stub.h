// Product-dependent functions for tests that answer nothing: no module path, empty folders and
// texts, no variant and no registry key, help requests ignored. A test overrides what it needs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/product_functions.h"

namespace tarnwell_test {

class ProductFunctionsStub : public platform::core::IZNQProductDependentFunctions {
 public:
  long GetModulePath(const std::wstring&, std::wstring&) override { return 1; }
  std::wstring InstallationFolder() override { return {}; }
  std::wstring BinFolder() override { return {}; }
  std::wstring VersionText() override { return {}; }
  std::wstring ProductName() override { return {}; }
  void ShowHelp(std::uint64_t, const std::wstring&) override {}
  bool GetProductVariant(int&) override { return false; }
  long GetRegistryKey(std::wstring&) override { return 1; }
};

}  // namespace tarnwell_test
