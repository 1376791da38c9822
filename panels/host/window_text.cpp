/*
 * Routes a window's messages to a C++ object and builds on that a tooltip made on demand; a text
 * measuring helper stands beside it. Each subclass gets an id, which the system passes back with
 * every message and which a shared registry maps to the object. The registry entry owns a THandler
 * whose destructor removes the system's subclass, so erasing the entry is what detaches the
 * object. Tooltip attaches in its constructor, creates its window at a mouse message and relays
 * mouse messages to it. Registry and id counter have no lock and rely on use from one thread.
 */
#include "panels/host/window_text.h"

#include <map>

#include <boost/make_shared.hpp>

#include "panels/host/tabrix_module.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/iwinapi.h"
#include "platform/winapi/module.h"

// ---- Subclassing ----

class CSubclassedWindowBase::THandler {
 public:
  explicit THandler(CSubclassedWindowBase* object) : object_(object) {}
  ~THandler();

 private:
  CSubclassedWindowBase* object_;
};

LRESULT SubclassedWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR);

namespace {

struct SubclassEntry {
  CSubclassedWindowBase* object;
  boost::shared_ptr<CSubclassedWindowBase::THandler> holder;
};
std::map<unsigned long long, SubclassEntry>& SubclassRegistry() {
  static std::map<unsigned long long, SubclassEntry> registry;
  return registry;
}
// Ids only count up and 0 means not attached, so a message carrying an old id finds no entry
// instead of another object.
unsigned long long g_subclass_ids = 0;

}  // namespace

// Reads the object's window and id, so it must run while the object still exists. Clearing the id
// allows Subclass to be called again.
CSubclassedWindowBase::THandler::~THandler() {
  if (auto* api = ZNQSystem::GetWinApi())
    api->RemoveWindowSubclass(object_->window_, SubclassedWindowProc, static_cast<UINT_PTR>(object_->id_));
  object_->id_ = 0;
}

LRESULT SubclassedWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  auto& registry = SubclassRegistry();
  auto it = registry.find(static_cast<unsigned long long>(id));
  auto* api = ZNQSystem::GetWinApi();
  if (it == registry.end()) return api ? api->DefSubclassProc(window, message, wp, lp) : 0;
  CSubclassedWindowBase* object = it->second.object;
  if (message == WM_DESTROY) {
    // The subclass goes before the window; the object still answers this last message.
    const LRESULT r = object->WindowProc(window, message, wp, lp);
    // Runs after WindowProc, whose default processing still needs the subclass in place. It erases
    // the entry, so the iterator must not be used afterwards.
    object->Unsubclass();
    return r;
  }
  return object->WindowProc(window, message, wp, lp);
}

CSubclassedWindowBase::~CSubclassedWindowBase() { Unsubclass(); }

bool CSubclassedWindowBase::Subclass(HWND window) {
  // An attached object keeps its first window, whichever handle is passed.
  if (id_ != 0) return true;
  id_ = ++g_subclass_ids;
  auto* api = ZNQSystem::GetWinApi();
  if (!api || !api->SetWindowSubclass(window, SubclassedWindowProc, static_cast<UINT_PTR>(id_), 0)) {
    id_ = 0;
    return false;
  }
  window_ = window;
  // Registered only once the system has accepted the subclass, so a failure leaves no entry to
  // undo.
  SubclassRegistry().emplace(id_, SubclassEntry{this, boost::make_shared<THandler>(this)});
  return true;
}

void CSubclassedWindowBase::Unsubclass() {
  if (id_ == 0) return;
  SubclassRegistry().erase(id_);  // the holder's going removes the subclass
}

// ---- Tooltip ----

Tooltip::Tooltip(HWND owner, const wchar_t* text) : owner_(owner), text_(text ? text : L"") {
  Subclass(owner);
}

Tooltip::~Tooltip() {
  // Detaches while the Tooltip part still exists; the base destructor's own call then finds id 0
  // and does nothing.
  Unsubclass();
  // The tip is owned by the owner window and goes with it, so the handle may already be dead.
  if (tip_ && ::IsWindow(tip_)) ::DestroyWindow(tip_);
}

void Tooltip::SetText(const wchar_t* text) {
  text_ = text ? text : L"";
  if (tip_) {
    ::DestroyWindow(tip_);
    tip_ = nullptr;
  }
}

LRESULT Tooltip::WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  auto* api = ZNQSystem::GetWinApi();
  const LRESULT result = api ? api->DefSubclassProc(window, message, wp, lp) : 0;
  // The range runs from WM_MOUSEMOVE to WM_MOUSEHWHEEL; other messages get just their default
  // handling.
  if (message < 0x200 || message > 0x20E || text_.empty()) return result;
  if (!tip_ && ::IsWindow(owner_)) {
    AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
    tip_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, 0, 0, 0, 0, owner_, nullptr, nullptr, nullptr);
    if (tip_) {
      ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 0x7FFF);
      TTTOOLINFOW tool;
      tool.hwnd = owner_;
      tool.uId = 0;
      ::GetClientRect(owner_, &tool.rect);
      tool.lpszText = text_.data();
      ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
      ::SendMessageW(tip_, TTM_ACTIVATE, TRUE, 0);
    }
  }
  if (tip_) {
    MSG relay;
    relay.hwnd = window;
    relay.message = message;
    relay.wParam = wp;
    relay.lParam = lp;
    // The casts keep the sign: a coordinate of 0xFFFB is -5, not 65531.
    relay.pt = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    ::SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
  }
  return result;
}

boost::shared_ptr<Tooltip> CreateTooltip(HWND owner, const wchar_t* text) {
  return boost::make_shared<Tooltip>(owner, text);
}

// ---- Text and fonts ----

RECT MeasureWindowText(mfc::CWnd* window) {
  // The desktop's size is both the answer for a missing window and the starting rectangle that
  // DT_CALCRECT replaces with the text's extent.
  RECT r{0, 0, 0, 0};
  ::GetClientRect(::GetDesktopWindow(), &r);
  if (!window || !window->m_hWnd) return r;
  const int n = ::GetWindowTextLengthW(window->m_hWnd);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  ::GetWindowTextW(window->m_hWnd, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n));
  // Declared out here because font may borrow its handle until the drawing is done.
  mfc::CFont system;
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(window->m_hWnd, WM_GETFONT, 0, 0));
  if (!font && CreateSystemUIFont(system)) font = system;
  HDC dc = ::GetDC(window->m_hWnd);
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(window->m_hWnd, dc);
  return r;
}
