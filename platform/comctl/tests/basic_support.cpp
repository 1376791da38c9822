/*
 * Hosts the controls under test in a parent window whose procedure turns their notifications into
 * entries of one shared log. SetUp resets that log and creates the parent, Child puts controls
 * into it, and the tests then read the log through the filters or set the answers the procedure
 * gives. TearDown destroys the window before it drops the log and the brush.
 */
#include "platform/comctl/tests/basic_support.h"

namespace comctl_test {

// One instance for the whole process, because the window procedure has no fixture object to reach.
Recorder& Rec() {
  static Recorder r;
  return r;
}

std::vector<UINT> Recorder::Codes(int id) const {
  std::vector<UINT> out;
  for (const auto& e : events)
    if (e.msg == WM_COMMAND && e.id == id) out.push_back(e.code);
  return out;
}

std::vector<Event> Recorder::Of(UINT msg) const {
  std::vector<Event> out;
  for (const auto& e : events)
    if (e.msg == msg) out.push_back(e);
  return out;
}

namespace {

LRESULT CALLBACK RecorderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Recorder& r = Rec();
  switch (msg) {
    case WM_COMMAND:
      r.events.push_back({msg, HIWORD(wp), LOWORD(wp), 0, 0});
      return 0;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      Event e{msg, hdr->code, static_cast<int>(hdr->idFrom), 0, 0};
      if (hdr->code == UDN_DELTAPOS) {
        const auto* nm = reinterpret_cast<const NMUPDOWN*>(lp);
        e.value = nm->iDelta;
        e.extra = nm->iPos;
        r.events.push_back(e);
        // The answer decides the outcome: a nonzero result tells the up-down control to refuse the
        // change.
        return r.delta_answer;
      }
      r.events.push_back(e);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      // For a scroll-bar control lParam is its handle, from which the id is looked up.
      r.events.push_back(
          {msg, 0, GetDlgCtrlID(reinterpret_cast<HWND>(lp)), LOWORD(wp), static_cast<SHORT>(HIWORD(wp))});
      return 0;
    case WM_DRAWITEM: {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      r.events.push_back({msg, d->CtlType, static_cast<int>(d->CtlID), static_cast<int>(d->itemState),
                          static_cast<int>(d->itemID)});
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      // Logged before the height is changed, so the event keeps the height the control proposed.
      r.events.push_back({msg, m->CtlType, static_cast<int>(m->CtlID), static_cast<int>(m->itemHeight),
                          static_cast<int>(m->itemID)});
      if (m->itemID == static_cast<UINT>(-1) && r.field_height) m->itemHeight = r.field_height;
      if (m->itemID != static_cast<UINT>(-1) && r.item_height) m->itemHeight = r.item_height;
      return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      r.events.push_back({msg, msg, GetDlgCtrlID(reinterpret_cast<HWND>(lp)), 0, 0});
      return reinterpret_cast<LRESULT>(r.brush);
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

void Controls::SetUp() {
  Desktop::SetUp();
  InitCommonControls();
  Rec() = Recorder{};
  // Static, so the class is registered once per process; registering the same name for a second
  // test would fail.
  static const bool registered = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = RecorderProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = L"BasicRecorder";
    return RegisterClassExW(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  parent_ = CreateWindowExW(0, L"BasicRecorder", L"host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(parent_, nullptr);
}

void Controls::TearDown() {
  if (IsWindow(parent_)) DestroyWindow(parent_);
  // Deleted after the window that may still ask for it, and before the reset below, which would
  // lose the handle.
  if (Rec().brush) DeleteObject(Rec().brush);
  Rec() = Recorder{};
  Desktop::TearDown();
}

HWND Controls::Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
                     DWORD exstyle) {
  // For a child window the menu argument carries the control id.
  return CreateWindowExW(exstyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

std::wstring Text(HWND h) {
  wchar_t buf[512];
  // Text longer than 511 characters is cut to fit the buffer.
  GetWindowTextW(h, buf, 512);
  return buf;
}

}  // namespace comctl_test
