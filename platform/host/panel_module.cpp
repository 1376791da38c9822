/*
 * Loads a panel module, looks up its entry point and calls it, reporting the first step that fails
 * as text in the result.
 */
#include "platform/host/panel_module.h"

#include "platform/base/text.h"
#include "platform/winapi/module.h"

namespace host {

OpenedPanel OpenPanelModule(IZNQModelViewControlContainerForActiveX& container, const std::wstring& module,
                            const std::u16string& siteName) {
  OpenedPanel out;
  out.module = LoadLibraryW(module.c_str());
  if (!out.module) {
    out.error = "cannot load " + platform::ToUtf8(module);
    return out;
  }
  auto entry = reinterpret_cast<CreateTabrixEntry>(GetProcAddress(out.module, "CreateTabrix"));
  if (!entry) {
    out.error = platform::ToUtf8(module) + " has no CreateTabrix entry";
    return out;
  }
  out.result = entry(&container, siteName.c_str(), &out.panel);
  // An answer of ok without a window counts as a failure too, so callers must test panel or error,
  // not result alone.
  if (out.result != znq_result::ok || !out.panel) {
    out.error = "CreateTabrix answered " + std::to_string(out.result);
    out.panel = nullptr;
  }
  return out;
}

}  // namespace host
