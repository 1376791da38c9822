// The edit-spin control: a one-line edit field with a spin button, an optional picture button,
// and an optional slider or thumb wheel strip under the field. It holds no value: the user's
// actions go to the host as events and the host decides what the field shows.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "controls/control_base.h"
#include "controls/controls.h"
#include "controls/controls_internal.h"
#include "controls/hooked_window.h"
#include "controls/icon_combo.h"
#include "controls/part_tooltip.h"
#include "controls/internal/control_ids.h"
#include "controls/slider_window.h"
#include "controls/thumb_wheel.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"

namespace widgora {
namespace {

/// Whether a part is shown by its own style (its parent may not be visible yet).
bool EditSpinPartShown(HWND h) { return h && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0; }

// Child ids by which OnChildMessage recognises the sender of a command, notification or draw
// request. PartWindow and PartTips take the same numbers from their callers.
constexpr int kButtonId = 201, kEditId = 202, kSpinId = 203;
using Table = platform::com::DispatchTable;

// Owns the child windows and turns their notifications into events. Calls arrive through the
// dispatch table and change the parts directly; mostly they end in Layout, which reads the
// visibility of the parts from their window styles rather than from flags. User actions come back
// through OnChildMessage, the strip callbacks and the message hook.
class EditSpinCtrl final : public WidgoraControl {
 public:
  std::vector<UINT> PropertyPages() const override { return {206}; }
  EditSpinCtrl()
      : WidgoraControl(
            {&clsid::kEditSpinButtonCtrl, &iid::kEditSpinButtonCtrlEvents, L"TEQEditSpinButton Control"}) {}
  // The two strips share one place under the field. Showing one hides the other, and neither has a
  // window before it is first shown.
  SliderWindow slider;
  ThumbWheelWindow wheel;
  // Display style, read by Layout, Gap and PartFont. Style 0 can have a strip under the field and
  // keeps the spin's own width; the others size the spin from the height.
  int style = 0;
  HWND edit = nullptr, button = nullptr, spin = nullptr;
  IconComboBox combo_box;  ///< the combo part, made by the first ShowCombo(true)
  HWND combo = nullptr;    ///< its window
  // What EnableCombo last asked for. It is combined with the Enabled property, so enabling the
  // whole control doesn't wake a combo that was switched off by itself.
  bool combo_on = true;
  int combo_height = 0;  ///< the height the last layout gave the combo (field and open list)
  // Raised while the control itself changes the text or the selection, so that OnChildMessage
  // doesn't report those changes as the user's.
  bool setting_text = false, setting_sel = false;
  // The separate switches of field and spin, which outlast a change of Enabled in the same way as
  // combo_on.
  bool edit_on = true, spin_on = true;
  UINT_PTR layout_timer = 0;  ///< the deferred layout's timer (0: none)
  // Kept beside the tooltips because these are made later, at the first mouse move, and take their
  // first text from here.
  std::wstring field_tip, button_tip;
  PartTooltip button_tips, edit_tips, spin_tips;

  /// The mouse moves over the control and its parts, and the keys pressed in the field or on
  /// the control, seen before they are dispatched. Keys go to the host as the key-down event
  /// and on to the field.
  struct PartMoves final : CHookedWindowBase<WH_GETMESSAGE> {
    // Must be set before the hook is installed, as the handler uses it without a null check.
    EditSpinCtrl* owner = nullptr;
    void OnHookedMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool&) override {
      if (!owner->m_hWnd) return;
      // Just the event is raised here; the message isn't marked as handled, so the field still
      // gets the key. The virtual key code is sent together with the Shift, Ctrl and Alt bits of
      // this moment.
      if (msg == WM_KEYDOWN && (h == owner->edit || h == owner->m_hWnd)) {
        owner->FireEvent(kEditSpinOnKeyDown, {_variant_t(static_cast<short>(wp)), _variant_t(KeyShiftState())});
        return;
      }
      if (msg != WM_MOUSEMOVE) return;
      // The hook also sees messages for windows that are not the control's, and those must not
      // move its tips.
      if (h != owner->m_hWnd && h != owner->edit && h != owner->spin && h != owner->button) return;
      // The position is relative to the window that got the message, so a move over a child is
      // first converted to the control's coordinates, which RelayToTips expects.
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (h != owner->m_hWnd) ::MapWindowPoints(h, owner->m_hWnd, &p, 1);  // in the control's terms
      owner->RelayToTips(wp, p);
    }
  } part_moves_;

  /// Button tip with the button text, edit and spin tips with the field text; each made on
  /// first use with its part as the tool, and given the move as its part sees it.
  void RelayToTips(WPARAM wp, POINT in_control) {
    // Pairs each tooltip with its part and text. Pointers are stored so that the loop works on the
    // members themselves.
    struct Tip {
      PartTooltip* tips;
      HWND part;
      const std::wstring* text;
    } tips[] = {{&button_tips, button, &button_tip}, {&edit_tips, edit, &field_tip}, {&spin_tips, spin, &field_tip}};
    for (const Tip& t : tips) {
      if (!t.part) continue;
      if (!t.tips->exists()) {
        // If the tooltip can't be made, the others are still served.
        if (!t.tips->Create(m_hWnd, t.part, TTS_ALWAYSTIP)) continue;
        t.tips->SetText(*t.text);
        t.tips->AddTool();
        t.tips->Activate(true);
      }
      // A fresh copy for each part, because the mapping overwrites the point. With the spin at x =
      // 278, a control point of (285, 5) becomes (7, 5) for it.
      POINT p = in_control;
      ::MapWindowPoints(m_hWnd, t.part, &p, 1);
      t.tips->RelayMove(wp, p);
    }
  }
  // The button's picture and its grey copy. The copy is made at the first disabled draw and is
  // valid only for the current picture.
  std::unique_ptr<Gdiplus::Bitmap> picture, grey_picture;
  /// The button's picture from an image file (nothing when the path is empty); an unreadable
  /// file leaves a picture in error, which draws nothing.
  void SetPicture(const std::wstring& path) {
    // An empty path keeps the present picture. A new one drops the grey copy, which would
    // otherwise still show the old picture while the button is disabled.
    if (!path.empty()) {
      picture = std::make_unique<Gdiplus::Bitmap>(path.c_str());
      grey_picture.reset();
    }
    // The button is a window of its own and the control clips its children, so repainting the
    // control alone would not refresh the picture.
    InvalidateControl();
    if (button) ::InvalidateRect(button, nullptr, TRUE);
  }
  // A COLORREF holds blue in the high byte and red in the low one, so this is red E8, green E8,
  // blue F0.
  COLORREF background = 0xF0E8E8;  ///< the slider's strip colour
  // Made by PartFont when needed and freed by the destructor. A font obtained from the parent
  // belongs to the parent and is never stored here.
  HFONT own_font = nullptr;
  GdiplusUser gdiplus_;

  ~EditSpinCtrl() override {
    if (own_font) ::DeleteObject(own_font);
  }

  /// The parent window's font, except in the second display style or when the parent has none:
  /// then the control's own, made from the system's message font.
  HFONT PartFont() {
    HWND parent = ::GetParent(m_hWnd);
    // A parent that uses the system font answers WM_GETFONT with null, which leads to the
    // control's own font just as a missing parent does.
    HFONT f = style != 1 && parent ? reinterpret_cast<HFONT>(::SendMessageW(parent, WM_GETFONT, 0, 0)) : nullptr;
    if (f) return f;
    // Created once and reused. If the system metrics can't be read the result is null, so callers
    // test it before sending WM_SETFONT.
    if (!own_font) {
      NONCLIENTMETRICSW ncm{};
      ncm.cbSize = sizeof ncm;
      if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
        own_font = ::CreateFontIndirectW(&ncm.lfMessageFont);
    }
    return own_font;
  }

  /// The picture centred at its own size over the button's frame; a grey copy while disabled.
  void DrawPicture(HDC dc, const RECT& rc, bool disabled) {
    // No picture, or one whose file could not be loaded, leaves the bare button face.
    if (!picture || picture->GetLastStatus() != Gdiplus::Ok) return;
    Gdiplus::Bitmap* shown = picture.get();
    if (disabled) {
      // Converting goes pixel by pixel, so the result is cached for later draws.
      if (!grey_picture) {
        const int w = static_cast<int>(picture->GetWidth()), h = static_cast<int>(picture->GetHeight());
        grey_picture = std::make_unique<Gdiplus::Bitmap>(w, h);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            Gdiplus::Color c;
            picture->GetPixel(x, y, &c);
            // Plain average of the three channels: 200, 100 and 30 give 110. Alpha is carried
            // over, so transparent parts stay transparent.
            const BYTE g = static_cast<BYTE>((c.GetR() + c.GetG() + c.GetB()) / 3);
            grey_picture->SetPixel(x, y, Gdiplus::Color(c.GetA(), g, g, g));
          }
      }
      shown = grey_picture.get();
    }
    const int cw = rc.right - rc.left, ch = rc.bottom - rc.top;
    // Rounds the centred offset to the nearest pixel, also when the picture is larger than the
    // button and the offset is negative. For a button 18 wide and a picture 22 wide it is
    // floor(-1.5) = -2, equal overhang on both sides; a cast without floor would give -1.
    const int x = static_cast<int>(std::floor((cw - static_cast<int>(shown->GetWidth())) * 0.5 + 0.5));
    const int y = static_cast<int>(std::floor((ch - static_cast<int>(shown->GetHeight())) * 0.5 + 0.5));
    Gdiplus::Graphics g(dc);
    g.DrawImage(shown, rc.left + x, rc.top + y);
  }

  /// The button's face, frame and picture, drawn into an off-screen bitmap of the button's size
  /// and put on the button in one blit: the button never shows its face without its picture,
  /// and nothing of a picture larger than the button lands outside it.
  void DrawButton(const DRAWITEMSTRUCT& di) {
    const RECT& item = di.rcItem;
    const int w = item.right - item.left, h = item.bottom - item.top;
    // No bitmap or frame can be made for an empty rectangle, which the button may have before it
    // is laid out.
    if (w <= 0 || h <= 0) return;
    // Read from the window's style, so it follows both the Enabled property and a direct
    // EnableWindow.
    const bool disabled = (::GetWindowLongPtrW(button, GWL_STYLE) & WS_DISABLED) != 0;
    const UINT edge = (di.itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED;
    HDC off = ::CreateCompatibleDC(di.hDC);
    HBITMAP surface = off ? ::CreateCompatibleBitmap(di.hDC, w, h) : nullptr;
    if (!surface) {
      // No off-screen surface to be had: straight onto the button.
      if (off) ::DeleteDC(off);
      // DrawEdge takes a rectangle it may write to, and the one in the draw request is const, so a
      // copy is passed.
      RECT rc = item;
      ::FillRect(di.hDC, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
      ::DrawEdge(di.hDC, &rc, edge, BF_RECT);
      DrawPicture(di.hDC, item, disabled);
      return;
    }
    // The DC's first bitmap is remembered and put back at the end, because a bitmap that is still
    // selected can't be deleted.
    HGDIOBJ before = ::SelectObject(off, surface);
    // The surface starts at 0, 0 whatever the item's position; the blit adds the offset. Face,
    // edge and picture go in this order so that the picture lies over both.
    RECT rc{0, 0, w, h};
    ::FillRect(off, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(off, &rc, edge, BF_RECT);
    DrawPicture(off, RECT{0, 0, w, h}, disabled);
    ::BitBlt(di.hDC, item.left, item.top, w, h, off, 0, 0, SRCCOPY);
    ::SelectObject(off, before);
    ::DeleteObject(surface);
    ::DeleteDC(off);
  }

  // Pixels left free beside the button and beside the combo, counted once for each that is shown.
  int Gap() const { return style == 1 ? 4 : style == 2 ? 2 : 5; }

  // Divides the client area from the right: button and combo take their widths, then the spin, and
  // the field gets the rest. At 300 x 20 in style 0 with the button and a 13 pixel spin shown,
  // taken is 20 + 5 and the field is 300 - 13 - 25 = 262 wide, or 261 when narrower is set. Call
  // it again after anything that shows, hides or resizes a part.
  void Layout(bool narrower) {
    const SIZE s = ClientSize();
    const int W = s.cx, H = s.cy;
    int E = H, S = 12;
    if (style == 0 && (slider.hwnd() || wheel.hwnd())) {
      // With a strip the field keeps three quarters of the height and the strip gets the
      // remainder, so rounding loses no pixel: 41 splits into 30 and 11.
      E = static_cast<int>(H * 0.75);
      S = H - E;
    }
    int taken = 0;
    // The button is a square as high as the control, at its right end.
    if (button && EditSpinPartShown(button)) {
      ::MoveWindow(button, W - H, 0, H, H, TRUE);
      taken += H + Gap();
    }
    if (combo && EditSpinPartShown(combo)) {
      // The combo takes a quarter of the width.
      const int C = W / 4;
      int ch = H;
      if (style == 1) {
        // The selection field is the field's height less 6; the window reaches down over the list.
        ::SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), H - 6);
        // The window's height has to include the open list. Five items of 16 pixels give a list of
        // 80, so at height 20 the window is 20 + 160 = 180 high; an empty combo counts as 50.
        const int n = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
        const int L = n > 0 ? n * static_cast<int>(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)) : 50;
        ch = H + 2 * L;
      }
      ::MoveWindow(combo, W - C, 0, C, ch, TRUE);
      combo_height = ch;
      taken += C + Gap();
    }
    RECT sr{};
    if (spin) ::GetWindowRect(spin, &sr);
    const bool spin_visible = spin && EditSpinPartShown(spin);
    // Just style 0 reserves room for the spin here, never less than 13 pixels. The other styles
    // take it out of the field's width further down.
    const int spin_w = spin_visible && style == 0 ? std::max<int>(13, sr.right - sr.left) : 0;
    // In a control too narrow for its parts the field shrinks to nothing instead of getting a
    // negative width.
    int ew = std::max(0, W - spin_w - taken);
    if (narrower && ew > 0) --ew;
    ::MoveWindow(edit, 0, 0, ew, E, TRUE);
    if (spin_visible) {
      if (style == 0) {
        ::MoveWindow(spin, ew, 0, spin_w, E, TRUE);
      } else {
        // Seven tenths of the height: 14 pixels at a height of 20. The field placed above is
        // placed again, narrower by that amount, to make room.
        const int nw = static_cast<int>(E * 0.7);
        ::MoveWindow(edit, 0, 0, ew - nw, H, TRUE);
        ::MoveWindow(spin, ew - nw, 0, nw, H, TRUE);
      }
    }
    // The list needs one element type, so the wheel is cast to the base it shares with the slider.
    for (SliderWindow* part : {&slider, static_cast<SliderWindow*>(&wheel)})
      if (part->hwnd() && EditSpinPartShown(part->hwnd())) ::MoveWindow(part->hwnd(), 0, E, W, S, TRUE);
  }

  // Creates a strip once, hidden and at a placeholder size, and ties its two callbacks to the
  // given events. The ids are captured by value because the callbacks run long after this call
  // returns. A strip that already has a window is left as it is.
  void EnsureStrip(SliderWindow& part, DISPID moved, DISPID done) {
    if (part.hwnd()) return;
    part.Create(WS_CHILD, RECT{0, 0, 10, 10}, m_hWnd);
    part.SetCallbacks([this, moved] { FireEvent(moved); }, [this, done] { FireEvent(done); });
  }

  const Table* DispatchMembers() const override;

 protected:
  bool CreateParts() override {
    // A static's initialiser runs once per process, so further controls don't register the common
    // control classes again.
    static const bool controls = [] {
      const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
      return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)controls;
    // Keeps the control's own painting off its children, which would flicker otherwise.
    ModifyStyle(0, WS_CLIPCHILDREN);
    // The positions here are provisional until the first Layout. ES_NOHIDESEL keeps a selection
    // visible while the focus is elsewhere, for example on the spin or the button.
    edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                             WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_NOHIDESEL, 0, 0, 277, 18, m_hWnd,
                             reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
    // No buddy window is set, so the spin never writes into the field; its clicks only reach the
    // host as events.
    spin = ::CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT, 278, 0, 13, 18,
                             m_hWnd, reinterpret_cast<HMENU>(kSpinId), nullptr, nullptr);
    // Created without WS_VISIBLE: the button stays hidden until ShowButton. Owner draw sends its
    // painting to DrawButton.
    button = ::CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_TABSTOP | BS_OWNERDRAW, 295, 0, 17, 18, m_hWnd,
                               reinterpret_cast<HMENU>(kButtonId), nullptr, nullptr);
    if (!edit || !spin || !button) return false;
    ::SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    if (HFONT f = PartFont()) ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    // The owner goes in before the hook, because a message may reach the handler as soon as the
    // hook is installed.
    part_moves_.owner = this;
    part_moves_.InstallHook();
    return true;
  }
  /// In colour mode 0 the field is laid out one pixel narrower at once and at full width 50 ms
  /// later (the host's own layout settles in between); in the other modes at once.
  void LayoutParts(int, int) override {
    if (GetUIColorMode() != 0) {
      Layout(false);
      return;
    }
    Layout(true);
    static UINT_PTR counter = 0;
    // Each size change restarts the wait. KillTimer doesn't remove a WM_TIMER that is already
    // queued, so the new timer gets a fresh id and an old message no longer matches layout_timer.
    // The counter is shared by all controls.
    if (layout_timer) ::KillTimer(m_hWnd, layout_timer);
    layout_timer = ++counter;
    ::SetTimer(m_hWnd, layout_timer, 50, nullptr);
  }
  bool OnChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    // The combo goes first because its notifications arrive at this window too and must be
    // consumed before the tests on the other parts.
    if (combo_box.OnParentMessage(msg, wp, lp, result)) return true;  // its drawing and selection
    if (msg == WM_HELP) {
      FireEvent(kEditSpinOnHelp);  // reported, and help goes on to the host
      return false;
    }
    if (msg == WM_TIMER) {
      ::KillTimer(m_hWnd, wp);
      // The timer has been stopped already, which makes it fire once. A late message from a
      // replaced timer ends here without a layout.
      if (wp != layout_timer) return false;
      layout_timer = 0;
      Layout(false);
      *result = 0;
      return true;
    }
    // For WM_DRAWITEM the sender's id is in wp. DrawButton finishes its work before the return, as
    // the DC in the request is valid only during the message.
    if (msg == WM_DRAWITEM && wp == kButtonId) {
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      *result = TRUE;
      return true;
    }
    if (msg == WM_COMMAND) {
      // The low word names the part and the high word the notification. Field changes made by
      // SetText and a focus loss during SetSel are not reported to the host; commands that match
      // no case stay unhandled.
      const int id = LOWORD(wp), code = HIWORD(wp);
      if (id == kEditId && code == EN_CHANGE && !setting_text)
        FireEvent(kEditSpinOnChange);
      else if (id == kEditId && code == EN_SETFOCUS)
        FireEvent(kEditSpinOnSetFocus);
      else if (id == kEditId && code == EN_KILLFOCUS && !setting_sel)
        FireEvent(kEditSpinOnKillFocus);
      else if (id == kButtonId && code == BN_CLICKED)
        FireEvent(kEditSpinOnButtonClick);
      else
        return false;
      *result = 0;
      return true;
    }
    if (msg == WM_NOTIFY) {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (hdr->idFrom == kSpinId && hdr->code == UDN_DELTAPOS) {
        const auto* ud = reinterpret_cast<const NMUPDOWN*>(lp);
        // The spin has no range set, so it uses the default one, whose maximum of 0 lies below its
        // minimum of 100. The up arrow therefore gives a negative delta, and a delta of 0 raises
        // no event.
        if (ud->iDelta < 0)
          FireEvent(kEditSpinOnSpinnerUp);
        else if (ud->iDelta > 0)
          FireEvent(kEditSpinOnSpinnerDown);
        *result = 0;  // the spin always moves
        return true;
      }
    }
    return false;
  }
};

// One table for all instances, built on the first call. The handlers capture nothing and get their
// control from the first argument. Where a handler ignores the result of DispLong or DispText, a
// missing argument acts as 0 or an empty text.
const Table* EditSpinCtrl::DispatchMembers() const {
  using C = EditSpinCtrl;
  static const Table t{
      {1, L"Enabled", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(s);
         if (f & DISPATCH_PROPERTYGET) return RetBool(r, c->m_hWnd && ::IsWindowEnabled(c->m_hWnd)), S_OK;
         long v = 0;
         if (!PutLong(p, &v)) return DISP_E_TYPEMISMATCH;
         // The parts follow; the control's own window keeps its state.
         if (c->edit) ::EnableWindow(c->edit, v && c->edit_on);
         if (c->button) ::EnableWindow(c->button, v != 0);
         if (c->spin) ::EnableWindow(c->spin, v && c->spin_on);
         if (c->combo) ::EnableWindow(c->combo, v && c->combo_on);
         if (c->slider.hwnd()) ::EnableWindow(c->slider.hwnd(), v != 0);
         if (c->wheel.hwnd()) ::EnableWindow(c->wheel.hwnd(), v != 0);
         return S_OK;
       },
       {VT_BOOL}},
      {2, L"SpinVisible", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(s);
         if (f & DISPATCH_PROPERTYGET) return RetBool(r, c->spin && EditSpinPartShown(c->spin)), S_OK;
         long v = 0;
         if (!PutLong(p, &v)) return DISP_E_TYPEMISMATCH;
         if (c->spin) ::ShowWindow(c->spin, v ? SW_SHOW : SW_HIDE);
         // The new visibility must be in the window's style before this, since Layout reads it
         // there to share out the width.
         c->Layout(false);
         c->InvalidateControl();
         // Tells the container that the control's state has changed and is worth saving.
         c->SetModifiedFlag();
         return S_OK;
       },
       {VT_BOOL}},
      {3, L"GetText", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(s);
         std::wstring text;
         if (c->edit) {
           // One more for the terminating null. The reported length may exceed the real one, so
           // the text is cut at its null after the copy.
           text.resize(static_cast<std::size_t>(::GetWindowTextLengthW(c->edit)) + 1);
           ::GetWindowTextW(c->edit, text.data(), static_cast<int>(text.size()));
           text.resize(wcslen(text.c_str()));
         }
         return RetText(r, text), S_OK;
       },
       {VT_BSTR}},
      {4, L"ShowButton", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long v = 0;
         DispLong(p, 0, &v);
         if (c->button) ::ShowWindow(c->button, v == 1 ? SW_SHOW : SW_HIDE);
         c->Layout(false);
         return S_OK;
       },
       {VT_VOID, {{VT_BOOL, L"show"}}}},
      {5, L"SetButtonBitMap", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         std::wstring path;
         DispText(p, 0, &path);
         ControlOf<C>(s)->SetPicture(path);
         return RetBool(r, true), S_OK;
       },
       {VT_BOOL, {{VT_BSTR, L"path"}}}},
      // For tests: the colour mode the controls see (replaces where it comes from).
      {120, L"TestColorMode", DISPATCH_PROPERTYPUT,
       [](void*, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         // Static because the source is a plain function pointer and its lambda can't capture. The
         // mode thus applies to all controls in the process; setting it also drops the kept
         // answer.
         static long mode = 8;
         PutLong(p, &mode);
         internal::SetUIColorModeSource([] { return static_cast<int>(mode); });
         return S_OK;
       }},
      {6, L"SetText", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         std::wstring text;
         DispText(p, 0, &text);
         // SetWindowTextW sends EN_CHANGE before it returns, so raising the flag around the call
         // is enough to keep the host from hearing its own change.
         c->setting_text = true;
         if (c->edit) ::SetWindowTextW(c->edit, text.c_str());
         c->setting_text = false;
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"text"}}}},
      {7, L"EnableEdit", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long v = 0;
         DispLong(p, 0, &v);
         // Remembered for the next change of Enabled and applied to the window at once.
         c->edit_on = v != 0;
         if (c->edit) ::EnableWindow(c->edit, v != 0);
         return S_OK;
       },
       {VT_VOID, {{VT_BOOL, L"enable"}}}},
      {8, L"SetSel", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long a = 0, b = 0;
         DispLong(p, 0, &a);
         DispLong(p, 1, &b);
         // Covers the focus change as well as the selection, so that no focus loss of the field is
         // reported from in here. EM_SETSEL doesn't scroll, hence the separate message that brings
         // the caret into view.
         c->setting_sel = true;
         if (c->edit) {
           ::SetFocus(c->edit);
           ::SendMessageW(c->edit, EM_SETSEL, static_cast<WPARAM>(a), b);
           ::SendMessageW(c->edit, EM_SCROLLCARET, 0, 0);
         }
         c->setting_sel = false;
         return S_OK;
       },
       {VT_VOID, {{VT_I4, L"start"}, {VT_I4, L"end"}}}},
      {9, L"SetButtonTip", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         // Despite the member's name this text belongs to the field and the spin; the button's own
         // tip is set by SetDepButtonTip. Storing it also serves tooltips that don't exist yet.
         DispText(p, 0, &c->field_tip);
         c->edit_tips.SetText(c->field_tip);
         c->spin_tips.SetText(c->field_tip);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"tip"}}}},
      {13, L"SetDepButtonTip", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         DispText(p, 0, &c->button_tip);
         c->button_tips.SetText(c->button_tip);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"tip"}}}},
      // For tests: the tooltip of part 201, 202, 203 or of the combo (3); null before the first
      // mouse move.
      {102, L"PartTips", DISPATCH_PROPERTYGET,
       [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long id = 0;
         DispLong(p, 0, &id);
         HWND h = id == 201   ? c->button_tips.window()
                  : id == 202 ? c->edit_tips.window()
                  : id == 203 ? c->spin_tips.window()
                  : id == 3   ? c->combo_box.tooltip().window()
                              : nullptr;
         if (r) {
           VariantInit(r);
           r->vt = VT_I8;
           r->llVal = reinterpret_cast<std::intptr_t>(h);
         }
         return S_OK;
       }},
      {10, L"SetFocus", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS*, VARIANT*) -> HRESULT {
         if (HWND e = ControlOf<C>(s)->edit) ::SetFocus(e);
         return S_OK;
       },
       {VT_VOID}},
      // The pressed and disabled pictures are not used.
      {11, L"SetButtonBitmaps", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         std::wstring up;
         DispText(p, 0, &up);
         ControlOf<C>(s)->SetPicture(up);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"up"}, {VT_BSTR, L"down"}, {VT_BSTR, L"disabled"}}}},
      {12, L"EnableSpin", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long v = 0;
         DispLong(p, 0, &v);
         c->spin_on = v != 0;
         if (c->spin) ::EnableWindow(c->spin, v != 0);
         return S_OK;
       },
       {VT_VOID, {{VT_BOOL, L"enable"}}}},
      {14, L"ReplaceSel", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         std::wstring text;
         DispText(p, 0, &text);
         // FALSE makes the replacement one that can't be undone. Unlike SetText this raises no
         // flag, so the host gets the change event.
         if (HWND e = ControlOf<C>(s)->edit)
           ::SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"text"}}}},
      {15, L"GetSel", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         // The bounds are fetched through pointers because the message's return value has just 16
         // bits for each.
         DWORD start = 0, end = 0;
         if (c->edit)
           ::SendMessageW(c->edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
         // Both answers go through the caller's references; anything else is refused.
         for (UINT i = 0; i < 2; ++i) {
           // Arguments are stored last first, so the caller's first one is rgvarg[1]. The count is
           // tested before any indexing, and a null reference is refused like a wrong type.
           if (p->cArgs != 2 || p->rgvarg[1 - i].vt != (VT_I4 | VT_BYREF) || !p->rgvarg[1 - i].plVal)
             return DISP_E_TYPEMISMATCH;
           *p->rgvarg[1 - i].plVal = static_cast<LONG>(i == 0 ? start : end);
         }
         return S_OK;
       },
       {VT_VOID, {{VT_I4 | VT_BYREF, L"start"}, {VT_I4 | VT_BYREF, L"end"}}}},
      {16, L"ShowCombo", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long v = 0;
         DispLong(p, 0, &v);
         // The combo is made at the first request to show it, and not before the control has a
         // window. Hiding never creates it.
         if (v && !c->combo && c->m_hWnd &&
             c->combo_box.Create(c->m_hWnd, 1, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, RECT{0, 0, 50, 50})) {
           c->combo = c->combo_box.hwnd();
           if (HFONT f = c->PartFont()) c->combo_box.Send(WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
           c->combo_box.Send(CB_SETDROPPEDWIDTH, 100);
           c->combo_box.Send(CB_RESETCONTENT);
         }
         if (!c->combo) return S_OK;
         ::ShowWindow(c->combo, v ? SW_SHOW : SW_HIDE);
         c->Layout(false);
         // The callback holds the control's plain pointer; combo_box is a member of the same
         // control.
         c->combo_box.SetSelChangeCallback([c] { c->FireEvent(kEditSpinOnComboSelectChange); });
         return S_OK;
       },
       {VT_VOID, {{VT_BOOL, L"show"}}}},
      {17, L"AddItemCombo", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         std::wstring text;
         DispText(p, 0, &text);
         std::wstring picture;
         DispText(p, 1, &picture);
         // In style 1 the combo's height depends on the number of items, so the layout is redone
         // after each addition or deletion.
         if (c->combo) c->combo_box.AddItem(text, picture);
         c->Layout(false);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"text"}, {VT_BSTR, L"imageFile"}}}},
      {18, L"SetCurSelCombo", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long i = 0;
         DispLong(p, 0, &i);
         // CB_SETCURSEL sends no change notification to the parent, so a selection made by the
         // host doesn't come back as an event. Index -1 clears the selection.
         if (HWND cb = ControlOf<C>(s)->combo) ::SendMessageW(cb, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
         return S_OK;
       },
       {VT_VOID, {{VT_I4, L"index"}}}},
      {19, L"GetCurSelCombo", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         HWND cb = ControlOf<C>(s)->combo;
         // An existing combo with nothing selected answers -1; without a combo the answer is 0.
         return RetLong(r, cb ? static_cast<long>(::SendMessageW(cb, CB_GETCURSEL, 0, 0)) : 0), S_OK;
       },
       {VT_I4}},
      {20, L"EnableCombo", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long v = 0;
         DispLong(p, 0, &v);
         // Before the combo exists the request is dropped and combo_on keeps its value.
         if (!c->combo) return S_OK;
         c->combo_on = v != 0;
         ::EnableWindow(c->combo, v != 0);
         return S_OK;
       },
       {VT_VOID, {{VT_BOOL, L"enable"}}}},
      // The combo's tip, shown over it from the next mouse move; activate is not used.
      {21, L"SetTooltipTextCombo", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         std::wstring text;
         DispText(p, 0, &text);
         if (c->combo) c->combo_box.SetTipText(text);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"text"}, {VT_BOOL, L"activate"}}}},
      {22, L"DeleteItemCombo", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long i = 0;
         DispLong(p, 0, &i);
         if (c->combo) c->combo_box.DeleteItem(static_cast<int>(i));
         c->Layout(false);
         return S_OK;
       },
       {VT_VOID, {{VT_I4, L"index"}}}},
      {23, L"GetItemCountCombo", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         HWND cb = ControlOf<C>(s)->combo;
         return RetLong(r, cb ? static_cast<long>(::SendMessageW(cb, CB_GETCOUNT, 0, 0)) : 0), S_OK;
       },
       {VT_I4}},
      {24, L"SetDisplayStyle", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long v = 0;
         DispLong(p, 0, &v);
         // The value is stored unchecked; anything but 0, 1 and 2 is laid out like style 2 except
         // for a gap of 5.
         c->style = static_cast<int>(v);
         c->Layout(false);
         c->InvalidateControl();
         return S_OK;
       },
       {VT_VOID, {{VT_I4, L"style"}}}},
      {25, L"ShowSlider", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long v = 0;
         DispLong(p, 0, &v);
         // A request to hide a slider that was never made ends here, so that EnsureStrip doesn't
         // create one just to hide it.
         if (!v && !c->slider.hwnd()) return S_OK;
         c->EnsureStrip(c->slider, kEditSpinOnSliderPositionChanged, kEditSpinOnSliderTrackingCompleted);
         ::ShowWindow(c->slider.hwnd(), v ? SW_SHOW : SW_HIDE);
         if (v && c->wheel.hwnd()) ::ShowWindow(c->wheel.hwnd(), SW_HIDE);
         return S_OK;
       },
       {VT_VOID, {{VT_BOOL, L"show"}}}},
      {26, L"SetSliderRange", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long a = 0, b = 0;
         DispLong(p, 0, &a);
         DispLong(p, 1, &b);
         ControlOf<C>(s)->slider.SetRange(static_cast<int>(a), static_cast<int>(b));
         return S_OK;
       },
       {VT_VOID, {{VT_I4, L"min"}, {VT_I4, L"max"}}}},
      // The slider stores its steps only.
      {27, L"SliderLineSize", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       SliderStepProperty<C, &SliderWindow::line_size>,
       {VT_I4}},
      {28, L"SliderPageSize", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       SliderStepProperty<C, &SliderWindow::page_size>,
       {VT_I4}},
      {29, L"SliderPosition", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(s);
         if (f & DISPATCH_PROPERTYGET) return RetLong(r, c->slider.Position()), S_OK;
         long v = 0;
         if (!PutLong(p, &v)) return DISP_E_TYPEMISMATCH;
         c->slider.SetPosition(static_cast<int>(v));
         return S_OK;
       },
       {VT_I4}},
      {30, L"SetBackgroundColor", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         // The colour is kept in the control and handed to the slider; the wheel is not given it.
         if (!DispColor(p, 0, &c->background)) return DISP_E_TYPEMISMATCH;
         c->slider.SetBackgroundColor(c->background);
         return S_OK;
       },
       {VT_VOID, {{VT_I4, L"colour"}}}},
      {31, L"ShowThumbwheel", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long v = 0;
         DispLong(p, 0, &v);
         if (!v && !c->wheel.hwnd()) return S_OK;
         // The same steps as for the slider, with the wheel's own pair of events, so the host can
         // tell which strip was moved.
         c->EnsureStrip(c->wheel, kEditSpinOnThumbwheelPositionChanged, kEditSpinOnThumbwheelTrackingCompleted);
         ::ShowWindow(c->wheel.hwnd(), v ? SW_SHOW : SW_HIDE);
         if (v && c->slider.hwnd()) ::ShowWindow(c->slider.hwnd(), SW_HIDE);
         return S_OK;
       },
       {VT_VOID, {{VT_BOOL, L"show"}}}},
      {32, L"GetWheelPosition", DISPATCH_METHOD,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         return RetLong(r, ControlOf<C>(s)->wheel.Position()), S_OK;
       },
       {VT_I4}},
      // For tests: the parts' windows by control id.
      {101, L"ComboLayoutHeight", DISPATCH_PROPERTYGET,
       [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         return RetLong(r, ControlOf<C>(s)->combo_height), S_OK;
       }},
      {100, L"PartWindow", DISPATCH_PROPERTYGET,
       [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<C>(s);
         long id = 0;
         DispLong(p, 0, &id);
         // Ids 1 to 3 stand for the parts that are made on demand, and their windows are null
         // until then. An unknown id also gives null.
         HWND h = id == kEditId     ? c->edit
                  : id == kSpinId   ? c->spin
                  : id == kButtonId ? c->button
                  : id == 1         ? c->slider.hwnd()
                  : id == 2         ? c->wheel.hwnd()
                  : id == 3         ? c->combo
                                    : nullptr;
         if (r) {
           VariantInit(r);
           r->vt = VT_I8;
           r->llVal = reinterpret_cast<std::intptr_t>(h);
         }
         return S_OK;
       }},
  };
  return &t;
}

}  // namespace

// Passes the request on with this control's class, the one step that differs from the slider's
// creator.
HRESULT CreateEditSpin(IUnknown* outer, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<EditSpinCtrl>(outer, riid, ppv);
}

}  // namespace widgora
