/*
 * Keeps a map from window to dialog and a get-message hook that looks up the window under the
 * cursor in it, passing the move on before calling the next hook.
 */
#include "controls/relay.h"

#include <unordered_map>

#include <boost/shared_ptr.hpp>

#include "platform/winapi/iwinapi.h"
#include "platform/winapi/winapi.h"

namespace widgora {
namespace {

std::unordered_map<HWND, RelayDialog*>& Relays() {
  static std::unordered_map<HWND, RelayDialog*> relays;
  return relays;
}
boost::shared_ptr<platform::IWinApiHook> g_relay_hook;

LRESULT RelayMouseMoveHook(int code, WPARAM wp, LPARAM lp) {
  // This copy keeps the hook object alive if a dialog's handler calls RemoveRelayHook during the
  // call.
  const auto hook = g_relay_hook;
  if (code >= 0 && lp) {
    const MSG& m = *reinterpret_cast<const MSG*>(lp);
    if (m.message == WM_MOUSEMOVE) {
      HWND h = WindowFromPoint(m.pt);
      auto& relays = Relays();
      auto it = relays.find(h);
      // Only one level up is tried, so a grandchild of a dialog finds no entry.
      if (it == relays.end() && h) it = relays.find(GetParent(h));
      if (it != relays.end() && it->second) it->second->RelayMouseMessage(m);
    }
  }
  return hook ? hook->CallNextHook(code, wp, lp) : 0;
}

}  // namespace

void RegisterRelayDialog(HWND window, RelayDialog* dialog) { Relays().emplace(window, dialog); }
void UnregisterRelayDialog(HWND window) { Relays().erase(window); }

bool InstallRelayHook() {
  if (g_relay_hook) return true;
  if (platform::IWinApi* api = ZNQSystem::GetWinApi())
    api->InstallHook(g_relay_hook, WH_GETMESSAGE, &RelayMouseMoveHook);
  return static_cast<bool>(g_relay_hook);
}
void RemoveRelayHook() { g_relay_hook.reset(); }

}  // namespace widgora
