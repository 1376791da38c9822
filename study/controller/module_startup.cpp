// The study module's start-up steps.
#include "study/controller/module_startup.h"

#include <string>

#include "platform/core/product_functions.h"
#include "study/rsm/resource_library.h"

bool SetUpResourceLibrary() {
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  if (!functions) return false;
  std::wstring path;
  if (functions->GetModulePath(kResourceLibraryName, path) != 0 || path.empty()) return false;
  SetResourceLibraryPath(path);
  return true;
}
