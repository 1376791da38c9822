// The module's smaller controls: animation-show, placeholder and view shells, list box, tree,
// progress bar, thumb wheel, colour button and colour box, icon combo box and palette combo
// box; and the property pages' class objects.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/palette/palette_schemes.h"
#include "controls/color_popup.h"
#include "controls/control_base.h"
#include "controls/controls.h"
#include "controls/controls_internal.h"
#include "controls/hooked_window.h"
#include "controls/icon_combo.h"
#include "controls/part_tooltip.h"
#include "controls/internal/control_ids.h"
#include "controls/relay.h"
#include "controls/slider_window.h"
#include "controls/thumb_wheel.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"

namespace widgora {
namespace {

using Table = platform::com::DispatchTable;
constexpr WORD kGetPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;

void EnsureCommonControls() {
  static const bool done = [] {
    const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)done;
}

/// A control whose work is done by one child window of a common-control class filling it.
class ChildControl : public WidgoraControl {
 public:
  /// The child window gets `childId` and starts at `start` (the layout then fills the control).
  ChildControl(const ControlIdentity& id, const wchar_t* cls, DWORD style, int childId = 202,
               RECT start = RECT{0, 0, 10, 10})
      : WidgoraControl(id), cls_(cls), style_(style), childId_(childId), start_(start) {}
  HWND child_ = nullptr;

 protected:
  bool CreateParts() override {
    EnsureCommonControls();
    child_ = ::CreateWindowExW(0, cls_, L"", WS_CHILD | WS_VISIBLE | style_, start_.left, start_.top,
                               start_.right - start_.left, start_.bottom - start_.top, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(childId_)), nullptr, nullptr);
    return child_ != nullptr;
  }
  int ChildId() const { return childId_; }
  void LayoutParts(int w, int h) override {
    if (child_) ::MoveWindow(child_, 0, 0, w, h, TRUE);
  }
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const {
    return child_ ? ::SendMessageW(child_, msg, wp, lp) : 0;
  }

 private:
  const wchar_t* cls_;
  DWORD style_;
  int childId_;
  RECT start_;
};

// ---- shells: animation show, placeholder, view ------------------------------------------------

/// Shows a picture, or plays an animated GIF, in a child dialog that fills the control; the
/// picture is centred at its own size, or scaled to the control's width when wider.
class AnimationShowCtrl final : public WidgoraControl {
 public:
  std::vector<UINT> PropertyPages() const override { return {208}; }
  AnimationShowCtrl()
      : WidgoraControl(
            {&clsid::kAnimationShowCtrl, &iid::kAnimationShowCtrlEvents, L"TEQAnimationShow Control"}) {}
  ~AnimationShowCtrl() override {
    Stop();
    if (dialog_) UnregisterRelayDialog(dialog_);
    if (shown_) ::DeleteObject(shown_);
  }
  const Table* DispatchMembers() const override {
    using C = AnimationShowCtrl;
    static const Table t{
        {1, L"ShowImage2", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           long show = 0;
           DispLong(p, 0, &show);
           const bool was = c->m_hWnd && ::IsWindowVisible(c->m_hWnd);
           if (c->m_hWnd) ::ShowWindow(c->m_hWnd, show ? SW_SHOW : SW_HIDE);
           return RetBool(r, was), S_OK;
         },
         {VT_BOOL, {{VT_BOOL, L"show"}}}},
        {2, L"LoadImage2", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           std::wstring file;
           DispText(p, 0, &file);
           const bool ok = c->LoadFile(file);
           const SIZE sz = c->PictureSize();
           c->SetControlSize(sz.cx, sz.cy);
           if (c->m_hWnd) {
             const SIZE client = c->ClientSize();
             ::MoveWindow(c->m_hWnd, 0, 0, client.cx, client.cy, TRUE);
           }
           c->FitPicture();
           return RetBool(r, ok), S_OK;
         },
         {VT_BOOL, {{VT_BSTR, L"fileName"}}}},
        // The control's own numbering: LoadResource2 3, OnEnable 5; the type library agrees.
        {3, L"LoadResource2", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           std::wstring name, type;
           DispText(p, 0, &name);
           DispText(p, 1, &type);
           return RetBool(r, c->LoadFromResource(name, type)), S_OK;
         },
         {VT_BOOL, {{VT_BSTR, L"resourceName"}, {VT_BSTR, L"resourceType"}}}},
        {4, L"StartAnimation", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           if (c->m_hWnd) ::ShowWindow(c->m_hWnd, SW_SHOWNORMAL);
           // Only a picture of more than one frame plays.
           if (!c->Play()) return RetBool(r, false), S_OK;
           c->FireEvent(kAnimationShowOnEnable);
           // The size handling runs as for a 200 x 200 window; the fit itself reads the
           // control's client area, so the picture keeps the place the control gives it.
           if (c->m_hWnd) ::SendMessageW(c->m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 200));
           c->FitPicture();
           return RetBool(r, true), S_OK;
         },
         {VT_BOOL}},
        {6, L"SetImageSize", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           long cx = 0, cy = 0;
           DispLong(p, 0, &cx);
           DispLong(p, 1, &cy);
           if (HWND pic = c->Picture()) ::MoveWindow(pic, 0, 0, cx, cy, TRUE);
           return RetBool(r, true), S_OK;
         },
         {VT_BOOL, {{VT_I4, L"cx"}, {VT_I4, L"cy"}}}},
        // For tests: the picture control.
        {100, L"PictureWindow", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           if (r) {
             VariantInit(r);
             r->vt = VT_I8;
             r->llVal = reinterpret_cast<std::intptr_t>(ControlOf<C>(s)->Picture());
           }
           return S_OK;
         }},
    };
    return &t;
  }

 protected:
  bool CreateParts() override {
    if (dialog_) return true;
    HMODULE own = platform::winapi::ModuleOf(reinterpret_cast<const void*>(&EnsureCommonControls));
    dialog_ = ::CreateDialogParamW(own, MAKEINTRESOURCEW(209), m_hWnd, &PictureDialogProc,
                                   reinterpret_cast<LPARAM>(this));
    if (!dialog_) return false;
    RegisterRelayDialog(dialog_, &relay_);
    // The control only shows: its own window takes no input, the dialog inside it does.
    ::EnableWindow(m_hWnd, FALSE);
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::EnableWindow(dialog_, TRUE);
    ::ShowWindow(dialog_, SW_SHOW);
    return true;
  }
  void LayoutParts(int, int) override { FitPicture(); }

 private:
  HWND Picture() const { return dialog_ ? ::GetDlgItem(dialog_, 209) : nullptr; }
  SIZE PictureSize() const {
    if (!picture_ || picture_->GetLastStatus() != Gdiplus::Ok) return SIZE{0, 0};
    return SIZE{static_cast<LONG>(picture_->GetWidth()), static_cast<LONG>(picture_->GetHeight())};
  }
  /// A picture from a file (named apart from the control's persistence Load).
  bool LoadFile(const std::wstring& file) { return Take(std::make_unique<Gdiplus::Bitmap>(file.c_str())); }
  /// A picture stored in the program under that name and type.
  bool LoadFromResource(const std::wstring& name, const std::wstring& type) {
    if (name.empty() || type.empty()) return false;
    HRSRC res = ::FindResourceW(nullptr, name.c_str(), type.c_str());
    const DWORD size = res ? ::SizeofResource(nullptr, res) : 0;
    const void* bytes = size ? ::LockResource(::LoadResource(nullptr, res)) : nullptr;
    if (!bytes) return false;
    return Take(std::make_unique<Gdiplus::Bitmap>(static_cast<const std::uint8_t*>(bytes), size));
  }
  /// Makes `picture` the shown one (a picture that cannot be decoded leaves nothing shown).
  bool Take(std::unique_ptr<Gdiplus::Bitmap> picture) {
    Stop();
    picture_ = std::move(picture);
    frames_ = 0;
    frame_ = 0;
    delays_ms_.clear();
    if (picture_->GetLastStatus() != Gdiplus::Ok) return false;
    frames_ = static_cast<int>(picture_->GetFrameCount(&Gdiplus::FrameDimensionTime));
    ReadTiming();
    ShowFrame();
    return true;
  }
  /// The frame delays and the number of plays after the first (0: for ever).
  void ReadTiming() {
    delays_ms_.assign(static_cast<std::size_t>(std::max(frames_, 0)), 100);
    const UINT size = picture_->GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
    if (size >= sizeof(Gdiplus::PropertyItem)) {
      std::vector<std::uint8_t> buf(size);
      auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buf.data());
      if (picture_->GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item) == Gdiplus::Ok && item->value) {
        const auto* v = static_cast<const std::int32_t*>(item->value);
        const std::size_t n = std::min<std::size_t>(item->length / sizeof(std::int32_t), delays_ms_.size());
        // A delay under two hundredths is taken as a tenth of a second, as pictures made for
        // "as fast as possible" expect; it also keeps a zero delay from spinning the timer.
        for (std::size_t i = 0; i < n; ++i) delays_ms_[i] = v[i] < 2 ? 100 : v[i] * 10;
      }
    }
    repeats_ = 0;  // no loop count: played once
    const UINT lsize = picture_->GetPropertyItemSize(Gdiplus::PropertyTagLoopCount);
    if (lsize >= sizeof(Gdiplus::PropertyItem)) {
      std::vector<std::uint8_t> buf(lsize);
      auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buf.data());
      if (picture_->GetPropertyItem(Gdiplus::PropertyTagLoopCount, lsize, item) == Gdiplus::Ok && item->value &&
          item->length >= sizeof(std::int16_t))
        repeats_ = *static_cast<const std::int16_t*>(item->value) == 0
                       ? -1
                       : std::max<int>(0, *static_cast<const std::int16_t*>(item->value));
    }
  }
  /// Puts the active frame into the picture control.
  void ShowFrame() {
    HBITMAP bm = nullptr;
    picture_->GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &bm);
    if (HWND pic = Picture()) {
      ::SendMessageW(pic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm));
      ::InvalidateRect(pic, nullptr, FALSE);
    }
    if (shown_) ::DeleteObject(shown_);
    shown_ = bm;
  }
  /// Starts playing an animated picture from its first frame; false for a still one.
  bool Play() {
    if (!picture_ || picture_->GetLastStatus() != Gdiplus::Ok || frames_ < 2 || !m_hWnd) return false;
    Stop();
    frame_ = 0;
    played_ = 0;
    picture_->SelectActiveFrame(&Gdiplus::FrameDimensionTime, 0);
    ShowFrame();
    playing_ = ::SetTimer(m_hWnd, kFrameTimer, static_cast<UINT>(delays_ms_[0]), nullptr) != 0;
    return playing_;
  }
  void Stop() {
    if (playing_ && m_hWnd) ::KillTimer(m_hWnd, kFrameTimer);
    playing_ = false;
  }
  /// The frame timer: the next frame, and the timer set to its delay; after the last play the
  /// last frame stays.
  void NextFrame() {
    if (!playing_ || !picture_ || frames_ < 2) return Stop();
    int next = frame_ + 1;
    if (next >= frames_) {
      ++played_;
      if (repeats_ >= 0 && played_ > repeats_) return Stop();
      next = 0;
    }
    frame_ = next;
    picture_->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(frame_));
    ShowFrame();
    ::SetTimer(m_hWnd, kFrameTimer, static_cast<UINT>(delays_ms_[static_cast<std::size_t>(frame_)]), nullptr);
  }
  bool OnChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_TIMER && wp == kFrameTimer) {
      NextFrame();
      *result = 0;
      return true;
    }
    if (msg == WM_WINDOWPOSCHANGING && lp) {
      // The control's height follows the picture; with no picture there is nothing to follow.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      const SIZE p = PictureSize();
      if (dialog_ && pos->cy != 0 && !(pos->flags & SWP_NOSIZE) && p.cy > 0) pos->cy = p.cy;
      return false;
    }
    if (msg == WM_DESTROY) Stop();
    return false;
  }
  /// Centred at its own size; scaled to the control's width when wider than the control.
  void FitPicture() {
    const SIZE p = PictureSize();
    if (!dialog_ || p.cx == 0 || p.cy == 0) return;
    const SIZE c = ClientSize();
    ::MoveWindow(dialog_, 0, 0, c.cx, c.cy, TRUE);
    HWND pic = Picture();
    if (!pic) return;
    if (c.cx >= p.cx) {
      RECT dc{};
      ::GetClientRect(dialog_, &dc);
      ::MoveWindow(pic, std::max<int>(0, (dc.right - p.cx) / 2), 0, p.cx, p.cy, TRUE);
    } else {
      ::MoveWindow(pic, 0, 0, c.cx, static_cast<int>(static_cast<double>(c.cx) / p.cx * c.cy), TRUE);
    }
  }
  /// Draws the picture again: an animated one plays from its first frame, a still one is put
  /// into the picture control once more.
  void Redraw() {
    if (!picture_ || picture_->GetLastStatus() != Gdiplus::Ok) return;
    if (!Play()) ShowFrame();
  }
  static INT_PTR CALLBACK PictureDialogProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
      ::SetWindowLongPtrW(h, DWLP_USER, lp);
      return TRUE;
    }
    if (msg == WM_COMMAND) {
      // The picture control coming back from disabled starts the drawing again; Enter and
      // clicks on the picture end nothing.
      auto* owner = reinterpret_cast<AnimationShowCtrl*>(::GetWindowLongPtrW(h, DWLP_USER));
      if (owner && LOWORD(wp) == 209 && HIWORD(wp) == STN_ENABLE) owner->Redraw();
      return TRUE;
    }
    return FALSE;
  }
  RelayDialog relay_;
  HWND dialog_ = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> picture_;
  int frames_ = 0;
  HBITMAP shown_ = nullptr;
  static constexpr UINT_PTR kFrameTimer = 0x5A11;
  int frame_ = 0;                  // the frame shown
  std::vector<int> delays_ms_;     // per frame
  int repeats_ = 0;                // plays after the first, -1: for ever
  int played_ = 0;                 // plays done
  bool playing_ = false;
  GdiplusUser gdiplus_;
};

/// The first child window of a frame control (the host's window placed in it), or null.
HWND FirstChildOf(HWND h) { return h ? ::GetWindow(h, GW_CHILD) : nullptr; }

/// An empty frame in which the host places a window of its own, kept at the frame's size.
class EmptyActiveXCtrl final : public WidgoraControl {
 public:
  EmptyActiveXCtrl() : WidgoraControl({&clsid::kEmptyActiveX, &iid::kEmptyActiveXEvents, L"EmptyActiveX"}) {}
  const Table* DispatchMembers() const override {
    static const Table t{
        {1, L"GetHWND", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<EmptyActiveXCtrl>(s);
           VARIANT* out = nullptr;
           if (p->cArgs >= 1) {
             VARIANT& a = p->rgvarg[p->cArgs - 1];
             if (a.vt == (VT_BYREF | VT_VARIANT)) out = a.pvarVal;
           }
           if (!out || !c->m_hWnd) return RetBool(r, false), S_OK;
           out->vt = VT_UI8;  // the previous content is not cleared
           out->ullVal = reinterpret_cast<std::uintptr_t>(c->m_hWnd);
           return RetBool(r, true), S_OK;
         },
         {VT_BOOL, {{VT_VARIANT | VT_BYREF, L"out"}}}},
    };
    return &t;
  }
  void OnDraw(mfc::CDC* dc, const mfc::CRect& bounds) override {
    ::FillRect(dc->m_hDC, &bounds, ::GetSysColorBrush(COLOR_BTNFACE));
  }

 protected:
  bool CreateParts() override {
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    RECT pr{};
    if (HWND parent = ::GetParent(m_hWnd); parent && ::GetClientRect(parent, &pr))
      ::MoveWindow(m_hWnd, 0, 0, pr.right, pr.bottom, TRUE);
    return true;
  }
  void LayoutParts(int w, int h) override {
    if (HWND child = FirstChildOf(m_hWnd)) ::MoveWindow(child, 0, 0, w, h, TRUE);
  }
  bool OnChildMessage(UINT msg, WPARAM wp, LPARAM, LRESULT*) override {
    // A window the host has just made inside the frame takes the whole client area at once.
    if (msg == WM_PARENTNOTIFY && LOWORD(wp) == WM_CREATE) {
      const SIZE s = ClientSize();
      if (HWND child = FirstChildOf(m_hWnd)) ::MoveWindow(child, 0, 0, s.cx, s.cy, FALSE);
    }
    return false;
  }
};

/// A frame like the placeholder that also passes its children's notifications on to the
/// host's window inside it.
class QJViewCtrl final : public WidgoraControl {
 public:
  std::vector<UINT> PropertyPages() const override { return {202}; }
  QJViewCtrl() : WidgoraControl({&clsid::kQJViewCtrl, &iid::kQJViewCtrlEvents, L"QJView Control"}) {}
  void OnDraw(mfc::CDC* dc, const mfc::CRect& bounds) override {
    ::FillRect(dc->m_hDC, &bounds, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::Ellipse(dc->m_hDC, bounds.left, bounds.top, bounds.right, bounds.bottom);
  }

 protected:
  void LayoutParts(int w, int h) override {
    if (HWND child = FirstChildOf(m_hWnd)) ::MoveWindow(child, 0, 0, w, h, TRUE);
  }
  bool OnChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    HWND child = FirstChildOf(m_hWnd);
    switch (msg) {
      case WM_NCPAINT:
        if (child) ::InvalidateRect(child, nullptr, TRUE);
        return false;
      case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (!hdr || hdr->idFrom == 0) return false;
        if (child) ::SendMessageW(child, WM_NOTIFY, wp, lp);
        *result = 0;
        return true;
      }
      case WM_DESTROY:
        if (child) ::DestroyWindow(child);  // the host's window goes first
        return false;
      default:
        return false;
    }
  }
};

// ---- list box -------------------------------------------------------------------------------------

class ListBoxCtrl final : public ChildControl {
 public:
  std::vector<UINT> PropertyPages() const override { return {200}; }
  ListBoxCtrl()
      : ChildControl({&clsid::kListBoxCtrl, &iid::kListBoxCtrlEvents, L"TEQListBox Control"}, WC_LISTBOXW,
                     LBS_NOTIFY | WS_VSCROLL | WS_BORDER) {
    hook_.owner = this;
  }
  ~ListBoxCtrl() override {
    if (brush_) DeleteObject(brush_);
  }
  /// The list's queued messages before the list sees them: keys go to the host as the stock
  /// key-down event (the list never moves its selection by key), a right press opens the
  /// delete menu, mouse moves feed the list's tooltip.
  struct ListKeys final : CHookedWindowBase<WH_GETMESSAGE> {
    ListBoxCtrl* owner = nullptr;
    void OnHookedMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override {
        switch (msg) {
        case WM_KEYDOWN: {
          handled = true;
          owner->FireEvent(kListBoxKeyDown, {_variant_t(static_cast<short>(wp)), _variant_t(KeyShiftState())});
          return;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:  // a second right press soon after the first
          handled = true;
          if (owner->Send(LB_GETCOUNT) > 0) owner->OpenMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
          return;
        case WM_MOUSEMOVE:
          owner->RelayToTip(wp, lp);
          return;
        default:
          return;
      }
    }
  } hook_;

  /// Delete-all above delete; delete only while an item is selected. Nothing for an empty or
  /// disabled list or without a delete text.
  void OpenMenu(POINT client) {
    if (!child_ || Send(LB_GETCOUNT) <= 0 || delete_text_.empty() || !::IsWindowEnabled(child_)) return;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kDeleteAllCommand, delete_all_text_.c_str());
    if (Send(LB_GETCURSEL) >= 0) AppendMenuW(menu, MF_STRING, kDeleteCommand, delete_text_.c_str());
    ::ClientToScreen(child_, &client);
    const UINT cmd = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, client.x, client.y, 0, m_hWnd, nullptr));
    DestroyMenu(menu);
    if (cmd) ::SendMessageW(m_hWnd, WM_COMMAND, cmd, 0);
  }
  void RelayToTip(WPARAM wp, LPARAM lp) {
    if (!child_) return;
    if (!tip_.exists()) {
      if (!tip_.Create(child_, child_, TTS_ALWAYSTIP)) return;
      tip_.AddTool();
      tip_.Activate(true);
    }
    tip_.RelayMove(wp, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  }
  void SetTip(const std::wstring& text) { tip_.SetText(text); }
  HWND tip_window() const { return tip_.window(); }

  const Table* DispatchMembers() const override {
    using C = ListBoxCtrl;
    static const Table t{
        // The stock background colour under the list's own number.
        {1, L"BackColor", kGetPut,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           if (f & DISPATCH_PROPERTYGET) return RetLong(r, static_cast<long>(c->GetBackColor())), S_OK;
           COLORREF v = 0;  // system colours (0x800000nn) arrive unsigned as often as not
           if (!PutColor(p, &v)) return DISP_E_TYPEMISMATCH;
           c->SetBackColor(static_cast<OLE_COLOR>(v));
           return S_OK;
         },
         {VT_I4}},
        {2, L"ResetContent", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT*) -> HRESULT {
           return ControlOf<C>(s)->Send(LB_RESETCONTENT), S_OK;
         },
         {VT_VOID}},
        {3, L"AddString", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           std::wstring text;
           DispText(p, 0, &text);
           return RetLong(r, c->child_ ? static_cast<long>(
                                             c->Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())))
                                       : -1),
                  S_OK;
         },
         {VT_I4, {{VT_BSTR, L"text"}}}},
        {4, L"GetText", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           long i = -1;
           DispLong(p, 0, &i);
           std::wstring text;
           if (i >= 0 && i < static_cast<long>(c->Send(LB_GETCOUNT))) {
             text.resize(static_cast<std::size_t>(c->Send(LB_GETTEXTLEN, static_cast<WPARAM>(i))) + 1);
             c->Send(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
             text.resize(wcslen(text.c_str()));
           }
           return RetText(r, text), S_OK;
         },
         {VT_BSTR, {{VT_I4, L"index"}}}},
        {5, L"GetCount", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           return RetLong(r, static_cast<long>(ControlOf<C>(s)->Send(LB_GETCOUNT))), S_OK;
         },
         {VT_I4}},
        {8, L"GetCurrentSelection", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           return RetLong(r, c->child_ ? static_cast<long>(c->Send(LB_GETCURSEL)) : -1), S_OK;
         },
         {VT_I4}},
        {9, L"PutCurrentSelection", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           long i = 0;
           DispLong(p, 0, &i);
           return ControlOf<C>(s)->Send(LB_SETCURSEL, static_cast<WPARAM>(i)), S_OK;
         },
         {VT_VOID, {{VT_I4, L"index"}}}},
        {7, L"Enable", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           long v = 0;
           DispLong(p, 0, &v);
           ControlOf<C>(s)->SetEnabled(v != 0);
           return S_OK;
         },
         {VT_VOID, {{VT_BOOL, L"enable"}}}},
        {6, L"SetTip", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           auto* c = ControlOf<C>(s);
           std::wstring text;
           DispText(p, 0, &text);
           if (c->child_) c->SetTip(text);
           return S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"tip"}}}},
        {10, L"InitRMBMenu", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           auto* c = ControlOf<C>(s);
           if (!c->child_) return S_OK;
           DispText(p, 0, &c->delete_text_);
           DispText(p, 1, &c->delete_all_text_);
           return S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"deleteText"}, {VT_BSTR, L"deleteAllText"}}}},
        // For tests: the list's tooltip window (null before the first mouse move).
        {100, L"TipWindow", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           if (r) {
             VariantInit(r);
             r->vt = VT_I8;
             r->llVal = reinterpret_cast<std::intptr_t>(ControlOf<C>(s)->tip_window());
           }
           return S_OK;
         }},
        {11, L"DeleteString", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           long i = 0;
           DispLong(p, 0, &i);
           return ControlOf<C>(s)->Send(LB_DELETESTRING, static_cast<WPARAM>(i)), S_OK;
         },
         {VT_VOID, {{VT_I4, L"index"}}}},
    };
    return &t;
  }

 protected:
  void LayoutParts(int w, int h) override {
    ChildControl::LayoutParts(w, h);
    hook_.window_filter = child_;
    hook_.InstallHook();
  }
  bool OnChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    switch (msg) {
      case WM_COMMAND:
        if (LOWORD(wp) == 202 && HIWORD(wp) == LBN_SELCHANGE) {
          FireEvent(kListBoxOnSelChangeList);
          *result = 0;
          return true;
        }
        if (LOWORD(wp) == 202 && HIWORD(wp) == LBN_SETFOCUS) {
          if (::IsWindowVisible(m_hWnd)) FireEvent(kListBoxOnSetFocus);
          *result = 0;
          return true;
        }
        if (lp == 0 && (LOWORD(wp) == kDeleteCommand || LOWORD(wp) == kDeleteAllCommand)) {
          FireEvent(LOWORD(wp) == kDeleteCommand ? kListBoxOnDelete : kListBoxOnDeleteAll);
          *result = 0;
          return true;
        }
        return false;
      case WM_HELP:
        // Reported, then left unhandled so that help goes on to the host.
        FireEvent(kListBoxOnHelp);
        return false;
      case WM_CTLCOLORLISTBOX: {
        if (reinterpret_cast<HWND>(lp) != child_) return false;
        const COLORREF want = GetEnabled() ? TranslateColor(GetBackColor()) : GetSysColor(COLOR_BTNFACE);
        if (!brush_ || brush_colour_ != want) {
          if (brush_) DeleteObject(brush_);
          brush_ = CreateSolidBrush(want);
          brush_colour_ = want;
        }
        SetBkColor(reinterpret_cast<HDC>(wp), want);
        *result = reinterpret_cast<LRESULT>(brush_);
        return true;
      }
      default:
        return false;
    }
  }
  void OnBackColorChanged() override {
    ChildControl::OnBackColorChanged();
    if (child_) ::InvalidateRect(child_, nullptr, TRUE);
    SetModifiedFlag();
  }
  void OnEnabledChanged() override {
    if (child_) ::InvalidateRect(child_, nullptr, TRUE);
  }

 private:
  static constexpr UINT kDeleteCommand = 226, kDeleteAllCommand = 227;
  std::wstring delete_text_, delete_all_text_;
  PartTooltip tip_;
  HBRUSH brush_ = nullptr;
  COLORREF brush_colour_ = 0;
};

// ---- tree -----------------------------------------------------------------------------------------

_variant_t PackItem(HTREEITEM h) {
  _variant_t v;
  v.vt = VT_I8;
  v.llVal = reinterpret_cast<std::intptr_t>(h);
  return v;
}
HTREEITEM UnpackItem(DISPPARAMS* p, UINT i) {
  if (i >= p->cArgs) return nullptr;
  const VARIANT& a = p->rgvarg[p->cArgs - 1 - i];
  const VARIANT* v = (a.vt & VT_BYREF) ? a.pvarVal : &a;
  if (!v) return nullptr;
  if (v->vt == VT_I8 || v->vt == VT_UI8)
    return reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(v->llVal));
  VARIANT x;
  VariantInit(&x);
  if (FAILED(VariantChangeType(&x, v, 0, VT_I8))) return nullptr;
  return reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(x.llVal));
}

class TreeCtrl final : public ChildControl {
 public:
  std::vector<UINT> PropertyPages() const override { return {201}; }
  TreeCtrl()
      : ChildControl({&clsid::kTreeCtrl, &iid::kTreeCtrlEvents, L"TEQTreeCtrl Control"}, WC_TREEVIEWW,
                     TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER) {}
  const Table* DispatchMembers() const override {
    using C = TreeCtrl;
    static const Table t{
        {1, L"InsertItem", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           std::wstring text;
           DispText(p, 0, &text);
           TVINSERTSTRUCTW ins{};
           ins.hParent = UnpackItem(p, 1);
           ins.hInsertAfter = UnpackItem(p, 2);
           if (!ins.hInsertAfter) ins.hInsertAfter = TVI_LAST;
           ins.item.mask = TVIF_TEXT;
           ins.item.pszText = text.data();
           auto h = reinterpret_cast<HTREEITEM>(c->Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
           if (r) *r = PackItem(h).Detach();
           return S_OK;
         },
         {VT_VARIANT, {{VT_BSTR, L"szItem"}, {VT_VARIANT, L"hParent"}, {VT_VARIANT, L"hInsertAfter"}}}},
        {2, L"ItemHasChildren", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           return RetBool(r, c->Send(TVM_GETNEXTITEM, TVGN_CHILD,
                                     reinterpret_cast<LPARAM>(UnpackItem(p, 0))) != 0),
                  S_OK;
         },
         {VT_BOOL, {{VT_VARIANT, L"hItem"}}}},
        {3, L"SetItemState", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           // Only the state bits under the mask change; text, images and data stay.
           TVITEMW item{};
           item.mask = TVIF_STATE;
           item.hItem = UnpackItem(p, 0);
           long state = 0, mask = 0;
           DispLong(p, 1, &state);
           DispLong(p, 2, &mask);
           item.state = static_cast<UINT>(state);
           item.stateMask = static_cast<UINT>(mask);
           return RetBool(r, item.hItem && c->Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0), S_OK;
         },
         {VT_BOOL, {{VT_VARIANT, L"varhItem"}, {VT_I4, L"nState"}, {VT_I4, L"nStateMask"}}}},
        {4, L"GetSelectedItem", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           auto h = reinterpret_cast<HTREEITEM>(ControlOf<C>(s)->Send(TVM_GETNEXTITEM, TVGN_CARET, 0));
           if (r) *r = PackItem(h).Detach();
           return S_OK;
         },
         {VT_VARIANT}},
        {5, L"SelectItem", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           return RetBool(r, c->Send(TVM_SELECTITEM, TVGN_CARET,
                                     reinterpret_cast<LPARAM>(UnpackItem(p, 0))) != 0),
                  S_OK;
         },
         {VT_BOOL, {{VT_VARIANT, L"hItem"}}}},
        {6, L"EnsureVisible", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           return RetBool(r, c->Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(UnpackItem(p, 0))) != 0),
                  S_OK;
         },
         {VT_BOOL, {{VT_VARIANT, L"hItem"}}}},
        {7, L"DeleteAllItems", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           return RetBool(r,
                          ControlOf<C>(s)->Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)) != 0),
                  S_OK;
         },
         {VT_BOOL}},
    };
    return &t;
  }

 protected:
  bool OnChildMessage(UINT msg, WPARAM, LPARAM lp, LRESULT* result) override {
    if (msg == WM_HELP) {
      FireEvent(kTreeOnHelp);  // reported, and help goes on to the host
      return false;
    }
    if (msg != WM_NOTIFY) return false;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (hdr->idFrom != 202) return false;
    if (hdr->code == TVN_SELCHANGEDW) {
      const auto* tv = reinterpret_cast<const NMTREEVIEWW*>(lp);
      FireEvent(kTreeOnSelchanged, {PackItem(tv->itemNew.hItem), PackItem(tv->itemOld.hItem)});
    } else if (hdr->code == NM_DBLCLK) {
      FireEvent(kTreeOnDblClick);
    } else {
      return false;
    }
    *result = 0;
    return true;
  }
};

// ---- progress bar ---------------------------------------------------------------------------------

class ProgressBarCtrl final : public ChildControl {
 public:
  std::vector<UINT> PropertyPages() const override { return {222}; }
  ProgressBarCtrl()
      : ChildControl({&clsid::kProgressBarCtrl, &iid::kProgressBarCtrlEvents, L"TEQProgressBar Control"},
                     PROGRESS_CLASSW, 0) {}
  ~ProgressBarCtrl() override {
    if (dialog_) UnregisterRelayDialog(dialog_);
  }
  HWND dialog() const { return dialog_; }
  const Table* DispatchMembers() const override {
    using C = ProgressBarCtrl;
    static const Table t{
        {1, L"StepSize", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           long size = 0;
           DispLong(p, 0, &size);
           const auto sz = static_cast<short>(size);
           if (r) VariantInit(r);
           if (sz == 0) {
             if (r) r->vt = VT_I2, r->iVal = -1;
             return S_OK;
           }
           const auto prev =
               static_cast<short>(c->Send(PBM_SETSTEP, static_cast<WPARAM>(static_cast<int>(sz))));
           if (r) r->vt = VT_I2, r->iVal = prev;
           return S_OK;
         },
         {VT_I2, {{VT_I2, L"size"}}}},
        {2, L"StepMake", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           const auto prev = static_cast<unsigned char>(ControlOf<C>(s)->Send(PBM_STEPIT) & 0xFF);
           if (r) {
             VariantInit(r);
             r->vt = VT_UI1;
             r->bVal = prev;
           }
           return S_OK;
         },
         {VT_UI1}},
        {3, L"SetPos", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           long pos = 0;
           DispLong(p, 0, &pos);
           return RetLong(r, static_cast<long>(ControlOf<C>(s)->Send(PBM_SETPOS, static_cast<WPARAM>(pos)))),
                  S_OK;
         },
         {VT_I4, {{VT_I4, L"nPos"}}}},
    };
    return &t;
  }

 protected:
  /// The bar sits in a modeless child dialog that fills the control; the bar fills the dialog.
  bool CreateParts() override {
    if (dialog_) return true;
    EnsureCommonControls();
    HMODULE own = platform::winapi::ModuleOf(reinterpret_cast<const void*>(&EnsureCommonControls));
    dialog_ = ::CreateDialogParamW(own, MAKEINTRESOURCEW(224), m_hWnd, &ProgressDialogProc, 0);
    if (!dialog_) return false;
    RegisterRelayDialog(dialog_, &relay_);
    child_ = ::GetDlgItem(dialog_, 210);
    ::EnableWindow(m_hWnd, TRUE);
    ::ShowWindow(dialog_, SW_SHOW);
    return child_ != nullptr;
  }
  void LayoutParts(int w, int h) override {
    if (!dialog_) return;
    ::MoveWindow(dialog_, 0, 0, w, h, TRUE);
    LayoutProgressBar(dialog_);
  }

 private:
  static void LayoutProgressBar(HWND dlg) {
    RECT c{};
    ::GetClientRect(dlg, &c);
    if (HWND bar = ::GetDlgItem(dlg, 210)) ::MoveWindow(bar, 0, 0, c.right, c.bottom, TRUE);
  }
  static INT_PTR CALLBACK ProgressDialogProc(HWND h, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
      case WM_INITDIALOG:
        return TRUE;
      case WM_SIZE:
      case WM_SHOWWINDOW:
        LayoutProgressBar(h);
        return FALSE;
      case WM_COMMAND:
        return TRUE;  // Enter (IDOK) and the bar's notifications end nothing
      default:
        return FALSE;
    }
  }
  RelayDialog relay_;
  HWND dialog_ = nullptr;
};

// ---- thumb wheel ----------------------------------------------------------------------------------

class ThumbwheelCtrl final : public WidgoraControl {
 public:
  std::vector<UINT> PropertyPages() const override { return {234}; }
  ThumbwheelCtrl()
      : WidgoraControl({&clsid::kThumbwheelCtrl, &iid::kThumbwheelCtrlEvents, L"TeqThumbwheel Control"}) {}
  ThumbWheelWindow wheel;
  const Table* DispatchMembers() const override {
    static const Table t{
        {1, L"Position", kGetPut,
         [](void* s, WORD f, DISPPARAMS*, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<ThumbwheelCtrl>(s);
           if (f & DISPATCH_PROPERTYGET) RetLong(r, c->wheel.hwnd() ? c->wheel.Position() : 0);
           return S_OK;  // a put is accepted and ignored
         },
         {VT_I4}},
        // For tests: the frame of the strip the last paint showed.
        {100, L"DrawnFrame", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           return RetLong(r, ControlOf<ThumbwheelCtrl>(s)->wheel.drawn_frame()), S_OK;
         }},
    };
    return &t;
  }

 protected:
  bool CreateParts() override {
    if (wheel.hwnd()) return true;
    if (!wheel.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, m_hWnd)) return false;
    wheel.SetCallbacks([this] { FireEvent(kThumbwheelOnChange); },
                       [this] { FireEvent(kThumbwheelOnTrackingCompleted); });
    return true;
  }
  void LayoutParts(int w, int h) override {
    if (wheel.hwnd()) ::MoveWindow(wheel.hwnd(), 0, 0, w, h, TRUE);
  }
};

// ---- colour button and colour box ----------------------------------------------------------------

class ColorPickCtrl : public ChildControl {
 public:
  // The button is child 18 and the box child 13, made first at (20, 20, 110, 170).
  ColorPickCtrl(const ControlIdentity& id, bool box)
      : ChildControl(id, WC_BUTTONW, BS_OWNERDRAW | (box ? 0x808 : WS_TABSTOP), box ? 13 : 18,
                     box ? RECT{20, 20, 110, 170} : RECT{0, 0, 10, 10}),
        box_(box) {
    // The box's custom choice reads this until the host names it; its colour starts as the
    // button face.
    if (box_) {
      custom_text = L"Undefined str";
      colour = ::GetSysColor(COLOR_BTNFACE);
    }
  }
  COLORREF opened_colour = 0;  ///< the box's colour when its popup opened
  COLORREF colour = 0;
  std::wstring default_text, custom_text;
  bool track = false;
  bool read_only = false;  ///< the colour box's: a read-only box never opens
  bool box_enabled = true;  ///< the colour box's window state, also when set before the window exists
  HWND popup = nullptr;
  PartTooltip tip;
  PartMouseMoves moves;

  void Open() {
    RECT r{};
    ::GetWindowRect(child_, &r);
    opened_colour = colour;
    popup = CColorPopup::Open(POINT{r.left, r.bottom}, colour, m_hWnd, default_text.c_str(), custom_text.c_str());
    if (box_) TellParent(WM_COLORPICK_OPENED, colour);
  }
  /// The window that holds the control hears the box's and the button's choices, with the
  /// control's id beside the colour.
  void TellParent(UINT msg, COLORREF c) {
    if (HWND parent = ::GetParent(m_hWnd))
      ::SendMessageW(parent, msg, static_cast<WPARAM>(c), static_cast<LPARAM>(::GetDlgCtrlID(m_hWnd)));
  }

 protected:
  bool CreateParts() override {
    if (!ChildControl::CreateParts()) return false;
    if (!box_enabled) ::EnableWindow(child_, FALSE);
    moves.Watch(child_, [this](WPARAM keys, POINT at) { OnPartMouseMove(keys, at); });
    return true;
  }
  /// The box's drop arrow at the right of its client area, as wide as a scroll-bar thumb.
  RECT ArrowRect() const {
    RECT c{};
    ::GetClientRect(child_, &c);
    const int e = ::GetSystemMetrics(SM_CXEDGE), f = ::GetSystemMetrics(SM_CYEDGE);
    const int w = std::max(std::max(::GetSystemMetrics(SM_CXHTHUMB), 5 * e),
                           std::max(::GetSystemMetrics(SM_CYVTHUMB), 5 * f));
    return RECT{c.right - w - e, c.top + f, c.right - e, c.bottom - f};
  }
  /// The colour box looks like a drop-down list: a sunken colour field and a drop arrow, pressed
  /// while the popup is open and inactive while the box is read-only or disabled.
  void DrawBox(const DRAWITEMSTRUCT& di) {
    HDC dc = di.hDC;
    const bool disabled = (di.itemState & ODS_DISABLED) || !::IsWindowEnabled(child_) || !::IsWindowEnabled(m_hWnd);
    const bool selected = (di.itemState & ODS_SELECTED) || popup != nullptr;
    RECT arrow = ArrowRect();
    if (HTHEME theme = ::OpenThemeData(child_, L"scrollbar")) {
      ::DrawThemeBackground(theme, dc, 1, disabled ? 8 : selected ? 7 : 5, &arrow, nullptr);
      ::CloseThemeData(theme);
    } else {
      UINT state = DFCS_SCROLLCOMBOBOX;
      if (selected && !read_only) state |= DFCS_PUSHED;
      if (disabled || read_only) state |= DFCS_INACTIVE;
      ::DrawFrameControl(dc, &arrow, DFC_SCROLL, state);
    }
    RECT field = di.rcItem;
    ::DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT);
    ::InflateRect(&field, -::GetSystemMetrics(SM_CXEDGE), -::GetSystemMetrics(SM_CYEDGE));
    field.bottom += ::GetSystemMetrics(SM_CYEDGE) / 2;
    field.right -= arrow.right - arrow.left;
    HBRUSH b = ::CreateSolidBrush(disabled || colour == kClrDefault ? ::GetSysColor(COLOR_BTNFACE) : colour);
    ::FillRect(dc, &field, b);
    ::DeleteObject(b);
  }
  /// The colour box makes its tip on the first move (inactive until a text is set); the button
  /// relays only to a tip its caller made.
  void OnPartMouseMove(WPARAM keys, POINT at) {
    if (box_ && !tip.exists() && tip.Create(m_hWnd, child_, TTS_ALWAYSTIP)) {
      tip.SetComboDelays();
      tip.Activate(true);
    }
    tip.RelayMove(keys, at);
  }
  bool OnChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_ENABLE && box_) {
      // The box draws itself disabled with the control: redrawn after the change.
      *result = mfc::COleControl::WindowProc(msg, wp, lp);
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
      return true;
    }
    switch (msg) {
      case WM_COMMAND:
        if (LOWORD(wp) == ChildId() && HIWORD(wp) == BN_CLICKED) {
          if (box_ && read_only) return false;  // the user's choice is refused
          Open();
          *result = 0;
          return true;
        }
        return false;
      case WM_DRAWITEM: {
        const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (box_) {
          DrawBox(*di);
          *result = TRUE;
          return true;
        }
        // An ordinary push button, then the swatch: the middle half of the client area, grey
        // while the button is disabled.
        RECT rc = di->rcItem;
        DrawEdge(di->hDC, &rc, (di->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED,
                 BF_RECT | BF_MIDDLE);
        RECT client{};
        ::GetClientRect(child_, &client);
        const int w = client.right - client.left, h = client.bottom - client.top;
        const int ax = static_cast<int>(w * 0.5 * 0.5), ay = static_cast<int>(h * 0.5 * 0.5);
        RECT swatch{client.left + ax, client.top + ay, client.right - ax, client.bottom - ay};
        const bool disabled = (di->itemState & ODS_DISABLED) || !::IsWindowEnabled(child_);
        HBRUSH b = CreateSolidBrush(disabled ? RGB(195, 195, 195) : colour);
        FillRect(di->hDC, &swatch, b);
        DeleteObject(b);
        *result = TRUE;
        return true;
      }
      default:
        break;
    }
    if (msg == WM_COLORPICK_CHANGED && box_) {
      // With track selection the box shows the hovered choice at once.
      if (track) {
        colour = static_cast<COLORREF>(wp);
        ::InvalidateRect(child_, nullptr, TRUE);
      }
      TellParent(WM_COLORPICK_CHANGED, static_cast<COLORREF>(wp));
      *result = TRUE;
      return true;
    }
    if (msg == WM_COLORPICK_CANCELLED && box_ && track) {
      // A cancelled popup leaves the colour the box had when it opened.
      colour = opened_colour;
      ::InvalidateRect(child_, nullptr, TRUE);
    }
    if (msg == WM_COLORPICK_ACCEPTED || msg == WM_COLORPICK_CANCELLED) {
      popup = nullptr;
      // Every accepted colour is reported, also the one the control already had.
      if (msg == WM_COLORPICK_ACCEPTED) {
        colour = static_cast<COLORREF>(wp);
        ::InvalidateRect(child_, nullptr, TRUE);
        FireEvent(box_ ? kColorBoxOnSelectChanged : kColorButtonOnColorChange);
      }
      if (box_) {
        TellParent(WM_COLORPICK_CLOSED, static_cast<COLORREF>(wp));
        TellParent(msg, static_cast<COLORREF>(wp));
      } else if (msg == WM_COLORPICK_ACCEPTED) {
        TellParent(WM_COLORPICK_CHANGED, static_cast<COLORREF>(wp));
      }
      *result = 0;
      return true;
    }
    return false;
  }
  bool box_;
};

/// For tests: a window of a colour control (its open popup) and its tooltip, as VT_I8.
template <class C, HWND ColorPickCtrl::*Member>
HRESULT ColorPickWindowOf(void* s, WORD, DISPPARAMS*, VARIANT* r) {
  if (r) {
    VariantInit(r);
    r->vt = VT_I8;
    r->llVal = reinterpret_cast<std::intptr_t>(mfc::COleControl::ControlOf<C>(s)->*Member);
  }
  return S_OK;
}
template <class C>
HRESULT ColorPickTipOf(void* s, WORD, DISPPARAMS*, VARIANT* r) {
  if (r) {
    VariantInit(r);
    r->vt = VT_I8;
    r->llVal = reinterpret_cast<std::intptr_t>(mfc::COleControl::ControlOf<C>(s)->tip.window());
  }
  return S_OK;
}

class ColorButtonCtrl final : public ColorPickCtrl {
 public:
  ColorButtonCtrl()
      : ColorPickCtrl({&clsid::kColorButtonCtrl, &iid::kColorButtonCtrlEvents, L"ColorButton Control"},
                      false) {}
  const Table* DispatchMembers() const override {
    using C = ColorButtonCtrl;
    static const Table t{
        {1, L"SetColor", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           auto* c = ControlOf<C>(s);
           if (!DispColor(p, 0, &c->colour)) return DISP_E_TYPEMISMATCH;
           if (c->child_) ::InvalidateRect(c->child_, nullptr, TRUE);
           return S_OK;
         },
         {VT_VOID, {{VT_UI4, L"Color"}}}},
        {2, L"GetColor", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           return RetColor(r, ControlOf<C>(s)->colour), S_OK;
         },
         {VT_UI4}},
        {3, L"SetDefaultText", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           return DispText(p, 0, &ControlOf<C>(s)->default_text), S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"DefaultText"}}}},
        {4, L"SetCustomText", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           return DispText(p, 0, &ControlOf<C>(s)->custom_text), S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"CustomText"}}}},
        // The first text stays: a later call changes nothing.
        {5, L"SetTooltipText", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           auto* c = ControlOf<C>(s);
           std::wstring text;
           DispText(p, 0, &text);
           if (!c->child_ || c->tip.exists() || !c->tip.Create(c->m_hWnd, c->child_, 0)) return S_OK;
           c->tip.SetMaxWidth(0xFFFFFF);
           c->tip.SetText(text);
           c->tip.AddTool();
           c->tip.Activate(true);
           return S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"bstrText"}}}},
        {6, L"SetEnable", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           long v = 0;
           DispLong(p, 0, &v);
           // Only the flag's low byte counts.
           if (HWND h = ControlOf<C>(s)->child_) {
             ::EnableWindow(h, (v & 0xFF) != 0);
             ::RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
           }
           return S_OK;
         },
         {VT_VOID, {{VT_I1, L"Enable"}}}},
        // For tests: a popup for any owner, and the popups alive.
        {101, L"OpenPopupFor", DISPATCH_METHOD,
         [](void*, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           VARIANT v;
           VariantInit(&v);
           platform::com::GetDispatchArg(p, 0, VT_I8, &v);
           HWND h = CColorPopup::Open(POINT{0, 0}, 0,
                                      reinterpret_cast<HWND>(static_cast<std::intptr_t>(v.llVal)), nullptr);
           if (r) {
             VariantInit(r);
             r->vt = VT_I8;
             r->llVal = reinterpret_cast<std::intptr_t>(h);
           }
           return S_OK;
         }},
        // For tests: the open popup's hot and chosen cells (-1 without a popup).
        {103, L"PopupHot", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           const CColorPopup* p = CColorPopup::FromWindow(ControlOf<C>(s)->popup);
           return RetLong(r, p ? p->hot() : -1), S_OK;
         }},
        {104, L"PopupChosenCell", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           const CColorPopup* p = CColorPopup::FromWindow(ControlOf<C>(s)->popup);
           return RetLong(r, p ? p->chosen_cell() : -1), S_OK;
         }},
        {102, L"LivePopups", DISPATCH_PROPERTYGET,
         [](void*, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           return RetLong(r, CColorPopup::LiveCount()), S_OK;
         }},
        {100, L"PopupWindow", DISPATCH_PROPERTYGET, &ColorPickWindowOf<C, &C::popup>},
        {105, L"TipWindow", DISPATCH_PROPERTYGET, &ColorPickTipOf<C>},
    };
    return &t;
  }
};

class ColorComboBoxCtrl final : public ColorPickCtrl {
 public:
  ColorComboBoxCtrl()
      : ColorPickCtrl(
            {&clsid::kColorComboBoxCtrl, &iid::kColorComboBoxCtrlEvents, L"TEQColorComboBox Control"}, true) {
  }
  const Table* DispatchMembers() const override {
    using C = ColorComboBoxCtrl;
    static const Table t{
        // Until the box exists the getters answer 0 and the setters do nothing.
        {1, L"GetColor", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           const auto* c = ControlOf<C>(s);
           return RetColor(r, c->child_ ? c->colour : 0), S_OK;
         },
         {VT_UI4}},
        {2, L"SetColor", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           auto* c = ControlOf<C>(s);
           COLORREF colour = 0;
           if (!DispColor(p, 0, &colour)) return DISP_E_TYPEMISMATCH;
           if (!c->child_) return S_OK;
           c->colour = colour;
           ::RedrawWindow(c->child_, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
           return S_OK;
         },
         {VT_VOID, {{VT_UI4, L"ulColor"}}}},
        {3, L"SetDefaultText", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           auto* c = ControlOf<C>(s);
           if (c->child_) DispText(p, 0, &c->default_text);
           return S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"DefaultText"}}}},
        {4, L"SetCustomText", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           auto* c = ControlOf<C>(s);
           if (c->child_) DispText(p, 0, &c->custom_text);
           return S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"CustomText"}}}},
        {5, L"SetTrackSelection", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           auto* c = ControlOf<C>(s);
           long v = 0;
           DispLong(p, 0, &v);
           if (c->child_) c->track = v != 0;
           return S_OK;
         },
         {VT_VOID, {{VT_BOOL, L"bTracking"}}}},
        {6, L"GetTrackSelection", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           const auto* c = ControlOf<C>(s);
           return RetBool(r, c->child_ && c->track), S_OK;
         },
         {VT_BOOL}},
        {8, L"SetTooltipText", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           auto* c = ControlOf<C>(s);
           std::wstring text;
           long activate = 0;
           DispText(p, 0, &text);
           DispLong(p, 1, &activate);
           if (!c->child_) return S_OK;
           if (!c->tip.exists()) {
             if (!c->tip.Create(c->m_hWnd, c->child_, 0)) return S_OK;
             c->tip.Activate(false);
             c->tip.SetMaxWidth(400);
           }
           c->tip.AddTool();
           c->tip.SetText(text);  // a later call changes the tip
           c->tip.Activate(activate != 0);
           return S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"bstrText"}, {VT_BOOL, L"bActivate"}}}},
        {11, L"SetReadOnly", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           auto* c = ControlOf<C>(s);
           long v = 0;
           DispLong(p, 0, &v);
           if (!c->child_) return S_OK;
           c->read_only = v != 0;
           ::RedrawWindow(c->child_, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
           return S_OK;
         },
         {VT_VOID, {{VT_BOOL, L"bReadOnly"}}}},
        // Get: the control's own window; put: the box's (kept for the box until it exists).
        {13, L"Enable", kGetPut,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           if (f & DISPATCH_PROPERTYGET) return RetBool(r, c->m_hWnd && ::IsWindowEnabled(c->m_hWnd)), S_OK;
           long v = 0;
           if (!PutLong(p, &v)) return DISP_E_TYPEMISMATCH;
           c->box_enabled = v != 0;
           if (c->child_) ::EnableWindow(c->child_, c->box_enabled);
           c->SetModifiedFlag();
           return S_OK;
         },
         {VT_BOOL}},
        {100, L"PopupWindow", DISPATCH_PROPERTYGET, &ColorPickWindowOf<C, &C::popup>},
        {105, L"TipWindow", DISPATCH_PROPERTYGET, &ColorPickTipOf<C>},
    };
    return &t;
  }
};

// ---- icon combo box -------------------------------------------------------------------------------

class IconComboBoxCtrl final : public WidgoraControl {
 public:
  IconComboBoxCtrl()
      : WidgoraControl({&clsid::kIconComboBoxCtrl, &iid::kIconComboBoxCtrlEvents, L"TEQIconComboBox Control"}) {}
  ~IconComboBoxCtrl() override {
    if (font_) DeleteObject(font_);
  }
  IconComboBox box;

  const Table* DispatchMembers() const override {
    using C = IconComboBoxCtrl;
    static const Table t{
        {1, L"AddItem", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           std::wstring text, file;
           DispText(p, 0, &text);
           DispText(p, 1, &file);
           ControlOf<C>(s)->box.AddItem(text, file);  // the result is not passed on
           return S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"bszText"}, {VT_BSTR, L"bszFileName"}}}},
        {2, L"SetCurSel", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           long i = 0;
           DispLong(p, 0, &i);
           return ControlOf<C>(s)->box.Send(CB_SETCURSEL, static_cast<WPARAM>(i)), S_OK;
         },
         {VT_VOID, {{VT_I4, L"SetCurSel"}}}},
        {3, L"GetCurSel", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           const IconComboBox& b = ControlOf<C>(s)->box;
           return RetLong(r, b.hwnd() ? static_cast<long>(b.Send(CB_GETCURSEL)) : -1), S_OK;
         },
         {VT_I4}},
        // The tip over the box, as the edit-spin's combo and the palette combo show theirs: the
        // text is kept and shown from the next mouse move; the activation flag is not used.
        {4, L"SetTooltipText", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           std::wstring text;
           DispText(p, 0, &text);
           ControlOf<C>(s)->box.SetTipText(text);
           return S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"bstrText"}, {VT_BOOL, L"bActivate"}}}},
        {100, L"ItemHeight", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           long i = -1;
           DispLong(p, 0, &i);
           return RetLong(r, static_cast<long>(ControlOf<C>(s)->box.Send(CB_GETITEMHEIGHT, static_cast<WPARAM>(i)))),
                  S_OK;
         }},
        // For tests: the box's tooltip window (null before the first mouse move with a text).
        {101, L"TipWindow", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           if (r) {
             VariantInit(r);
             r->vt = VT_I8;
             r->llVal = reinterpret_cast<std::intptr_t>(ControlOf<C>(s)->box.tooltip().window());
           }
           return S_OK;
         }},
    };
    return &t;
  }

 protected:
  bool CreateParts() override {
    EnsureCommonControls();
    if (!box.Create(m_hWnd, 1, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, RECT{0, 0, 50, 50})) return false;
    box.Send(CB_SETDROPPEDWIDTH, 100);
    HWND parent = ::GetParent(m_hWnd);
    HFONT f = parent ? reinterpret_cast<HFONT>(::SendMessageW(parent, WM_GETFONT, 0, 0)) : nullptr;
    if (!f) {
      if (!font_) {
        LOGFONTW lf{};
        lf.lfHeight = 8;
        lf.lfWeight = 400;          // normal
        lf.lfCharSet = 1;           // the default character set
        lf.lfPitchAndFamily = 0x20; // swiss
        wcscpy(lf.lfFaceName, L"MS Shell Dlg");
        font_ = CreateFontIndirectW(&lf);
      }
      f = font_;
    }
    if (f) box.Send(WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    box.Send(CB_RESETCONTENT);
    ::ShowWindow(box.hwnd(), SW_SHOW);
    return true;
  }
  // The box keeps the place and size it was made with; resizing the control leaves it alone.
  void LayoutParts(int, int) override {}
  bool OnChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    // A change of selection is no event of this control: the host reads GetCurSel.
    return box.OnParentMessage(msg, wp, lp, result);
  }

 private:
  HFONT font_ = nullptr;
};

// ---- palette combo box ----------------------------------------------------------------------------

/// One item of the palette box: the scheme's colours in n uniform bands over the item.
void DrawPaletteItem(const DRAWITEMSTRUCT& di, int scheme, int n) {
  HDC dc = di.hDC;
  if (!dc) return;
  const UINT state = di.itemState;
  if (state != 0) FillRect(dc, &di.rcItem, GetSysColorBrush(COLOR_WINDOW));
  if (state & ODS_FOCUS) DrawFocusRect(dc, &di.rcItem);
  RECT r = di.rcItem;
  // The selection field keeps the whole rectangle; list items are drawn 1 pixel inside.
  if (state != 0x1000 && state != 0x1011 && state != 0x1300 && state != 0x1311) InflateRect(&r, -1, -1);
  if (state & ODS_DISABLED) {
    const COLORREF grey = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    SetTextColor(dc, grey);
    HBRUSH b = CreateSolidBrush(grey);
    FillRect(dc, &di.rcItem, b);
    DeleteObject(b);
    return;
  }
  const float step = 1.0f / static_cast<float>(n - 1);
  const float w = static_cast<float>(r.right - r.left) * (1.0f / static_cast<float>(n));
  const int pixels = static_cast<int>(w + 1.0f);
  float x = static_cast<float>(r.left), t = 0.0f;
  for (int band = 0; band < n; ++band) {
    float rgb[3] = {0, 0, 0};
    palette::GetPaletteColor(t, rgb, n, static_cast<TEQPaletteColoringScheme>(scheme));
    const auto byte = [](float v) { return static_cast<int>(v * 255.0f) % 256; };
    const RECT cell{static_cast<int>(x), r.top, static_cast<int>(x) + pixels, r.bottom};
    HBRUSH b = CreateSolidBrush(RGB(byte(rgb[0]), byte(rgb[1]), byte(rgb[2])));
    FillRect(dc, &cell, b);
    DeleteObject(b);
    x += w;
    t += step;
  }
}

class PaletteComboBoxCtrl final : public ChildControl {
 public:
  PaletteComboBoxCtrl()
      : ChildControl(
            {&clsid::kPaletteComboBoxCtrl, &iid::kPaletteComboBoxCtrlEvents, L"TEQPaletteComboBox Control"},
            WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, kPaletteBoxId, RECT{20, 20, 110, 520}) {}
  static constexpr int kPaletteBoxId = 15;
  int bands = 4;
  const Table* DispatchMembers() const override {
    using C = PaletteComboBoxCtrl;
    static const Table t{
        {1, L"GetSelectedPaletteIndex", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           auto* c = ControlOf<C>(s);
           const long sel = static_cast<long>(c->Send(CB_GETCURSEL));
           const auto& list = palette::GetOfferedPaletteSchemes();
           return RetLong(r, c->child_ && sel >= 0 && sel < static_cast<long>(list.size())
                                 ? list[static_cast<std::size_t>(sel)]
                                 : 0),
                  S_OK;
         },
         {VT_I4}},
        {2, L"SetSelectedPaletteIndex", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           long scheme = 0;
           DispLong(p, 0, &scheme);
           const auto& list = palette::GetOfferedPaletteSchemes();
           auto* c = ControlOf<C>(s);
           for (std::size_t i = 0; i < list.size(); ++i)
             if (list[i] == scheme) {
               c->Send(CB_SETCURSEL, i);
               break;
             }
           // The parent shows the new choice at once.
           if (HWND parent = c->m_hWnd ? ::GetParent(c->m_hWnd) : nullptr)
             ::RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
           return S_OK;
         },
         {VT_VOID, {{VT_I4, L"ulIndex"}}}},
        {3, L"SetColorCountInPalette", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           long n = 0;
           DispLong(p, 0, &n);
           auto* c = ControlOf<C>(s);
           c->bands = static_cast<int>(n);
           if (c->child_) {
             ::InvalidateRect(c->child_, nullptr, TRUE);
             ::UpdateWindow(c->child_);
           }
           return S_OK;
         },
         {VT_VOID, {{VT_I4, L"lCount"}}}},
        // The activation flag is not used: the tip shows from the next move over the box.
        {4, L"SetTooltipText", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           std::wstring text;
           DispText(p, 0, &text);
           ControlOf<C>(s)->tip_.SetText(text);
           return S_OK;
         },
         {VT_VOID, {{VT_BSTR, L"bstrText"}, {VT_BOOL, L"bActivate"}}}},
        // For tests: the box's tooltip window (null before the first move with a text).
        {101, L"TipWindow", DISPATCH_PROPERTYGET,
         [](void* s, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           if (r) {
             VariantInit(r);
             r->vt = VT_I8;
             r->llVal = reinterpret_cast<std::intptr_t>(ControlOf<C>(s)->tip_.window());
           }
           return S_OK;
         }},
    };
    return &t;
  }

 protected:
  PartTooltip tip_;
  PartMouseMoves moves_;
  bool CreateParts() override {
    if (!ChildControl::CreateParts()) return false;
    moves_.Watch(child_, [this](WPARAM keys, POINT at) { tip_.RelayComboMove(m_hWnd, child_, keys, at); });
    // One item per offered scheme. The list keeps no strings (owner-drawn without them): an
    // item carries no text, where the scheme's number as text would be a pointer to a buffer
    // gone after the call.
    bands = 4;
    const auto& schemes = palette::GetOfferedPaletteSchemes();
    for (std::size_t i = 0; i < schemes.size(); ++i)
      if (Send(CB_ADDSTRING, 0, 0) == CB_ERRSPACE) break;
    Send(CB_SETMINVISIBLE, schemes.size());
    Send(CB_SETCURSEL, 0);
    return true;
  }
  /// The height the box is given: the control's own while hidden, 100 without items, else
  /// room for twice the list.
  int DropHeight(int cy) const {
    if (!::IsWindowVisible(child_)) return cy;
    const LRESULT count = Send(CB_GETCOUNT);
    if (count <= 0) return 100;
    return static_cast<int>(2 * count * Send(CB_GETITEMHEIGHT, 0));
  }
  // The box spans the control's width with its list; its selection field takes the control's
  // height, less what its frame adds.
  void LayoutParts(int w, int h) override {
    if ((w == 0 && h == 0) || !child_) return;
    ::MoveWindow(child_, 0, 0, w, DropHeight(h), TRUE);
    Send(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), static_cast<LPARAM>(h & 0xFFFF));
    RECT client{};
    ::GetClientRect(child_, &client);
    const int d = client.bottom - h;
    if (d > 0) Send(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), h - d);
  }
  bool OnChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_DRAWITEM) {
      const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      const auto& list = palette::GetOfferedPaletteSchemes();
      if (static_cast<unsigned>(di->itemID) < list.size()) DrawPaletteItem(*di, list[di->itemID], bands);
      *result = TRUE;
      return true;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == kPaletteBoxId && HIWORD(wp) == CBN_SELCHANGE) {
      FireEvent(kPaletteOnSelChange);
      *result = 0;
      return true;
    }
    return false;
  }
};

// ---- property pages -------------------------------------------------------------------------------


/// A property page's class object makes this: the page has no controls of its own.
class PropertyPageObject final : public IUnknown {
 public:
  PropertyPageObject() { ++ModuleObjectCount(); }
  ~PropertyPageObject() { --ModuleObjectCount(); }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT CreateAnimationShow(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<AnimationShowCtrl>(o, riid, ppv);
}
HRESULT CreateEmptyActiveX(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<EmptyActiveXCtrl>(o, riid, ppv);
}
HRESULT CreateQJView(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<QJViewCtrl>(o, riid, ppv);
}
HRESULT CreateListBox(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<ListBoxCtrl>(o, riid, ppv);
}
HRESULT CreateTree(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<TreeCtrl>(o, riid, ppv);
}
HRESULT CreateProgressBar(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<ProgressBarCtrl>(o, riid, ppv);
}
HRESULT CreateThumbwheel(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<ThumbwheelCtrl>(o, riid, ppv);
}
HRESULT CreateColorButton(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<ColorButtonCtrl>(o, riid, ppv);
}
HRESULT CreateColorComboBox(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<ColorComboBoxCtrl>(o, riid, ppv);
}
HRESULT CreateIconComboBox(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<IconComboBoxCtrl>(o, riid, ppv);
}
HRESULT CreatePaletteComboBox(IUnknown* o, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<PaletteComboBoxCtrl>(o, riid, ppv);
}
HRESULT CreatePropertyPage(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* p = new PropertyPageObject;
  const HRESULT hr = p->QueryInterface(riid, ppv);
  p->Release();
  return hr;
}

// ---- the class table's creators and the UI colour mode ----------------------------------------------

platform::com::CreatorFn CreatorOf(std::size_t k) {
  static constexpr platform::com::CreatorFn kCreators[] = {
      &CreateAnimationShow, &CreatePropertyPage, &CreateColorButton,   &CreateEmptyActiveX,
      &CreateQJView,        &CreatePropertyPage, &CreateColorComboBox, &CreateCustomDrawSlider,
      &CreateDisplayChart,  &CreateEditSpin,     &CreatePropertyPage,  &CreateIconComboBox,
      &CreateImageList,     &CreateListBox,      &CreatePropertyPage,  &CreatePaletteComboBox,
      &CreateProgressBar,   &CreatePropertyPage, &CreateThumbwheel,    &CreatePropertyPage,
      &CreateTree,          &CreatePropertyPage, &CreateXLParamChart};
  static_assert(std::size(kCreators) == std::size(kModuleClasses));
  return k < std::size(kCreators) ? kCreators[k] : nullptr;
}

}  // namespace widgora
