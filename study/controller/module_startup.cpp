// The study module's start-up steps.
#include "study/controller/module_startup.h"

#include <string>

#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/winapi/module.h"
#include "study/rsm/resource_library.h"

bool SetUpResourceLibrary() {
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  if (!functions) return false;
  std::wstring path;
  if (functions->GetModulePath(kResourceLibraryName, path) != 0) return false;
  // The module name maps to this platform's file name in the folder the lookup gave.
  SetResourceLibraryPath(platform::FromUtf8(platform::winapi::SharedObjectName(path)));
  return true;
}
