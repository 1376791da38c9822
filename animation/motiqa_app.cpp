/*
 * Routes a host's keyboard and mouse messages to the animation panel and gives the panel its
 * resources and drawing helpers. InitInstance installs the two hooks, and ExitInstance removes
 * them and frees the resource library. The string, cursor and picture loaders open a resource
 * scope first, because the outermost scope is what loads the library and selects it. Shared state
 * sits in one application object reached through CMotiqaApp::Get, with the look provider and the
 * keyboard hook's holder in function statics beside it. The drawing, taskbar and path helpers keep
 * no state between calls.
 */
#include "animation/motiqa_app.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "animation/anim_frame.h"
#include "common/services/product_settings.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/gdi/gdiplus.h"
#include "platform/host/znq_res.h"
#include "platform/runtime/main_thread.h"
#include "platform/system/system.h"
#include "platform/winapi/module.h"

extern char** environ;

namespace motiqa {
namespace {

constexpr int kColorMenuHighlight = 29;

std::function<boost::shared_ptr<ILookObject>()>& LookProvider() {
  static std::function<boost::shared_ptr<ILookObject>()> provider;
  return provider;
}

CMotiqaApp*& Instance() {
  static CMotiqaApp* app = nullptr;
  return app;
}

boost::shared_ptr<platform::IWinApiHook>& KeyboardHolder() {
  static boost::shared_ptr<platform::IWinApiHook> holder;
  return holder;
}

// Sees the messages this thread takes from its queue. PM_REMOVE matters: a message that is merely
// peeked at stays queued and would be handled a second time when it is taken out.
LRESULT CALLBACK MessageHookProc(int code, WPARAM wp, LPARAM lp) {
  CMotiqaApp& app = CMotiqaApp::Get();
  if (code >= 0 && wp == PM_REMOVE && lp) {
    MSG* msg = reinterpret_cast<MSG*>(lp);
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE && app.timelineWindow &&
        ::GetFocus() == app.timelineWindow) {
      ::SendMessageW(app.timelineWindow, WM_KEYDOWN, msg->wParam, msg->lParam);
    } else if (msg->message >= WM_MOUSEMOVE && msg->message <= 0x20E && msg->message != WM_LBUTTONDOWN &&
               msg->message != WM_LBUTTONUP && msg->hwnd && app.activeFrame && app.activeFrame->IsOwnWindow(msg)) {
      // The frame translates a copy, so nothing it changes in the message reaches the host. The
      // range runs from WM_MOUSEMOVE to WM_MOUSEHWHEEL (0x20E), with left button down and up left
      // out.
      MSG copy = *msg;
      AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
      app.PreTranslateMessage(&copy);
    }
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

// Returning 1 swallows the key, here F10 (0x79), when it has just stopped a recording in a frame
// without a plot. StopIfRecording acts as well as answers, so it must stay last in the condition,
// after the checks that the frame and its window exist.
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wp, LPARAM lp) {
  CMotiqaApp& app = CMotiqaApp::Get();
  if (code >= 0 && app.activeFrame && app.activeFrame->m_hWnd && wp == 0x79 && !app.activeFrame->HasPlot() &&
      app.activeFrame->StopIfRecording())
    return 1;
  if (auto& holder = KeyboardHolder()) return holder->CallNextHook(code, wp, lp);
  return 0;
}

}  // namespace

void SetLookProvider(std::function<boost::shared_ptr<ILookObject>()> provider) {
  LookProvider() = std::move(provider);
}

boost::shared_ptr<ILookObject> GetProductUIStyle() {
  // The provider is asked on every call and nothing is cached, so a changed look shows up at the
  // next call.
  return LookProvider() ? LookProvider()() : boost::shared_ptr<ILookObject>();
}

CMotiqaApp::CMotiqaApp() : mfc::CWinApp(L"Motiqa") {
  // The first object built becomes the instance, and a later one does not displace it. The
  // destructor clears the pointer only for the object that holds it.
  if (!Instance()) Instance() = this;
}

CMotiqaApp::~CMotiqaApp() {
  if (Instance() == this) Instance() = nullptr;
}

CMotiqaApp& CMotiqaApp::Get() {
  if (!Instance()) {
    // Code that runs without the module's object (a test of single windows) gets one of its own.
    static CMotiqaApp* fallback = new CMotiqaApp;
    Instance() = fallback;
  }
  return *Instance();
}

BOOL CMotiqaApp::InitInstance() {
  const BOOL ok = mfc::CWinApp::InitInstance();
  // Tied to the current thread, so InitInstance has to run on the thread whose message loop serves
  // the panel. A hook that fails to install does not change the result returned.
  messageHook_ = ::SetWindowsHookExW(WH_GETMESSAGE, MessageHookProc, nullptr, ::GetCurrentThreadId());
  InstallKeyboardHook();
  return ok;
}

int CMotiqaApp::ExitInstance() {
  // After a failed load resources_ may be the module's own handle, which was not loaded here and
  // must not be freed.
  if (resources_ && resources_ != m_hInstance) ::FreeLibrary(resources_);
  resources_ = nullptr;
  if (messageHook_) ::UnhookWindowsHookEx(messageHook_);
  messageHook_ = nullptr;
  ReleaseKeyboardHook();
  return mfc::CWinApp::ExitInstance();
}

// Scopes nest by count: begin, begin, end, end takes depth_ through 1, 2, 1, 0, and the resource
// handle is switched at the first and last step alone. The library stays loaded between scopes
// until ExitInstance. The depth has gone up even when this returns false, so each call needs its
// matching end.
bool CMotiqaApp::BeginResourceScope() {
  if (++depth_ > 1) return true;
  if (!saved_) saved_ = mfc::AfxGetResourceHandle();
  if (!resources_) {
    const std::wstring path = ResourceLibraryPath();
    resources_ = ::LoadLibraryExW(path.c_str(), nullptr, 0);
    if (!resources_) {
      ::MessageBoxW(nullptr, (L"Can't Load " + path).c_str(), m_pszAppName.GetString(), MB_OK);
      // Standing in for the missing library, this handle also keeps later scopes from trying the
      // load and showing the message again.
      resources_ = m_hInstance ? m_hInstance : mfc::AfxGetInstanceHandle();
    }
  }
  mfc::AfxSetResourceHandle(resources_);
  return resources_ != nullptr;
}

std::wstring CMotiqaApp::ResourceLibraryPath() const {
  if (!resourcePath_.empty()) return resourcePath_;
  // The resource libraries are installed beside the module that uses them.
  const std::wstring self = platform::ModulePathOfAddress(reinterpret_cast<const void*>(&MessageHookProc));
  const auto slash = self.find_last_of(L"/\\");
  return (slash == std::wstring::npos ? std::wstring() : self.substr(0, slash + 1)) + L"Motiqa_res.dll";
}

// Returns false for an end without a begin, and true for an inner end, which leaves the library
// selected. The outermost end puts the host's handle back and clears saved_, so the next outermost
// begin records whichever handle is current by then.
bool CMotiqaApp::EndResourceScope() {
  if (depth_ == 0) return false;
  if (--depth_ > 0) return true;
  if (!saved_) return false;
  mfc::AfxSetResourceHandle(saved_);
  saved_ = nullptr;
  return true;
}

bool BeginResourceScope() { return CMotiqaApp::Get().BeginResourceScope(); }
bool EndResourceScope() { return CMotiqaApp::Get().EndResourceScope(); }

mfc::CString LoadModuleString(UINT id) {
  ResourceScope scope;
  wchar_t buf[1024] = {0};
  // The buffer holds 1023 characters and the terminator, so longer text is cut. A missing id gives
  // a count of 0 and an empty string.
  const int n = ::LoadStringW(mfc::AfxGetResourceHandle(), id, buf, 1024);
  return mfc::CString(buf, n > 0 ? n : 0);
}

HCURSOR LoadModuleCursor(UINT id) {
  ResourceScope scope;
  return ::LoadCursorW(mfc::AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

// Tries the bitmaps library first and the module's own resource library second, and returns the
// first PNG found that has any bytes. A picture in the first library therefore beats a better
// sized one in the second.
std::vector<std::uint8_t> LoadNamedPng(const wchar_t* name, int size) {
  std::vector<std::uint8_t> out;
  if (!name || !*name) return out;
  auto style = GetProductUIStyle();
  const int look = style ? style->GetCadType() : -1;
  HMODULE libraries[2] = {znq_res::GetBitmapsResDLL(), nullptr};
  {
    // Opening the scope is what guarantees that the library has been loaded before its handle is
    // read. The handle stays usable after the block, since ending a scope does not unload it.
    ResourceScope scope;
    libraries[1] = CMotiqaApp::Get().ResourceLibrary();
  }
  // For example "play" at size 24 becomes "play_24".
  const std::wstring sized = std::wstring(name) + L"_" + std::to_wstring(size);
  for (HMODULE module : libraries) {
    if (!module) continue;
    // The picture of the look first (the bitmaps library's choice), then the one of the size,
    // and only then the unsized one, which is larger than any button.
    std::vector<std::wstring> candidates;
    if (module == libraries[0]) {
      std::wstring chosen = znq_res::FindBitmapNameRC(name, look, size);
      // An unchanged name is left out here, because otherwise the unsized picture would be tried
      // ahead of the sized one.
      if (chosen != name) candidates.push_back(std::move(chosen));
    }
    candidates.push_back(sized);
    candidates.push_back(name);
    for (const std::wstring& resolved : candidates) {
      HRSRC res = ::FindResourceW(module, resolved.c_str(), L"PNG");
      if (!res) continue;
      const DWORD bytes = ::SizeofResource(module, res);
      // The locked data lies inside the loaded module and needs no release, so the bytes are
      // copied out for the caller.
      const auto* data = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module, res)));
      if (data && bytes) return std::vector<std::uint8_t>(data, data + bytes);
    }
  }
  return out;
}

// The button height of the look picks the picture size. The caller owns the returned bitmap and
// has to delete it.
HBITMAP LoadNamedBitmap(const wchar_t* name) {
  auto style = GetProductUIStyle();
  if (!style) return nullptr;
  const SIZE size = style->GetButtonSize();
  const std::vector<std::uint8_t> png = LoadNamedPng(name, size.cy);
  HBITMAP bitmap = nullptr;
  if (!png.empty()) {
    Gdiplus::Bitmap picture(png.data(), png.size());
    HBITMAP decoded = nullptr;
    if (picture.GetLastStatus() == Gdiplus::Ok) picture.GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &decoded);
    if (decoded) {
      // A bitmap of the screen's format, which every blit (transparent ones too) takes.
      bitmap = static_cast<HBITMAP>(::CopyImage(decoded, IMAGE_BITMAP, 0, 0, 0));
      ::DeleteObject(decoded);
    }
  }
  if (!bitmap) ::MessageBoxW(nullptr, name ? name : L"", L"Can't load bitmap", MB_ICONERROR);
  return bitmap;
}

void ScheduleCommandUIUpdate(CAnimationFrame* issuer) {
  // The active frame's toolbars, and the issuing frame's too when it is another one: a command
  // in an inactive panel would otherwise leave its own buttons stale.
  std::vector<HWND> windows;
  // Either frame may be null or have no window yet, and the same window is kept once when the
  // issuer is the active frame.
  for (CAnimationFrame* f : {CMotiqaApp::Get().activeFrame, issuer})
    if (f && f->m_hWnd && std::find(windows.begin(), windows.end(), f->m_hWnd) == windows.end())
      windows.push_back(f->m_hWnd);
  if (windows.empty()) return;
  // By window: a frame may be gone when the call runs.
  CDelayedFunctionCall::Request(
      [windows] {
        AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
        for (HWND window : windows) {
          if (!::IsWindow(window)) continue;
          // Finds a window object that already exists for the handle and makes no temporary one,
          // so a handle without one is skipped.
          if (mfc::CWnd* w = mfc::CWnd::FromHandlePermanent(window))
            w->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, FALSE);
        }
      },
      400);
}

void ShowHelpTopic(std::uint64_t id, const std::wstring& topic) {
  if (auto* product = platform::core::GetProductDependentFunctionsInterface()) {
    product->ShowHelp(id, topic);
    return;
  }
  platform::WriteProductLog(1, L"help topic " + topic + L": the product offers no help");
}

// Calling it again while the hook is in place does nothing. Success is judged by whether
// InstallHook filled the holder, so a missing window-API object ends in the same log entry as a
// failed install.
bool InstallKeyboardHook() {
  if (KeyboardHolder()) return true;
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  if (platform::IWinApi* api = ZNQSystem::GetWinApi()) api->InstallHook(KeyboardHolder(), WH_KEYBOARD, KeyboardHookProc);
  if (!KeyboardHolder()) platform::WriteProductLog(2, std::wstring_view(L"CGlobalWindowHook<2>::Install: hook (2) setup failed"));
  return static_cast<bool>(KeyboardHolder());
}

void ReleaseKeyboardHook() { KeyboardHolder().reset(); }

int ScaleForDpi(int length) { return services::ScaleForDpi(length); }

RECT GetTaskbarRect() {
  RECT bar{};
  if (HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr)) ::GetWindowRect(taskbar, &bar);
  return bar;
}

// The side under 150 pixels is taken as the bar's thickness. On a 1920 by 1080 screen a bar of
// 1920 by 40 leaves 1920 by 1040, and one of 62 by 1080 leaves 1858 by 1080. Without a taskbar
// both sides are 0 and nothing is taken off.
SIZE GetUsableScreenSize(bool leaveOutTaskbar) {
  SIZE size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (!leaveOutTaskbar) return size;
  const RECT bar = GetTaskbarRect();
  const int width = bar.right - bar.left, height = bar.bottom - bar.top;
  if (width < 150) size.cx -= width;
  if (height < 150) size.cy -= height;
  return size;
}

// Fills an off-screen bitmap with the solid colour and blends it over the target at 69 of 255,
// about 27 percent, so what is underneath stays readable. The frame is drawn after the blend, at
// full strength.
BOOL DrawSelectionHighlight(HDC dc, const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return FALSE;
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP bmp = ::CreateCompatibleBitmap(dc, w, h);
  if (!mem || !bmp) {
    if (bmp) ::DeleteObject(bmp);
    if (mem) ::DeleteDC(mem);
    return FALSE;
  }
  // The old bitmap has to be selected back before the cleanup, since GDI does not delete a bitmap
  // that is still selected into a context.
  HGDIOBJ old = ::SelectObject(mem, bmp);
  RECT all{0, 0, w, h};
  ::FillRect(mem, &all, ::GetSysColorBrush(kColorMenuHighlight));
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 69, 0};
  ::AlphaBlend(dc, r.left, r.top, w, h, mem, 0, 0, w, h, blend);
  ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  return TRUE;
}

// Mode 2 runs from a at the left to b at the right, and mode 3 from top to bottom. Mode 0 runs
// diagonally from the top right corner, mode 1 from the top left. Other modes draw nothing and
// return FALSE.
BOOL FillGradient(HDC dc, const RECT& r, COLORREF a, COLORREF b, int mode) {
  auto vertex = [](LONG x, LONG y, COLORREF c) {
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    // TRIVERTEX channels have 16 bits, so the 8-bit value goes into the high byte: 0xFF becomes
    // 0xFF00.
    v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
    v.Alpha = static_cast<COLOR16>(((c >> 24) & 0xFF) << 8);
    return v;
  };
  if (mode == 2 || mode == 3) {
    TRIVERTEX v[2] = {vertex(r.left, r.top, a), vertex(r.right, r.bottom, b)};
    GRADIENT_RECT g{0, 1};
    return ::GradientFill(dc, v, 2, &g, 1, mode == 2 ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
  }
  if (mode != 0 && mode != 1) return FALSE;
  // Two triangles over the rectangle: `a` at one top corner, `b` at the opposite bottom corner,
  // the per-channel mean (alpha included) at the other two.
  auto mean = [&](int shift) { return ((((a >> shift) & 0xFFu) + ((b >> shift) & 0xFFu)) / 2) << shift; };
  const COLORREF mid = mean(0) | mean(8) | mean(16) | mean(24);
  TRIVERTEX v[4];
  if (mode == 0) {
    v[0] = vertex(r.right, r.top, a), v[1] = vertex(r.left, r.top, mid);
    v[2] = vertex(r.left, r.bottom, b), v[3] = vertex(r.right, r.bottom, mid);
  } else {
    v[0] = vertex(r.left, r.top, a), v[1] = vertex(r.right, r.top, mid);
    v[2] = vertex(r.right, r.bottom, b), v[3] = vertex(r.left, r.bottom, mid);
  }
  // Both triangles share the edge from vertex 0 to vertex 2, the diagonal from a to b, so the
  // colours meet without a seam. Reordering the vertices above would break this.
  const GRADIENT_TRIANGLE mesh[2] = {{0, 1, 2}, {2, 3, 0}};
  return ::GradientFill(dc, v, 4, mesh, 2, GRADIENT_FILL_TRIANGLE);
}

// Source pixels equal to colour are left out, and the picture is stretched when the two rectangles
// differ in size.
BOOL DrawTransparent(HDC dst, const RECT& dr, HDC src, const RECT& sr, COLORREF colour) {
  return ::TransparentBlt(dst, dr.left, dr.top, dr.right - dr.left, dr.bottom - dr.top, src, sr.left, sr.top,
                          sr.right - sr.left, sr.bottom - sr.top, colour);
}

// Both slash kinds count, so C:\a/b.txt gives b.txt. A path that ends in a slash gives an empty
// name.
std::wstring FileNameOfPath(const std::wstring& text) {
  const auto p = text.find_last_of(L"\\/");
  return p == std::wstring::npos ? text : text.substr(p + 1);
}

GdiHandleKeeper::~GdiHandleKeeper() {
  // Objects must no longer be selected into a device context by now, or GDI will not delete them.
  for (HGDIOBJ h : handles_) ::DeleteObject(h);
}

// Returns without waiting for the child, so a returned id says that it was started, not that it
// succeeded. An empty variable counts as unset, and the program is looked up on PATH.
int SpawnFileManager(const std::wstring& target) {
  const char* manager = std::getenv("TARNWELL_FILE_MANAGER");
  std::string program = manager && *manager ? manager : "xdg-open";
  std::string path = platform::ToUtf8(target);
  // The target is one argument of its own, so spaces in it need no quoting. Both strings are local
  // copies because argv takes writable pointers.
  char* argv[] = {program.data(), path.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

}  // namespace motiqa
