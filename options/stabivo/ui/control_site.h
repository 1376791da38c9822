// Grid controls of the module's dialogs are created inside the module's activation context, so
// that the control classes the module's manifest names are found whatever the registry holds.
// The context is a layer of our own: created from the module's manifest resource, activated
// around each control's creation, with failures shown in a warning box of their own. The "..."
// button picture of the option cells lives here too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/picture.h"
#include "platform/resources/templates.h"
#include "platform/winapi/modal.h"

namespace ocx_context {

/// The request for an activation context (what the module fills in: its own manifest).
struct ACTCTXW {
  std::uint32_t cbSize = 56;
  std::uint32_t dwFlags = 0;
  const wchar_t* lpSource = nullptr;
  std::uint16_t wProcessorArchitecture = 0;
  std::uint16_t wLangId = 0;
  const wchar_t* lpAssemblyDirectory = nullptr;
  const wchar_t* lpResourceName = nullptr;
  const wchar_t* lpApplicationName = nullptr;
  HMODULE hModule = nullptr;
};
inline constexpr std::uint32_t kResourceNameValid = 0x08, kModuleValid = 0x80;
/// The manifest's resource type (a named type in our resource packs) and number.
inline constexpr const wchar_t* kManifestType = L"MANIFEST";
inline constexpr int kManifestId = 2;
/// Error codes of the layer.
inline constexpr long kErrorInvalidParameter = 87, kErrorTypeNotFound = 1813, kErrorNameNotFound = 1814;

/// A created context; null with the reason in *error when the request names no manifest.
struct ActivationContext;
using ActivationContextPtr = std::shared_ptr<ActivationContext>;
ActivationContextPtr CreateActCtxW(const ACTCTXW& request, long* error);
/// Activates a context on this thread; false (error set) for a null one.
bool ActivateActCtx(const ActivationContextPtr& context, std::uintptr_t* cookie, long* error);
void DeactivateActCtx(std::uint32_t flags, std::uintptr_t cookie);
/// The context active on this thread (null: none); what the module's classes are found through.
ActivationContextPtr ActiveActCtx();

/// The module holding this code, looked up once per process.
HMODULE ModuleHandle();
/// The system's text for the layer's codes; empty for a code it has no text for.
std::wstring ErrorText(long code);
/// The warning box "<system text> <text>. Error number <code>"; nothing for a code without text.
void ShowContextError(long code, const std::wstring& text);

/// The control site of the module's dialogs: creates each control with the module's context
/// active (and still creates it, without the context, when there is none).
class COleControlSiteContextAware {
 public:
  COleControlSiteContextAware() = default;
  HWND CreateControl(const platform::winapi::ControlFactory& create, HWND dialog,
                     const platform::resources::ControlTemplate& control, RECT position);
  /// The module whose manifest the site asks for (the module itself unless told otherwise).
  HMODULE module = nullptr;
};

/// While alive, every hosted control a dialog template makes goes through a context-aware site
/// (the module's dialogs hold one around their creation).
class ControlSiteScope {
 public:
  ControlSiteScope();
  ~ControlSiteScope();
  ControlSiteScope(const ControlSiteScope&) = delete;
  ControlSiteScope& operator=(const ControlSiteScope&) = delete;

 private:
  platform::winapi::ControlFactory previous_;
};

/// The "..." button of the option cells ("MS Shell Dlg" two thirds of the button high); owned
/// by the caller, null when none could be made.
IPictureDisp* CreateEllipsisPicture(HWND window, int width, int height);

}  // namespace ocx_context
