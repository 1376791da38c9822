// The module's control site and activation context layer.
#include "options/stabivo/ui/control_site.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/base/message_box.h"
#include "platform/gdi/gdi.h"
#include "platform/host/button_pictures.h"
#include "platform/winapi/module.h"

namespace ocx_context {

// Makes the controls of a dialog come into being while a context built from the module's manifest
// resource is active. ControlSiteScope replaces the platform's control factory with one that sends
// each control through a context-aware site; the site creates a context, pushes it on the thread's
// stack, calls the previous factory and pops the context again. When no context can be had, a
// warning is shown and the control is created all the same. Contexts are shared pointers, so the
// stack keeps an active one alive.
struct ActivationContext {
  HMODULE module = nullptr;
  std::vector<std::uint8_t> manifest;  ///< the manifest's text as the module carries it
};

namespace {

// The contexts active on this thread, innermost last; a cookie is the stack depth it made.
std::vector<ActivationContextPtr>& ActiveStack() {
  // One stack for each thread: a context activated on one thread is not seen by ActiveActCtx on
  // another.
  thread_local std::vector<ActivationContextPtr> stack;
  return stack;
}

const int kModuleAnchor = 0;  // an address inside this module

}  // namespace

ActivationContextPtr CreateActCtxW(const ACTCTXW& request, long* error) {
  long code = 0;
  ActivationContextPtr made;
  // Both the size in this build and the default 56 are accepted. With 8-byte pointers the two are
  // equal; with 4-byte pointers the structure takes 32 bytes, and a request that keeps the default
  // still passes.
  if (request.cbSize != sizeof(ACTCTXW) && request.cbSize != 56) {
    code = kErrorInvalidParameter;
  } else if (!(request.dwFlags & kModuleValid) || !(request.dwFlags & kResourceNameValid) || !request.hModule) {
    code = kErrorInvalidParameter;
  } else if (HRSRC found = FindResourceW(request.hModule, request.lpResourceName, kManifestType); !found) {
    code = kErrorNameNotFound;
  } else {
    made = std::make_shared<ActivationContext>();
    made->module = request.hModule;
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(request.hModule, found)));
    // If the resource is found but its bytes can't be reached, the result is still a context, with
    // an empty manifest and error code 0.
    if (data) made->manifest.assign(data, data + SizeofResource(request.hModule, found));
  }
  if (error) *error = code;
  return made;
}

bool ActivateActCtx(const ActivationContextPtr& context, std::uintptr_t* cookie, long* error) {
  if (!context) {
    if (error) *error = kErrorInvalidParameter;
    return false;
  }
  ActiveStack().push_back(context);
  // The depth after the push serves as the cookie: 1 for the outermost context, 2 for one inside
  // it. 0 is thus never handed out.
  if (cookie) *cookie = ActiveStack().size();
  return true;
}

void DeactivateActCtx(std::uint32_t, std::uintptr_t cookie) {
  auto& stack = ActiveStack();
  // Deactivating a context also ends the ones activated inside it.
  if (cookie >= 1 && cookie <= stack.size()) stack.resize(cookie - 1);
}

ActivationContextPtr ActiveActCtx() {
  const auto& stack = ActiveStack();
  return stack.empty() ? nullptr : stack.back();
}

HMODULE ModuleHandle() {
  static const HMODULE module = [] {
    // The lookup goes by an address inside this code, so a library gets its own handle and not
    // that of the process. The static keeps a null result too, so the error box appears at most
    // once.
    HMODULE m = platform::winapi::ModuleOf(&kModuleAnchor);
    if (!m) ShowContextError(kErrorInvalidParameter, L"can't get module handle");
    return m;
  }();
  return module;
}

std::wstring ErrorText(long code) {
  static const std::map<long, std::wstring> texts = {
      {kErrorInvalidParameter, L"The parameter is incorrect."},
      {kErrorTypeNotFound, L"The specified resource type cannot be found in the image file."},
      {kErrorNameNotFound, L"The specified resource name cannot be found in the image file."},
  };
  auto it = texts.find(code);
  return it == texts.end() ? std::wstring() : it->second;
}

void ShowContextError(long code, const std::wstring& text) {
  std::wstring message = ErrorText(code);
  // Code 0 has no text either, so a call without a real error stays silent.
  if (message.empty()) return;
  message += L" " + text + L". Error number " + std::to_wstring(code);
  if (message.size() > 1023) message.resize(1023);  // the box's text has room for 1024 characters
  platform::MessageBoxRequest box;
  box.text = message;
  box.caption = L"ocx_context::details::error_msg";
  box.style = MB_OK | MB_ICONWARNING;
  platform::ShowMessageBox(box);
}

HWND COleControlSiteContextAware::CreateControl(const platform::winapi::ControlFactory& create, HWND dialog,
                                                const platform::resources::ControlTemplate& control, RECT position) {
  ACTCTXW request;
  request.dwFlags = kResourceNameValid | kModuleValid;
  request.lpResourceName = MAKEINTRESOURCEW(kManifestId);
  // A module set on the site takes precedence; otherwise the manifest comes from the module that
  // holds this code.
  request.hModule = module ? module : ModuleHandle();
  long error = 0;
  ActivationContextPtr context = CreateActCtxW(request, &error);
  if (!context) ShowContextError(error, L"context creation error");
  std::uintptr_t cookie = 0;
  bool active = false;
  if (context) {
    active = ActivateActCtx(context, &cookie, &error);
    if (!active) ShowContextError(error, L"context creation error");
  }
  // Deactivated and released also when the creation throws.
  struct Leave {
    bool active;
    std::uintptr_t cookie;
    ~Leave() {
      if (active) DeactivateActCtx(0, cookie);
    }
  } leave{active, cookie};
  // The guard is destroyed after the factory has returned, so the whole creation runs with the
  // context active. A null factory gives a null window.
  return create ? create(dialog, control, position) : nullptr;
}

ControlSiteScope::ControlSiteScope() : previous_(platform::winapi::GetControlFactory()) {
  platform::winapi::SetControlFactory(
      [previous = previous_](HWND dialog, const platform::resources::ControlTemplate& c, RECT px) -> HWND {
        // A fresh site for each control, so the context is created and dropped once per control.
        // The lambda holds its own copy of the previous factory and doesn't depend on the scope
        // object.
        COleControlSiteContextAware site;
        return site.CreateControl(previous, dialog, c, px);
      });
}

// Nested scopes have to end in reverse order, as local variables do, because each one puts back
// the factory it found.
ControlSiteScope::~ControlSiteScope() { platform::winapi::SetControlFactory(previous_); }

IPictureDisp* CreateEllipsisPicture(HWND window, int width, int height) {
  // The dots in a light font of height 8.
  LOGFONTW lf{};
  lf.lfHeight = 8;
  lf.lfWeight = 300;
  lf.lfCharSet = 1;  // the default character set
  // The structure was zeroed and the name field has 32 characters, so copying at most 31 leaves
  // the terminator in place.
  wcsncpy(lf.lfFaceName, L"MS Shell Dlg", 31);
  HFONT font = CreateFontIndirectW(&lf);
  IPictureDisp* picture = CreateThemedButtonBitmap(window, width, height, false, CZNQString(L"..."), font);
  if (font) DeleteObject(font);
  return picture;
}

}  // namespace ocx_context
