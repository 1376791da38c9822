// A window that sees its own queued messages before the host's message loop dispatches them:
// while at least one object is registered, a get-message hook of the thread offers every removed
// message to the registered objects in order; one that handles it swallows it (the loop then
// retrieves a null message and no later hook sees it).
#pragma once

#include <string>

#include "platform/base/product_log.h"

#include <algorithm>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/winapi/iwinapi.h"
#include "platform/winapi/winapi.h"

namespace widgora {

template <int Kind>
class CHookedWindowBase {
  static_assert(Kind == WH_GETMESSAGE, "only the get-message hook is offered");

 public:
  virtual ~CHookedWindowBase() {
    auto& set = Objects();
    set.erase(std::remove(set.begin(), set.end(), this), set.end());
    if (set.empty()) Hook().reset();
  }
  /// Joins the set (once) and installs the hook when it is missing; whether the hook exists.
  bool InstallHook() {
    if (!Hook()) {
      if (platform::IWinApi* api = ZNQSystem::GetWinApi()) api->InstallHook(Hook(), Kind, &Proc);
      if (!Hook())
        platform::WriteProductLog(platform::kLogFailure, "CHookedWindowBase<" + std::to_string(Kind) +
                                                             ">::InstallHook: hook (" + std::to_string(Kind) +
                                                             ") setup failed");
    }
    auto& set = Objects();
    if (std::find(set.begin(), set.end(), this) == set.end()) set.push_back(this);
    return static_cast<bool>(Hook());
  }
  /// Messages of this window only (null: every window's).
  HWND window_filter = nullptr;
  static bool HookInstalled() { return static_cast<bool>(Hook()); }

 protected:
  /// The derived window's handler; true in handled swallows the message.
  virtual void OnHookedMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool& handled) = 0;

 private:
  static std::vector<CHookedWindowBase*>& Objects() {
    static std::vector<CHookedWindowBase*> objects;
    return objects;
  }
  static boost::shared_ptr<platform::IWinApiHook>& Hook() {
    static boost::shared_ptr<platform::IWinApiHook> hook;
    return hook;
  }
  static LRESULT Proc(int code, WPARAM wp, LPARAM lp) {
    const auto hook = Hook();
    if (code == HC_ACTION && wp == PM_REMOVE && lp) {
      MSG* m = reinterpret_cast<MSG*>(lp);
      const auto objects = Objects();  // a handler may register or leave
      for (CHookedWindowBase* o : objects) {
        if (o->window_filter && o->window_filter != m->hwnd) continue;
        bool handled = false;
        o->OnHookedMessage(m->hwnd, m->message, m->wParam, m->lParam, handled);
        if (handled) {
          *m = MSG{};
          return 0;
        }
      }
    }
    return hook ? hook->CallNextHook(code, wp, lp) : 0;
  }
};

}  // namespace widgora
