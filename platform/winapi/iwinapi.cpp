// The window-API object: each operation forwards to the layer's own call of that name.
#include "platform/winapi/iwinapi.h"

#include <boost/make_shared.hpp>

namespace {

class HookObject final : public platform::IWinApiHook {
 public:
  explicit HookObject(std::shared_ptr<platform::winapi::HookRef> ref) : ref_(std::move(ref)) {}
  LRESULT CallNextHook(int code, WPARAM wp, LPARAM lp) override { return ref_->CallNext(code, wp, lp); }

 private:
  std::shared_ptr<platform::winapi::HookRef> ref_;
};

class WinApi final : public platform::IWinApi {
 public:
  BOOL SetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR ref) override {
    return ::SetWindowSubclass(h, proc, id, ref);
  }
  BOOL RemoveWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id) override {
    return ::RemoveWindowSubclass(h, proc, id);
  }
  LRESULT DefSubclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) override {
    return ::DefSubclassProc(h, msg, wp, lp);
  }
  BOOL GetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR* ref) override {
    return ::GetWindowSubclass(h, proc, id, ref);
  }
  HWND GetFocus() override { return ::GetFocus(); }
  HWND SetFocus(HWND h) override { return ::SetFocus(h); }
  HWND GetCapture() override { return ::GetCapture(); }
  HWND SetCapture(HWND h) override { return ::SetCapture(h); }
  BOOL ReleaseCapture() override { return ::ReleaseCapture(); }
  HWND GetActiveWindow() override { return ::GetActiveWindow(); }
  SHORT GetKeyState(int vk) override { return ::GetKeyState(vk); }
  DWORD GetMessagePos() override { return ::GetMessagePos(); }
  BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) override { return ::PostMessageW(h, msg, wp, lp); }
  LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) override { return ::SendMessageW(h, msg, wp, lp); }
  BOOL GetCursorPos(POINT* p) override { return ::GetCursorPos(p); }
  bool InstallHook(boost::shared_ptr<platform::IWinApiHook>& out, int kind, HOOKPROC proc) override {
    out.reset();
    if (!proc || (kind != WH_KEYBOARD && kind != WH_GETMESSAGE && kind != WH_CALLWNDPROC)) return false;
    auto ref = platform::winapi::InstallHook(kind, proc);
    if (!ref) return false;
    out = boost::make_shared<HookObject>(std::move(ref));
    return true;
  }
};

}  // namespace

namespace ZNQSystem {
platform::IWinApi* GetWinApi() {
  static WinApi* const api = new WinApi;  // never destroyed: hooks may be released at exit
  return api;
}
}  // namespace ZNQSystem
