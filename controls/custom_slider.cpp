// The custom-draw slider control: a grooved track, a thumb, the range's ends and the value as
// labels, and a tick for every integer of the range.
#include <algorithm>
#include <string>

#include "controls/control_base.h"
#include "controls/controls.h"
#include "controls/controls_internal.h"
#include "controls/internal/control_ids.h"
#include "controls/internal/dpi.h"
#include "controls/part_tooltip.h"
#include "controls/slider_window.h"
#include "platform/gdi/gdi.h"

namespace widgora {
namespace {

/// Whether a part is shown by its own style (its parent may not be visible yet).
bool SliderPartShown(HWND h) { return h && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0; }

/// Copies the thumb's pixels that are not the magenta key. (The window layer's TransparentBlt
/// reports success on a paint DC but leaves it unchanged, so the key is applied here.)
void DrawKeyedThumb(HDC dc, int x, int y, int w, int h, HDC mem) {
  constexpr COLORREF kKey = RGB(255, 0, 255);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // GetPixel answers CLR_INVALID for a point outside the selected bitmap, so where the bitmap
      // is smaller than w x h the track under it stays as drawn.
      const COLORREF c = GetPixel(mem, i, j);
      if (c != kKey && c != CLR_INVALID) SetPixel(dc, x + i, y + j, c);
    }
}

/// The drawing of the custom-draw slider.
class CustomDrawSlider final : public SliderWindow {
 public:
  // Style 0 draws the pointer, other values the ball. The sizes serve both for blitting and for
  // the margins of the track, so they must match the bitmaps that ThumbBitmap picks.
  int thumb_w = 14, thumb_h = 14, thumb_style = 0;
  bool large = false;
  // Colour of the number labels, black until the host sets it. The dispatch table writes it here
  // directly and the next paint picks it up.
  COLORREF label_colour = 0;
  /// The tip over the whole slider: made by the first mouse move with the latest text.
  PartTooltip tip;
  void SetTipText(const std::wstring& text) { tip.SetText(text); }
  /// Ticks drawn by the last paint (tests read them).
  int last_ticks = 0;
  // The label texts in drawing order: minimum, maximum, then the position if it differs from both.
  std::vector<std::wstring> last_labels;
  // The bitmap used by the last paint. It is borrowed: one of the shared pointers below owns it,
  // so it must not be deleted through this handle.
  HBITMAP drawn_thumb = nullptr;

  // Settles the thumb's size before the window exists, so the first paint already has the right
  // margins. A scale factor of 1.25 keeps the 14 pixel thumb, 1.5 takes the 22 pixel one; the
  // choice is not made again later.
  bool CreateSlider(DWORD style, const RECT& r, HWND parent) {
    if (IsDpiAware() && GetDpiScaleFactor() >= 1.5f) {
      thumb_w = thumb_h = 22;
      large = true;
    }
    return Create(style, r, parent);
  }

 protected:
  // A move changes more than the thumb: the value label above it travels too and may appear or
  // vanish near the ends, so Draw has to cover the full client area.
  bool RepaintsWhole() const override { return true; }
  // Slips the tooltip in front of the base handling. The move is relayed and then still passed to
  // SliderWindow, which would otherwise miss the mouse moves.
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_MOUSEMOVE) {
      if (!tip.exists() && tip.Create(hwnd_, hwnd_, 0)) {
        tip.Activate(true);
        tip.AddTool();
      }
      tip.RelayMove(wp, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    }
    return SliderWindow::Handle(msg, wp, lp);
  }
  /// Fetched on first use and kept while the slider lives.
  template <UINT Id>
  HBITMAP Thumb(std::shared_ptr<typename CSharedBitmap<Id>::SmartBitmap>& held) {
    // The held pointer keeps the bitmap alive between paints, so the handle returned stays valid
    // for the slider's life and later paints fetch nothing.
    if (!held) held = CSharedBitmap<Id>::Get();
    return held->handle();
  }
  // Picks by three choices: size, shape and whether the thumb is pressed now. For example, a large
  // ball held down is 251 and a small released pointer is 243. pressed() is read at paint time, so
  // pressing or releasing shows with the next paint.
  HBITMAP ThumbBitmap() {
    const bool ball = thumb_style != 0, down = pressed();
    if (large) {
      if (ball) return down ? Thumb<251>(large_ball_down_) : Thumb<252>(large_ball_);
      return down ? Thumb<249>(large_pointer_down_) : Thumb<250>(large_pointer_);
    }
    if (ball) return down ? Thumb<244>(ball_down_) : Thumb<245>(ball_);
    return down ? Thumb<242>(pointer_down_) : Thumb<243>(pointer_);
  }
  // One holder per bitmap id, because the id is part of the pointer's type. A holder stays empty
  // until its combination of size, shape and state is first painted.
  std::shared_ptr<CSharedBitmap<242>::SmartBitmap> pointer_down_;
  std::shared_ptr<CSharedBitmap<243>::SmartBitmap> pointer_;
  std::shared_ptr<CSharedBitmap<244>::SmartBitmap> ball_down_;
  std::shared_ptr<CSharedBitmap<245>::SmartBitmap> ball_;
  std::shared_ptr<CSharedBitmap<249>::SmartBitmap> large_pointer_down_;
  std::shared_ptr<CSharedBitmap<250>::SmartBitmap> large_pointer_;
  std::shared_ptr<CSharedBitmap<251>::SmartBitmap> large_ball_down_;
  std::shared_ptr<CSharedBitmap<252>::SmartBitmap> large_ball_;

  // Paints back to front: track, groove edges, thumb, labels, ticks. It also refills the last_ and
  // drawn_ members, which therefore describe the latest paint and not the current settings.
  void Draw(HDC dc, const RECT& client) override {
    const int w = client.right - client.left, h = client.bottom - client.top;
    // The margin x0 is half a thumb, and L is the width less a whole thumb. With a width of 214
    // and a 14 pixel thumb, x0 is 7 and L is 200; ThumbX() 107 then puts the thumb's centre xc at
    // 7 + 200 * 107 / 214 = 107. The product is taken in 64 bits so that it can't overflow.
    const int L = w - thumb_w, x0 = thumb_w / 2;
    // A window of no width has its thumb at the left end; an empty range one tick at x0.
    const int xc = w > 0 ? x0 + static_cast<int>(static_cast<long long>(L) * ThumbX() / w) : x0;
    const int y0 = h / 2 + 1;
    HBRUSH track = CreateSolidBrush(RGB(242, 242, 242));
    // Near the top of the range xc can pass L; std::max then makes the right part empty instead of
    // giving it a right edge before its left one.
    RECT left{x0, y0, x0 + xc, y0 + 3}, right{xc, y0, std::max(xc, L), y0 + 3};
    FillRect(dc, &left, track);
    FillRect(dc, &right, track);
    DeleteObject(track);
    // Light along the bottom and right, grey along the top and left: the groove looks sunken. The
    // edges are one continuous path, as the current point survives the change of pen.
    HPEN light = CreatePen(PS_SOLID, 1, RGB(250, 250, 250)),
         grey = CreatePen(PS_SOLID, 1, RGB(180, 180, 180));
    HGDIOBJ old_pen = SelectObject(dc, light);
    MoveToEx(dc, x0, y0 + 3, nullptr);
    LineTo(dc, L - 1, y0 + 3);
    LineTo(dc, L - 1, y0);
    // Grey stays selected from here on, so the ticks at the end are drawn in it as well.
    SelectObject(dc, grey);
    LineTo(dc, x0, y0);
    LineTo(dc, x0, y0 + 3);
    // The thumb: a pointer or a ball, small or large, pressed or released, keyed on magenta.
    HBITMAP thumb = ThumbBitmap();
    drawn_thumb = thumb;
    HDC mem = CreateCompatibleDC(dc);
    // A bitmap can be selected into one DC at a time, and this one is shared, so it is taken out
    // again before the memory DC goes.
    HGDIOBJ old_bitmap = thumb ? SelectObject(mem, thumb) : nullptr;
    // Centres the thumb across on xc. Down, a small thumb covers y0 - 5 to y0 + 8 and a large one
    // y0 - 9 to y0 + 12, so both straddle the track.
    DrawKeyedThumb(dc, xc - thumb_w / 2, y0 - (large ? 9 : 5), thumb_w, thumb_h, mem);
    if (old_bitmap) SelectObject(mem, old_bitmap);
    DeleteDC(mem);
    // Labels.
    last_labels.clear();
    SetBkMode(dc, TRANSPARENT);
    const COLORREF old_colour = SetTextColor(dc, label_colour);
    // Draws a number along the top edge, centred on at, and records it. The width is measured
    // first because it varies with the digits and the font.
    auto label = [&](int value, int at) {
      const std::wstring s = std::to_wstring(value);
      SIZE e{};
      GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &e);
      TextOutW(dc, at - e.cx / 2, 0, s.c_str(), static_cast<int>(s.size()));
      last_labels.push_back(s);
    };
    label(Min(), x0);
    label(Max(), L);
    // At either end the value would be printed over the label already there. In a range of 0 to
    // 10, position 4 gives the labels 0, 10, 4 and position 0 just 0, 10.
    if (Position() != Min() && Position() != Max()) label(Position(), xc);
    SetTextColor(dc, old_colour);
    // Ticks.
    last_ticks = 0;
    const int span = Max() - Min();
    // One pass per integer, so painting time grows with the range. With x0 7, L 200 and a range of
    // 0 to 10, tick 3 stands at 7 + 3 * 193 / 10 = 64. A tick fills the lower third of the space
    // under the groove: at height 40, y0 is 21 and it runs from 35 down.
    for (int i = Min(); i <= Max(); ++i) {
      const int x =
          span > 0 ? x0 + static_cast<int>(static_cast<long long>(i - Min()) * (L - x0) / span) : x0;
      MoveToEx(dc, x, y0 + 4 + 2 * (h - y0 - 4) / 3, nullptr);
      LineTo(dc, x, h);
      ++last_ticks;
    }
    // GDI can't delete a pen that is still selected, so the old one goes back first.
    SelectObject(dc, old_pen);
    DeleteObject(light);
    DeleteObject(grey);
  }
};

// The slider control's background colour before it is sampled.
constexpr COLORREF kNotSampled = CLR_INVALID;

// Wraps one CustomDrawSlider as an ActiveX control. Dispatch calls go down to the slider, its
// moves come back through the callbacks set in GetSlider and leave as events, and the control
// paints just the surface behind it.
class CustomDrawSliderCtrl final : public WidgoraControl {
 public:
  // The background mode is fixed from the colour mode at construction, while OnDraw and the move
  // callback ask for the colour mode anew.
  CustomDrawSliderCtrl()
      : WidgoraControl({&clsid::kCustomDrawSliderCtrl, &iid::kCustomDrawSliderCtrlEvents,
                        L"TEQCustomDrawSlider Control"}),
        background_mode_(BackgroundModeOf(GetUIColorMode())) {}
  CustomDrawSlider slider;

  const platform::com::DispatchTable* DispatchMembers() const override;

  /// The control's own surface follows the colour mode: the container's colour (mode 0 and
  /// modes not named), nothing (1 and 2: the parent shows through), or the colour sampled once
  /// from the window three levels up (3 and 7).
  void OnDraw(mfc::CDC* dc, const mfc::CRect& bounds) override {
    if (background_mode_ == 0) dc->FillSolidRect(bounds, TranslateColor(AmbientBackColor()));
    const int mode = GetUIColorMode();
    if (mode != 3 && mode != 7) return;
    // Sampling is tried again at the next draw if there are fewer than three levels of parents or
    // GetPixel fails, since its failure value is the same CLR_INVALID as kNotSampled. Once a
    // colour is found it is kept.
    if (sampled_ == kNotSampled) {
      HWND up = m_hWnd;
      for (int i = 0; i < 3 && up; ++i) up = ::GetParent(up);
      if (up) {
        HDC window = ::GetDC(up);
        sampled_ = ::GetPixel(window, 1, 1);
        ::ReleaseDC(up, window);
      }
    }
    if (sampled_ != kNotSampled) dc->FillSolidRect(bounds, sampled_);
  }

 protected:
  bool CreateParts() override {
    // The slider must exist and be shown before Reposition, which passes over a slider without the
    // visible style.
    GetSlider();
    slider.SetRange(0, 1);
    slider.SetPosition(0);
    ::ShowWindow(slider.hwnd(), SW_SHOW);
    Reposition();
    return true;
  }
  void LayoutParts(int, int) override { Reposition(); }

 public:
  // Makes the slider on first need and returns the same one afterwards, so the callbacks are set
  // once. The 10 x 10 rectangle is a placeholder until Reposition; the window starts hidden
  // because WS_VISIBLE is not given.
  CustomDrawSlider& GetSlider() {
    if (!slider.hwnd()) {
      slider.CreateSlider(WS_CHILD, RECT{0, 0, 10, 10}, m_hWnd);
      slider.SetCallbacks(
          [this] {
            // In the colour modes that paint no background the parent shows through: it is
            // repainted with every move.
            const int mode = GetUIColorMode();
            if ((mode == 1 || mode == 2) && m_hWnd)
              if (HWND parent = ::GetParent(m_hWnd)) ::InvalidateRect(parent, nullptr, TRUE);
            InvalidateControl();
            FireEvent(kCustomSliderOnPositionChanged);
          },
          [this] { FireEvent(kCustomSliderOnTrackingCompleted); });
    }
    return slider;
  }
  // Stretches a shown slider over the whole client area. A hidden one keeps its old rectangle, but
  // the control is repainted in both cases.
  void Reposition() {
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    if (slider.hwnd() && SliderPartShown(slider.hwnd()))
      ::MoveWindow(slider.hwnd(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    InvalidateControl();
  }

 private:
  // OnDraw compares the result with 0 alone: 0 fills with the container's colour, 1 and 2 both
  // skip that fill.
  static int BackgroundModeOf(int colourMode) {
    switch (colourMode) {
      case 1: case 3: case 7: return 1;
      case 2: return 2;
      default: return 0;
    }
  }
  const int background_mode_;
  COLORREF sampled_ = kNotSampled;
};

// The table is built on the first call and shared by all instances, so its handlers capture
// nothing and find their control through self. A property has one handler for reading and writing,
// told apart by the flags in f.
const platform::com::DispatchTable* CustomDrawSliderCtrl::DispatchMembers() const {
  using S = CustomDrawSliderCtrl;
  static const platform::com::DispatchTable table{
      {1, L"Enabled", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       [](void* self, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<S>(self);
         if (f & DISPATCH_PROPERTYGET) return RetBool(r, c->m_hWnd && ::IsWindowEnabled(c->m_hWnd)), S_OK;
         long v = 0;
         if (!PutLong(p, &v)) return DISP_E_TYPEMISMATCH;
         if (c->slider.hwnd()) ::EnableWindow(c->slider.hwnd(), v != 0);
         return S_OK;
       },
       {VT_BOOL}},
      {2, L"LineSize", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       SliderStepProperty<S, &SliderWindow::line_size>,
       {VT_I4}},
      {3, L"PageSize", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       SliderStepProperty<S, &SliderWindow::page_size>,
       {VT_I4}},
      {4, L"Position", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
       [](void* self, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
         auto* c = ControlOf<S>(self);
         if (f & DISPATCH_PROPERTYGET) return RetLong(r, c->slider.Position()), S_OK;
         long v = 0;
         if (!PutLong(p, &v)) return DISP_E_TYPEMISMATCH;
         c->slider.SetPosition(static_cast<int>(v));
         return S_OK;
       },
       {VT_I4}},
      {5, L"Show", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         auto* c = ControlOf<S>(self);
         long show = 0;
         DispLong(p, 0, &show);
         // Hiding a slider that was never made has nothing to do and must not create one. A
         // missing argument counts as 0, which is hide.
         if (!show && !c->slider.hwnd()) return S_OK;
         ::ShowWindow(c->GetSlider().hwnd(), show ? SW_SHOWNORMAL : SW_HIDE);
         return S_OK;
       },
       {VT_VOID, {{VT_BOOL, L"bReadOnly"}}}},
      {6, L"SetRange", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long a = 0, b = 0;
         // Both bounds are required: if either is missing or can't be converted, the range stays
         // as it was.
         if (!DispLong(p, 0, &a) || !DispLong(p, 1, &b)) return DISP_E_BADPARAMCOUNT;
         ControlOf<S>(self)->slider.SetRange(static_cast<int>(a), static_cast<int>(b));
         return S_OK;
       },
       {VT_VOID, {{VT_I4, L"min"}, {VT_I4, L"max"}}}},
      {7, L"SetTumbStyle", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         long v = 0;
         DispLong(p, 0, &v);
         ControlOf<S>(self)->slider.thumb_style = static_cast<int>(v);
         return S_OK;
       },
       {VT_VOID, {{VT_I4, L"eStyle"}}}},
      {8, L"SetToolTipText", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         std::wstring text;
         DispText(p, 0, &text);
         ControlOf<S>(self)->slider.SetTipText(text);
         return S_OK;
       },
       {VT_VOID, {{VT_BSTR, L"tip"}}}},
      {9, L"SetFontColor", DISPATCH_METHOD,
       [](void* self, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
         if (!DispColor(p, 0, &ControlOf<S>(self)->slider.label_colour)) return DISP_E_TYPEMISMATCH;
         return S_OK;
       },
       {VT_VOID, {{VT_I4, L"font_color"}}}},
      // For tests and the gallery: what the last paint drew.
      {100, L"DrawnTicks", DISPATCH_PROPERTYGET,
       [](void* self, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         return RetLong(r, ControlOf<S>(self)->slider.last_ticks), S_OK;
       }},
      {101, L"DrawnLabels", DISPATCH_PROPERTYGET,
       [](void* self, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         std::wstring all;
         // Joins with commas and none in front, for example 0,10,4.
         for (const auto& s : ControlOf<S>(self)->slider.last_labels) all += (all.empty() ? L"" : L",") + s;
         return RetText(r, all), S_OK;
       }},
      {103, L"DrawnThumb", DISPATCH_PROPERTYGET,
       [](void* self, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         // r is null when the caller wants no result. The handle travels as a 64-bit integer, wide
         // enough for a pointer on either platform size.
         if (r) {
           VariantInit(r);
           r->vt = VT_I8;
           r->llVal = reinterpret_cast<std::intptr_t>(ControlOf<S>(self)->slider.drawn_thumb);
         }
         return S_OK;
       }},
      {104, L"TipWindow", DISPATCH_PROPERTYGET,
       [](void* self, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         if (r) {
           VariantInit(r);
           r->vt = VT_I8;
           r->llVal = reinterpret_cast<std::intptr_t>(ControlOf<S>(self)->slider.tip.window());
         }
         return S_OK;
       }},
      {102, L"SliderWindow", DISPATCH_PROPERTYGET,
       [](void* self, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
         if (r) {
           VariantInit(r);
           r->vt = VT_I8;
           r->llVal = reinterpret_cast<std::intptr_t>(ControlOf<S>(self)->slider.hwnd());
         }
         return S_OK;
       }},
  };
  return &table;
}

}  // namespace

HRESULT CreateCustomDrawSlider(IUnknown* outer, REFIID riid, void** ppv) {
  return mfc::CreateControlObject<CustomDrawSliderCtrl>(outer, riid, ppv);
}

}  // namespace widgora
