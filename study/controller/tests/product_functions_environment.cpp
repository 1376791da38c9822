// The product's functions for the whole test program, as the product core installs them before
// any panel opens: message boxes take their caption from them. A stand-in core made by a test
// finds them installed and leaves them alone.
#include <gtest/gtest.h>

#include <memory>

#include "standin/product_functions.h"

namespace {

class ProductFunctionsForTests : public ::testing::Environment {
 public:
  void SetUp() override {
    if (platform::core::GetProductDependentFunctionsInterface()) return;
    m_functions = std::make_unique<standin::StandinProductFunctions>();
    platform::core::SetProductDependentFunctionsInterface(m_functions.get());
  }
  void TearDown() override {
    if (platform::core::GetProductDependentFunctionsInterface() == m_functions.get())
      platform::core::SetProductDependentFunctionsInterface(nullptr);
    m_functions.reset();
  }

 private:
  std::unique_ptr<standin::StandinProductFunctions> m_functions;
};

[[maybe_unused]] ::testing::Environment* const g_productFunctionsForTests =
    ::testing::AddGlobalTestEnvironment(new ProductFunctionsForTests);

}  // namespace
