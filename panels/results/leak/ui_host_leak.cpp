// The host's side of the leak-tracking panel for the ui-host tool's "leak" line: the stand-in
// core over the drilled housing, the panel host asked for the panel of that host object, the
// user's two picks in the view (the cavity's floor, then the housing's outer bottom) and a click
// on find.
#include <memory>
#include <string>
#include <vector>

#include "platform/comctl/comctl_views.h"
#include "platform/host/recording_host.h"
#include "standin/leak_tracking.h"

namespace ui_host {

bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error);

namespace {

// The panel's toolbar below the window (the first one met); null without one.
HWND FindToolbar(HWND root) {
  HWND found = nullptr;
  ::EnumChildWindows(
      root,
      [](HWND child, LPARAM out) -> BOOL {
        wchar_t name[64] = {};
        ::GetClassNameW(child, name, 64);
        if (std::wstring(name) != TOOLBARCLASSNAMEW) return TRUE;
        *reinterpret_cast<HWND*>(out) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

std::shared_ptr<standin::LeakTrackingSetup> OpenLeakPanel(host::RecordingContainer& container,
                                                          std::vector<HMODULE>& modules, const std::wstring& site,
                                                          HWND& panel, std::string& summary, std::string& error) {
  std::shared_ptr<standin::LeakTrackingSetup> setup = standin::MakeLeakTrackingSetup(standin::SampleLeakRecipe(), error);
  if (!setup) return nullptr;
  if (!OpenTabrixPanel(container, modules, setup->hostObject, site, panel, error)) return nullptr;
  setup->Pick(setup->Face(standin::SampleFace::kCavityFloor));
  setup->Pick(setup->Face(standin::SampleFace::kOuterBottom));
  // Find, as its button sends it to the panel's frame.
  HWND toolbar = FindToolbar(panel);
  if (!toolbar) {
    error = "the leak-tracking panel has no toolbar";
    return nullptr;
  }
  ::SendMessageW(::GetParent(toolbar), WM_COMMAND, MAKEWPARAM(13604, BN_CLICKED), reinterpret_cast<LPARAM>(toolbar));
  const auto& record = setup->Record();
  summary = "leak search " + std::to_string(record.searches) + " result " + std::to_string(record.lastResult) +
            " with " + std::to_string(record.lastPathCount) + " paths";
  return setup;
}

}  // namespace ui_host
