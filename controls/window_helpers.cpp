// Tooltip, keyboard-input registry and the grid wrapper's clipboard and bitmap helpers.
#include "controls/window_helpers.h"

#include "platform/base/product_log.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/com/picture.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/winapi/iwinapi.h"
#include "platform/winapi/winapi.h"

namespace widgora {
namespace {

constexpr UINT_PTR kTipTimerId = 12345;
CQJToolTip* g_current_tip = nullptr;
// Each owner's tip, so that an owner's timer checks its own tip: a window with several grids
// has several tips, and only the last one made is the current one.
std::vector<std::pair<HWND, CQJToolTip*>>& TipsByOwner() {
  // Never destroyed: tips owned by objects that go at the program's exit still find it.
  static auto* tips = new std::vector<std::pair<HWND, CQJToolTip*>>;
  return *tips;
}
CQJToolTip* TipOf(HWND owner) {
  for (const auto& [h, tip] : TipsByOwner())
    if (h == owner) return tip;
  return g_current_tip;
}

void CALLBACK HideCurrentTip(HWND owner, UINT, UINT_PTR, DWORD) {
  if (CQJToolTip* tip = TipOf(owner)) tip->Hide();
}
void CALLBACK HideCurrentTipIfOutside(HWND owner, UINT, UINT_PTR, DWORD) {
  if (CQJToolTip* tip = TipOf(owner)) tip->HideIfCursorOutside();
}

}  // namespace

CQJToolTip::CQJToolTip(HWND owner, const wchar_t* text, bool balloon, bool hideByInterval, int interval)
    : owner_(owner), text_(text ? text : L""), hide_by_interval_(hideByInterval), interval_(interval) {
  if (!owner) return;
  static const bool controls = [] {
    const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)controls;
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, L"",
                         WS_POPUP | TTS_ALWAYSTIP | (balloon ? TTS_BALLOON : 0), CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
  if (!tip_) return;
  RECT wr{};
  GetWindowRect(owner, &wr);
  TTTOOLINFOW ti{};
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = owner;
  ti.uId = 0;
  ti.rect = RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  ti.lpszText = text_.data();
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(GetDoubleClickTime()));
  g_current_tip = this;
  auto& tips = TipsByOwner();
  tips.erase(std::remove_if(tips.begin(), tips.end(), [owner](const auto& e) { return e.first == owner; }), tips.end());
  tips.emplace_back(owner, this);
  timer_ = SetTimer(owner, kTipTimerId, hide_by_interval_ ? static_cast<UINT>(std::max(1, interval_)) : 1000,
                    hide_by_interval_ ? &HideCurrentTip : &HideCurrentTipIfOutside);
}

CQJToolTip::~CQJToolTip() {
  g_current_tip = nullptr;
  auto& tips = TipsByOwner();
  tips.erase(std::remove_if(tips.begin(), tips.end(), [this](const auto& e) { return e.second == this; }), tips.end());
  if (timer_ && IsWindow(owner_)) KillTimer(owner_, kTipTimerId);
  if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
}

CQJToolTip* CQJToolTip::Current() { return g_current_tip; }

void CQJToolTip::ShowAt(const POINT* at) {
  if (!tip_ || !IsWindow(tip_)) return;
  POINT p{};
  if (at) {
    p = *at;
  } else {
    const DWORD pos = GetMessagePos();
    p.x = static_cast<short>(LOWORD(pos)) + 20;
    p.y = static_cast<short>(HIWORD(pos)) + 20;
  }
  SIZE extent{};
  if (HDC dc = GetDC(tip_)) {
    GetTextExtentPoint32W(dc, text_.c_str(), static_cast<int>(text_.size()), &extent);
    ReleaseDC(tip_, dc);
  }
  const int right = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int bottom = GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (p.x + extent.cx + 7 > right) p.x = right - extent.cx - 7;
  if (p.y + extent.cy + 7 > bottom) p.y = bottom - extent.cy - 7;
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(p.x, p.y));
  TTTOOLINFOW ti{};
  ti.hwnd = owner_;
  ti.uId = 0;
  SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void CQJToolTip::Hide() {
  if (!tip_ || !IsWindow(tip_)) return;
  TTTOOLINFOW ti{};
  ti.hwnd = owner_;
  ti.uId = 0;
  SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
}

void CQJToolTip::HideIfCursorOutside() {
  if (!tip_ || !IsWindow(owner_)) return;
  POINT c{};
  GetCursorPos(&c);
  RECT r{};
  GetWindowRect(owner_, &r);
  if (!PtInRect(&r, c)) Hide();
}

void CQJToolTip::SetText(const wchar_t* text) {
  if (!tip_ || !IsWindow(tip_)) return;
  text_ = text ? text : L"";
  TTTOOLINFOW ti{};
  ti.hwnd = owner_;
  ti.uId = 0;
  ti.lpszText = text_.data();
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- keyboard-input registry ----------------------------------------------------------------

class KeyboardInputRegistration {
 public:
  explicit KeyboardInputRegistration(HWND h) : window(h) {}
  ~KeyboardInputRegistration();
  HWND window;
};

namespace {
std::vector<HWND> g_keyboard_windows;  // ordered, each once
boost::shared_ptr<platform::IWinApiHook> g_menu_hook;
bool g_in_menu_loop = false;

LRESULT MenuLoopWatchHook(int code, WPARAM wp, LPARAM lp) {
  if (const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lp)) {
    if (cwp->message == WM_ENTERIDLE && cwp->wParam == MSGF_MENU) g_in_menu_loop = true;
    if (cwp->message == WM_MENUSELECT) g_in_menu_loop = false;
  }
  const auto hook = g_menu_hook;
  return hook ? hook->CallNextHook(code, wp, lp) : 0;
}

bool InstallMenuHook() {
  if (g_menu_hook) return true;
  platform::IWinApi* api = ZNQSystem::GetWinApi();
  if (api) api->InstallHook(g_menu_hook, WH_CALLWNDPROC, &MenuLoopWatchHook);
  if (!g_menu_hook) platform::WriteProductLog(platform::kLogFailure, "CGlobalWindowHook<4>::Install: hook (4) setup failed");
  return static_cast<bool>(g_menu_hook);
}
}  // namespace

KeyboardInputRegistration::~KeyboardInputRegistration() {
  // The set holds a handle once: any registration of it going removes it.
  g_keyboard_windows.erase(std::remove(g_keyboard_windows.begin(), g_keyboard_windows.end(), window),
                           g_keyboard_windows.end());
  if (g_keyboard_windows.empty()) g_menu_hook.reset();
}

boost::shared_ptr<KeyboardInputRegistration> RegisterKeyboardInputWindow(HWND window) {
  if (g_keyboard_windows.empty()) {
    g_in_menu_loop = false;
    InstallMenuHook();
  }
  auto reg = boost::shared_ptr<KeyboardInputRegistration>(new KeyboardInputRegistration(window));
  if (window) {
    if (std::find(g_keyboard_windows.begin(), g_keyboard_windows.end(), window) == g_keyboard_windows.end())
      g_keyboard_windows.push_back(window);
  }
  return reg;
}

bool IsKeyboardInputWindow(HWND window) {
  return std::find(g_keyboard_windows.begin(), g_keyboard_windows.end(), window) != g_keyboard_windows.end();
}
bool IsInMenuLoop() { return g_in_menu_loop; }
bool KeyboardInputHookInstalled() { return static_cast<bool>(g_menu_hook); }

// ---- clipboard and bitmaps --------------------------------------------------------------------

bool SetClipboardText(const std::wstring& text) {
  if (text.empty()) return false;
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return false;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(p, text.c_str(), bytes);
  GlobalUnlock(block);
  // A clipboard that cannot be opened took nothing: the caller hears of it.
  if (!OpenClipboard(nullptr)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
  CloseClipboard();
  return true;
}

bool PremultiplyBitmapAlpha(HBITMAP bitmap) {
  if (!bitmap) return false;
  BITMAP bm{};
  if (!GetObjectW(bitmap, sizeof bm, &bm)) return false;
  if (bm.bmBitsPixel != 32 || !bm.bmBits) return false;
  auto* bits = static_cast<unsigned char*>(bm.bmBits);
  for (int y = 0; y < std::abs(bm.bmHeight); ++y) {
    unsigned char* row = bits + static_cast<std::ptrdiff_t>(y) * bm.bmWidthBytes;
    for (int x = 0; x < bm.bmWidth; ++x) {
      unsigned char* px = row + x * 4;
      const unsigned a = px[3];
      for (int c = 0; c < 3; ++c) px[c] = static_cast<unsigned char>(px[c] * a / 255);
    }
  }
  return true;
}

IPictureDisp* CreateComboButtonPicture(HWND window, int width, int height) {
  if (!window || width <= 0 || height <= 0) return nullptr;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = 40;
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  bmi.bmiHeader.biCompression = BI_RGB;
  bmi.bmiHeader.biSizeImage = static_cast<DWORD>(((width * 24 + 31) >> 5) * 4 * height);
  HDC screen = GetDC(window);
  HDC mem = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  IPictureDisp* pic = nullptr;
  if (bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT r{0, 0, width, height};
    DrawFrameControl(mem, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    SelectObject(mem, old);
    PICTDESC pd{};
    pd.cbSizeofstruct = sizeof pd;
    pd.picType = PICTYPE_BITMAP;
    pd.bmp.hbitmap = bmp;
    if (FAILED(OleCreatePictureIndirect(&pd, IPictureDisp::kIid, TRUE, reinterpret_cast<void**>(&pic)))) {
      DeleteObject(bmp);
      pic = nullptr;
    }
  }
  DeleteDC(mem);
  ReleaseDC(window, screen);
  return pic;
}

}  // namespace widgora
