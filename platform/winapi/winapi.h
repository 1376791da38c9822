// The window core: one window tree per process with handles, classes, styles and the
// non-client sizes they imply, per-thread message queues, timers on the process clock, thread
// hooks, subclassing, focus and capture, scroll info, the clipboard and a virtual screen.
// Functions keep the platform's W names and meanings; the plain names map to the W forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi/types.h"

// ---- Classes and windows ----
/// Registers a window class for the process; 0 when the name is taken.
PLATFORM_WINAPI_API ATOM RegisterClassExW(const WNDCLASSEXW* wc);
/// Removes a class no window uses any more.
PLATFORM_WINAPI_API BOOL UnregisterClassW(LPCWSTR name, HINSTANCE instance);
/// Copies a registered class's description; FALSE when unknown.
PLATFORM_WINAPI_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR name, WNDCLASSEXW* out);
/// Creates a window, sending WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE before
/// returning; null when the class is unknown or creation was refused.
PLATFORM_WINAPI_API HWND CreateWindowExW(DWORD exstyle, LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w,
                                         int h, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
/// Destroys a window, its owned windows and its children (WM_DESTROY top-down, WM_NCDESTROY
/// bottom-up). Safe from inside the window's own procedure.
PLATFORM_WINAPI_API BOOL DestroyWindow(HWND h);
PLATFORM_WINAPI_API BOOL IsWindow(HWND h);
/// The default handling of every message the layer defines.
PLATFORM_WINAPI_API LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wp, LPARAM lp);
PLATFORM_WINAPI_API LRESULT CallWindowProcW(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp);
PLATFORM_WINAPI_API LONG_PTR GetWindowLongPtrW(HWND h, int index);
/// Sets a window long and returns the previous value; styles send WM_STYLECHANGING/CHANGED.
PLATFORM_WINAPI_API LONG_PTR SetWindowLongPtrW(HWND h, int index, LONG_PTR value);
PLATFORM_WINAPI_API LONG GetWindowLongW(HWND h, int index);
PLATFORM_WINAPI_API LONG SetWindowLongW(HWND h, int index, LONG value);
PLATFORM_WINAPI_API int GetClassNameW(HWND h, LPWSTR out, int capacity);
PLATFORM_WINAPI_API HWND GetParent(HWND h);
PLATFORM_WINAPI_API HWND SetParent(HWND h, HWND parent);
PLATFORM_WINAPI_API HWND GetAncestor(HWND h, UINT flags);
PLATFORM_WINAPI_API HWND GetWindow(HWND h, UINT relation);
PLATFORM_WINAPI_API HWND GetTopWindow(HWND h);
PLATFORM_WINAPI_API HWND GetDlgItem(HWND dlg, int id);
PLATFORM_WINAPI_API int GetDlgCtrlID(HWND h);
PLATFORM_WINAPI_API BOOL IsChild(HWND parent, HWND h);
/// Calls fn for every descendant, depth first in z-order, until it returns FALSE.
PLATFORM_WINAPI_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp);
/// Finds a child of parent (null: a top-level window) after `after`, by class and/or text.
PLATFORM_WINAPI_API HWND FindWindowExW(HWND parent, HWND after, LPCWSTR cls, LPCWSTR text);
PLATFORM_WINAPI_API HWND FindWindowW(LPCWSTR cls, LPCWSTR text);
PLATFORM_WINAPI_API DWORD GetWindowThreadProcessId(HWND h, DWORD* pid);
PLATFORM_WINAPI_API BOOL SetPropW(HWND h, LPCWSTR name, HANDLE value);
PLATFORM_WINAPI_API HANDLE GetPropW(HWND h, LPCWSTR name);
PLATFORM_WINAPI_API HANDLE RemovePropW(HWND h, LPCWSTR name);
PLATFORM_WINAPI_API HWND GetDesktopWindow();

// ---- Show, enable, geometry ----
/// Shows or hides; returns whether the window was visible before.
PLATFORM_WINAPI_API BOOL ShowWindow(HWND h, int cmd);
/// True when the window and all its ancestors are visible.
PLATFORM_WINAPI_API BOOL IsWindowVisible(HWND h);
/// Enables or disables; returns whether the window was disabled before.
PLATFORM_WINAPI_API BOOL EnableWindow(HWND h, BOOL enable);
PLATFORM_WINAPI_API BOOL IsWindowEnabled(HWND h);
PLATFORM_WINAPI_API BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL repaint);
/// Moves, sizes, shows/hides and reorders, with WM_WINDOWPOSCHANGING (which may rewrite the
/// position) and WM_WINDOWPOSCHANGED, whose default handling sends WM_MOVE and WM_SIZE.
PLATFORM_WINAPI_API BOOL SetWindowPos(HWND h, HWND after, int x, int y, int w, int hgt, UINT flags);
PLATFORM_WINAPI_API BOOL GetWindowRect(HWND h, LPRECT out);
PLATFORM_WINAPI_API BOOL GetClientRect(HWND h, LPRECT out);
PLATFORM_WINAPI_API BOOL ClientToScreen(HWND h, POINT* pt);
PLATFORM_WINAPI_API BOOL ScreenToClient(HWND h, POINT* pt);
PLATFORM_WINAPI_API int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
/// Grows a client rectangle to the window rectangle the styles imply (scroll bars excluded).
PLATFORM_WINAPI_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exstyle);
PLATFORM_WINAPI_API HWND WindowFromPoint(POINT pt);
PLATFORM_WINAPI_API HWND ChildWindowFromPoint(HWND parent, POINT pt);

// ---- Text ----
PLATFORM_WINAPI_API BOOL SetWindowTextW(HWND h, LPCWSTR text);
PLATFORM_WINAPI_API int GetWindowTextW(HWND h, LPWSTR out, int capacity);
PLATFORM_WINAPI_API int GetWindowTextLengthW(HWND h);
PLATFORM_WINAPI_API BOOL SetDlgItemTextW(HWND dlg, int id, LPCWSTR text);
PLATFORM_WINAPI_API UINT GetDlgItemTextW(HWND dlg, int id, LPWSTR out, int capacity);

// ---- Rectangles ----
PLATFORM_WINAPI_API BOOL SetRect(LPRECT r, int l, int t, int rr, int b);
PLATFORM_WINAPI_API BOOL SetRectEmpty(LPRECT r);
PLATFORM_WINAPI_API BOOL CopyRect(LPRECT dst, LPCRECT src);
PLATFORM_WINAPI_API BOOL IsRectEmpty(LPCRECT r);
PLATFORM_WINAPI_API BOOL EqualRect(LPCRECT a, LPCRECT b);
PLATFORM_WINAPI_API BOOL OffsetRect(LPRECT r, int dx, int dy);
PLATFORM_WINAPI_API BOOL InflateRect(LPRECT r, int dx, int dy);
PLATFORM_WINAPI_API BOOL IntersectRect(LPRECT out, LPCRECT a, LPCRECT b);
PLATFORM_WINAPI_API BOOL UnionRect(LPRECT out, LPCRECT a, LPCRECT b);
/// a less b when b covers a whole side of a; otherwise a unchanged.
PLATFORM_WINAPI_API BOOL SubtractRect(LPRECT out, LPCRECT a, LPCRECT b);
PLATFORM_WINAPI_API BOOL PtInRect(LPCRECT r, POINT pt);
PLATFORM_WINAPI_API int MulDiv(int a, int b, int c);

// ---- Painting (the window side; device contexts come with platform/gdi) ----
PLATFORM_WINAPI_API BOOL InvalidateRect(HWND h, LPCRECT r, BOOL erase);
PLATFORM_WINAPI_API BOOL ValidateRect(HWND h, LPCRECT r);
PLATFORM_WINAPI_API BOOL GetUpdateRect(HWND h, LPRECT out, BOOL erase);
/// Sends WM_PAINT at once when the window has an invalid area.
PLATFORM_WINAPI_API BOOL UpdateWindow(HWND h);
/// Invalidates (RDW_INVALIDATE, RDW_ERASE) or validates (RDW_VALIDATE, RDW_NOERASE) the area
/// (the rectangle, else the region's box, else the client area) of h and, with RDW_ALLCHILDREN
/// or when h lacks WS_CLIPCHILDREN and RDW_NOCHILDREN is not given, of the children it covers;
/// RDW_UPDATENOW then paints them at once, the parent before its children.
PLATFORM_WINAPI_API BOOL RedrawWindow(HWND h, LPCRECT r, HRGN rgn, UINT flags);

// ---- Messages ----
/// Calls the window's procedure (after WH_CALLWNDPROC hooks); a window of another thread
/// handles it in its next wait while the sender keeps handling messages sent to it.
PLATFORM_WINAPI_API LRESULT SendMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp);
/// Queues a message for the window's thread (null window: the calling thread).
PLATFORM_WINAPI_API BOOL PostMessageW(HWND h, UINT msg, WPARAM wp, LPARAM lp);
PLATFORM_WINAPI_API BOOL PostThreadMessageW(DWORD tid, UINT msg, WPARAM wp, LPARAM lp);
PLATFORM_WINAPI_API void PostQuitMessage(int code);
/// Waits for and removes the next message: sent (other threads), posted, input, paint, timer.
/// FALSE for WM_QUIT.
PLATFORM_WINAPI_API BOOL GetMessageW(LPMSG out, HWND h, UINT min, UINT max);
/// GetMessage without waiting; PM_REMOVE removes the message.
PLATFORM_WINAPI_API BOOL PeekMessageW(LPMSG out, HWND h, UINT min, UINT max, UINT remove);
/// Posts WM_CHAR for a key-down that stands for a character.
PLATFORM_WINAPI_API BOOL TranslateMessage(const MSG* msg);
/// Calls the procedure of the message's window (or the timer procedure of a WM_TIMER).
PLATFORM_WINAPI_API LRESULT DispatchMessageW(const MSG* msg);
PLATFORM_WINAPI_API BOOL WaitMessage();
/// Waits for one of the handles (all of them when `all`), for input in the queue or for the
/// timeout (ms): WAIT_OBJECT_0 + i for handle i, WAIT_OBJECT_0 + count for input, WAIT_TIMEOUT.
/// Messages sent from other threads are handled while it waits. With handles, the wait polls
/// them itself (Qt's dispatcher does not run meanwhile).
PLATFORM_WINAPI_API DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD ms,
                                                    DWORD wake);
/// The same id (at least 0xC000) for the same name, case-insensitively, in every module.
PLATFORM_WINAPI_API UINT RegisterWindowMessageW(LPCWSTR name);
PLATFORM_WINAPI_API DWORD GetMessagePos();
PLATFORM_WINAPI_API LONG GetMessageTime();
PLATFORM_WINAPI_API BOOL InSendMessage();
PLATFORM_WINAPI_API DWORD GetQueueStatus(UINT flags);
PLATFORM_WINAPI_API DWORD GetCurrentThreadId();

// ---- Kernel objects the loops wait on ----
/// An event (auto-reset unless manual_reset); a named event is one object per process.
PLATFORM_WINAPI_API HANDLE CreateEventW(void* security, BOOL manual_reset, BOOL initial, LPCWSTR name);
PLATFORM_WINAPI_API BOOL SetEvent(HANDLE h);
PLATFORM_WINAPI_API BOOL ResetEvent(HANDLE h);
PLATFORM_WINAPI_API BOOL CloseHandle(HANDLE h);
/// WAIT_OBJECT_0 + i for the first signalled object (all: once all are), WAIT_TIMEOUT, or
/// WAIT_FAILED for an unknown handle. Auto-reset events are consumed by the wait.
PLATFORM_WINAPI_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD ms);
PLATFORM_WINAPI_API DWORD WaitForSingleObject(HANDLE h, DWORD ms);
/// Starts a thread; its handle is signalled when start returns. 0 on failure.
PLATFORM_WINAPI_API std::uintptr_t _beginthreadex(void* security, unsigned stack, unsigned (*start)(void*), void* arg,
                                                  unsigned flags, unsigned* thread_id);
/// The thread's return value, or STILL_ACTIVE (0x103) while it runs.
PLATFORM_WINAPI_API BOOL GetExitCodeThread(HANDLE h, DWORD* code);

// ---- Input ----
/// Moves the keyboard focus: WM_KILLFOCUS to the old window, then WM_SETFOCUS to the new.
PLATFORM_WINAPI_API HWND SetFocus(HWND h);
PLATFORM_WINAPI_API HWND GetFocus();
PLATFORM_WINAPI_API HWND SetCapture(HWND h);
PLATFORM_WINAPI_API BOOL ReleaseCapture();
PLATFORM_WINAPI_API HWND GetCapture();
PLATFORM_WINAPI_API HWND SetActiveWindow(HWND h);
PLATFORM_WINAPI_API HWND GetActiveWindow();
PLATFORM_WINAPI_API HWND GetForegroundWindow();
PLATFORM_WINAPI_API BOOL SetForegroundWindow(HWND h);
/// Key state as of the last retrieved key message: bit 15 down, bit 0 toggled.
PLATFORM_WINAPI_API SHORT GetKeyState(int vk);
PLATFORM_WINAPI_API SHORT GetAsyncKeyState(int vk);
PLATFORM_WINAPI_API BOOL GetCursorPos(POINT* pt);
PLATFORM_WINAPI_API BOOL SetCursorPos(int x, int y);
PLATFORM_WINAPI_API BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
/// Input as a device would give it, through the same queue as InjectKey and InjectMouse. Mouse
/// moves are relative pixels, or with MOUSEEVENTF_ABSOLUTE 0..65535 over the primary screen.
PLATFORM_WINAPI_API void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
PLATFORM_WINAPI_API void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);
/// A standard cursor (module null, IDC_*) or a module's RT_CURSOR resource; null when missing.
/// Cursors are shared handles: nothing to free.
PLATFORM_WINAPI_API HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
namespace platform::winapi {
/// The picture (PNG bytes) of a cursor that LoadCursorW loaded from a module's resources, for the
/// presenter to show; false for the standard cursors and for any other handle.
PLATFORM_WINAPI_API bool CursorPicture(HCURSOR cursor, std::string* png);
}  // namespace platform::winapi
/// Sets the cursor shape and returns the previous one (the presenter shows it).
PLATFORM_WINAPI_API HCURSOR SetCursor(HCURSOR cursor);
PLATFORM_WINAPI_API HCURSOR GetCursor();
PLATFORM_WINAPI_API UINT GetDoubleClickTime();

// ---- Timers ----
/// A timer on the process clock; returns its id (for a null window, a new id).
PLATFORM_WINAPI_API UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc);
PLATFORM_WINAPI_API BOOL KillTimer(HWND h, UINT_PTR id);
PLATFORM_WINAPI_API DWORD GetTickCount();
PLATFORM_WINAPI_API std::uint64_t GetTickCount64();
/// Sleeps on the process clock (moves a virtual clock without running anything).
PLATFORM_WINAPI_API void Sleep(DWORD ms);

// ---- Hooks and subclassing ----
/// Installs a hook of the calling thread (threadId 0 or the caller's); chains run last first.
PLATFORM_WINAPI_API HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, HINSTANCE module, DWORD threadId);
PLATFORM_WINAPI_API BOOL UnhookWindowsHookEx(HHOOK hook);
PLATFORM_WINAPI_API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp);
PLATFORM_WINAPI_API BOOL SetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR ref);
PLATFORM_WINAPI_API BOOL GetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR* ref);
PLATFORM_WINAPI_API BOOL RemoveWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id);
/// Passes a message to the next subclass procedure, finally the window procedure.
PLATFORM_WINAPI_API LRESULT DefSubclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// ---- Scroll bars ----
PLATFORM_WINAPI_API int SetScrollInfo(HWND h, int bar, const SCROLLINFO* si, BOOL redraw);
PLATFORM_WINAPI_API BOOL GetScrollInfo(HWND h, int bar, SCROLLINFO* si);
PLATFORM_WINAPI_API int SetScrollPos(HWND h, int bar, int pos, BOOL redraw);
PLATFORM_WINAPI_API int GetScrollPos(HWND h, int bar);
PLATFORM_WINAPI_API BOOL SetScrollRange(HWND h, int bar, int min, int max, BOOL redraw);
PLATFORM_WINAPI_API BOOL GetScrollRange(HWND h, int bar, int* min, int* max);
/// Shows or hides a window's standard scroll bar, which changes its client rectangle.
PLATFORM_WINAPI_API BOOL ShowScrollBar(HWND h, int bar, BOOL show);
/// Whether a top-level window is maximised (by its caption button or SC_MAXIMIZE).
PLATFORM_WINAPI_API BOOL IsZoomed(HWND h);
/// Enables or disables the arrows of a bar (ESB_ flags; ESB_ENABLE_BOTH = 0, ESB_DISABLE_BOTH = 3).
PLATFORM_WINAPI_API BOOL EnableScrollBar(HWND h, int bar, UINT arrows);

// ---- Clipboard and global memory ----
PLATFORM_WINAPI_API BOOL OpenClipboard(HWND owner);
PLATFORM_WINAPI_API BOOL CloseClipboard();
PLATFORM_WINAPI_API BOOL EmptyClipboard();
/// Takes ownership of a GlobalAlloc block.
PLATFORM_WINAPI_API HANDLE SetClipboardData(UINT format, HANDLE data);
/// CF_TEXT is made on demand from CF_UNICODETEXT, as UTF-8.
PLATFORM_WINAPI_API HANDLE GetClipboardData(UINT format);
PLATFORM_WINAPI_API BOOL IsClipboardFormatAvailable(UINT format);
PLATFORM_WINAPI_API HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
PLATFORM_WINAPI_API LPVOID GlobalLock(HGLOBAL h);
PLATFORM_WINAPI_API BOOL GlobalUnlock(HGLOBAL h);
PLATFORM_WINAPI_API HGLOBAL GlobalFree(HGLOBAL h);
PLATFORM_WINAPI_API std::size_t GlobalSize(HGLOBAL h);

// ---- Screen, metrics, DPI, dialog units ----
/// Metrics of the virtual screen, scaled by LOGPIXELS / 96.
PLATFORM_WINAPI_API int GetSystemMetrics(int index);
PLATFORM_WINAPI_API BOOL SystemParametersInfoW(UINT action, UINT ui, LPVOID pv, UINT winini);
PLATFORM_WINAPI_API HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
PLATFORM_WINAPI_API HMONITOR MonitorFromRect(LPCRECT r, DWORD flags);
PLATFORM_WINAPI_API HMONITOR MonitorFromWindow(HWND h, DWORD flags);
PLATFORM_WINAPI_API BOOL GetMonitorInfoW(HMONITOR m, MONITORINFO* info);
/// Dialog base units: 6 x 13 at 96 DPI, scaled with LOGPIXELS.
PLATFORM_WINAPI_API LONG GetDialogBaseUnits();
/// Dialog units to pixels: x * base_x / 4, y * base_y / 8, truncated.
PLATFORM_WINAPI_API BOOL MapDialogRect(HWND dlg, LPRECT r);

// ---- Extensions of the layer ----
namespace platform::winapi {

/// What one Pump() did.
struct PumpResult {
  std::size_t dispatched = 0;  ///< messages handled (sent, posted, input, paint, timers)
  bool storm = false;          ///< the limit was hit; the queue was left as it was
  bool quit = false;           ///< a WM_QUIT was taken from the queue
};
/// Drains the calling thread's queues without blocking: executor closures (on the main thread),
/// sent, posted, input, paint and due timers, until nothing is left. More than `limit` messages
/// in one call stop it and report a storm (product log and the storm handler), never a hang.
PLATFORM_WINAPI_API PumpResult Pump(std::size_t limit = 100000);
/// Runs GetMessage/TranslateMessage/DispatchMessage until WM_QUIT; returns its exit code.
PLATFORM_WINAPI_API int RunLoop();
/// Moves the process clock (which must be virtual) by ms, stepping from deadline to deadline;
/// at each, due timers fire and the calling thread's queue is pumped.
PLATFORM_WINAPI_API void Advance(std::int64_t ms);
/// Called with a description when Pump() meets a storm (the test harness fails the test).
PLATFORM_WINAPI_API void SetStormHandler(void (*handler)(const char* what));

/// Lets another event loop do the main thread's waits (the drawing layer installs Qt's
/// dispatcher when a Qt application exists): the waiter blocks until fd is readable or
/// timeout_ms passes (-1: no limit), handling its own events meanwhile, and returns true; false
/// leaves the wait to the window core.
PLATFORM_WINAPI_API void SetMainThreadWaiter(bool (*waiter)(int fd, int timeout_ms));

/// The logical pixels per inch: QVD_SCREEN_LOG_PIXELS when it is an integer 48..480, else 96.
PLATFORM_WINAPI_API int LogPixels();

/// One monitor of the virtual screen.
struct Monitor {
  RECT rect;
  RECT work;
};
/// The virtual screen: monitors (the first is the primary), the taskbar and the cursor.
struct DesktopConfig {
  std::vector<Monitor> monitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
  RECT taskbar{0, 1040, 1920, 1080};  ///< the "Shell_TrayWnd" window's rectangle
  POINT cursor{960, 540};
};
/// Replaces the virtual screen's configuration (moves the taskbar window to match).
PLATFORM_WINAPI_API void ConfigureDesktop(const DesktopConfig& config);
/// The default: one 1920 x 1080 monitor with a 40 px taskbar at the bottom.
PLATFORM_WINAPI_API DesktopConfig DefaultDesktop();

/// Synthesised keyboard input, through the input queue so hooks and GetKeyState see it.
/// repeat: an auto-repeated key-down (previous-state bit 30 set). text: what the key types as
/// the display's keyboard gave it (UTF-16, a surrogate pair for a character beyond the BMP, more
/// than one unit for a composition); TranslateMessage then posts it as WM_CHAR (WM_SYSCHAR with
/// Alt), unit by unit, instead of what the layer's own key map gives. vk VK_PACKET: a character
/// with no key of its own.
PLATFORM_WINAPI_API void InjectKey(UINT vk, bool down, bool repeat = false, std::u16string_view text = {});
/// Synthesised mouse input at a screen point: WM_MOUSEMOVE, WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP
/// (double clicks follow CS_DBLCLKS and the clock), sent to the window under the point or the
/// capture; dropped over a disabled window.
PLATFORM_WINAPI_API void InjectMouse(UINT msg, POINT screen, WPARAM extra_keys = 0);
/// A wheel turn (WM_MOUSEWHEEL, or WM_MOUSEHWHEEL when horizontal) of delta (WHEEL_DELTA a
/// notch) with the cursor at a screen point: queued for the focus window (the active window
/// when nothing has the focus); DefWindowProcW hands it on up the parents.
PLATFORM_WINAPI_API void InjectWheel(POINT screen, int delta, bool horizontal = false);
/// The mouse left the program's windows (for another program's, or off the display): the window
/// that asked (TrackMouseEvent) gets WM_MOUSELEAVE. Nothing while a window has the capture.
/// `at`, when given, is where the cursor went on the screen: GetCursorPos answers it from now on
/// (a window checking whether the cursor is still over it sees it gone).
PLATFORM_WINAPI_API void InjectMouseLeave(const POINT* at = nullptr);
/// Clears focus, capture, key state and the click history.
PLATFORM_WINAPI_API void ResetInput();

/// Called (on the closing thread, no lock held) whenever CloseClipboard ends an opening that
/// changed the content; the presenter mirrors it to the desktop's clipboard. Null: nobody.
PLATFORM_WINAPI_API void SetClipboardObserver(std::function<void()> observer);

/// Live objects of the layer, for leak checks at the end of a test.
struct Counts {
  std::size_t windows = 0;  ///< windows the program created (not the layer's shell windows)
  std::size_t timers = 0;
  std::size_t hooks = 0;
  std::size_t gdi_objects = 0;  ///< pens, brushes, fonts, bitmaps and DCs (stock objects excluded)
  bool operator==(const Counts&) const = default;
};
PLATFORM_WINAPI_API Counts LiveCounts();
/// Leaves a window out of LiveCounts(): a thread's own hidden window that lives as long as the
/// thread (the landing place of calls from other threads), not something a test made.
PLATFORM_WINAPI_API void ExcludeFromLiveCounts(HWND h);
/// Lets the drawing layer report its live objects in LiveCounts() (it registers at load).
PLATFORM_WINAPI_API void SetGdiObjectCounter(std::size_t (*counter)());
/// The drawing layer's reader of a region's bounding box (RedrawWindow with a region).
PLATFORM_WINAPI_API void SetRegionBoxReader(bool (*box)(HRGN rgn, RECT* out));
/// The drawing layer's eraser: sends WM_ERASEBKGND with a DC of the window (RDW_ERASENOW).
PLATFORM_WINAPI_API void SetEraser(void (*erase)(HWND h));
/// Whether BeginPaint must erase: true when the waiting update asked for it, or when nothing
/// waits (a paint sent directly); clears the request.
PLATFORM_WINAPI_API bool TakeErase(HWND h);
/// A stable text dump of a window and its descendants (null: every top-level window): class,
/// id, text, rectangle in parent coordinates, visible/enabled. Sends no message, so a watchdog
/// on another thread may call it.
PLATFORM_WINAPI_API std::string DumpTree(HWND root = nullptr);
/// One line per thread queue: waiting sent, posted and input messages, timers and hooks. Sends
/// no message (for the watchdog).
PLATFORM_WINAPI_API std::string DumpQueues();
/// A running timer: its window (null for a thread timer), id, period and whether it has a
/// procedure of its own.
struct TimerInfo {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period_ms = 0;
  bool has_proc = false;
};
/// The timers of the calling thread, in the order they were set.
PLATFORM_WINAPI_API std::vector<TimerInfo> Timers();
/// Every top-level window the program created, top first.
PLATFORM_WINAPI_API std::vector<HWND> TopLevelWindows();

/// Where the parts of a scroll bar lie (in the coordinates of the rectangle it was laid out in).
/// The thumb is empty when there is nothing to scroll or no room for it.
struct ScrollBarParts {
  RECT bar{};
  RECT arrow1{};  ///< up or left
  RECT arrow2{};  ///< down or right
  RECT thumb{};
  bool vertical = true;
  bool enabled = true;  ///< false: disabled, or nothing to scroll
};
/// Lays out a bar of the given rectangle for the scroll information.
PLATFORM_WINAPI_API ScrollBarParts LayoutScrollBar(const RECT& bar, bool vertical, const SCROLLINFO& si, bool enabled);
/// The parts of a window's standard bar (SB_HORZ, SB_VERT) in window coordinates, or of a
/// scroll-bar control (SB_CTL) in its client coordinates. False when the bar is not shown.
PLATFORM_WINAPI_API bool ScrollBarPartsOf(HWND h, int bar, ScrollBarParts* out);
/// The request a press at the point would make: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN,
/// SB_THUMBTRACK (the thumb), or -1 (nothing).
PLATFORM_WINAPI_API int ScrollBarHit(const ScrollBarParts& parts, POINT p);
/// Follows a left-button press on a bar (screen point) until the button is released: arrows and
/// the page areas send their request at once and repeat on the clock while held, the thumb
/// sends SB_THUMBTRACK as it is dragged and SB_THUMBPOSITION where it is let go; SB_ENDSCROLL
/// ends every press. Window bars notify the window, a control (SB_CTL) notifies its parent with
/// its handle in lParam.
PLATFORM_WINAPI_API void TrackScrollBar(HWND h, int bar, POINT screen);
/// The part held down on a bar of h (as ScrollBarHit numbers it), or -1.
PLATFORM_WINAPI_API int PressedScrollBarPart(HWND h, int bar);
/// Where a captioned window's caption, icon and caption buttons lie, in window coordinates
/// (empty rectangles for what it does not have), and which button is held down (HTCLOSE, …, 0).
struct CaptionParts {
  RECT caption{}, icon{}, close{}, max{}, min{}, help{};
  int pressed = 0;
};
PLATFORM_WINAPI_API bool CaptionPartsOf(HWND h, CaptionParts* out);
/// False while WM_SETREDRAW has turned the window's drawing off.
PLATFORM_WINAPI_API bool RedrawEnabled(HWND h);
/// Grows whenever something that shows may have changed (an invalidation, a move or size, a
/// shown or hidden window, focus, scroll bars, pressed frame parts), so a presenter repaints
/// only when it moved. BumpVisualSerial is for the drawing layer's own changes.
PLATFORM_WINAPI_API std::uint64_t VisualSerial();
PLATFORM_WINAPI_API void BumpVisualSerial();
/// While held (on this thread), changes do not move the serial: a presenter's own repaint.
PLATFORM_WINAPI_API void HoldVisualSerial(bool hold);
/// The drawing layer's painter of a window's non-client parts (DefWindowProc's WM_NCPAINT).
PLATFORM_WINAPI_API void SetNonClientPainter(void (*paint)(HWND h));
/// While set, every mouse message of the calling thread and Escape go to `fn` instead of their
/// windows, until it answers false (a move or size loop, a scroll-bar press).
PLATFORM_WINAPI_API void SetMouseTracker(std::function<bool(const MSG&)> fn);
PLATFORM_WINAPI_API bool MouseTrackerActive();

/// A thread hook held by shared ownership: releasing the last reference unhooks.
class PLATFORM_WINAPI_API HookRef {
 public:
  explicit HookRef(HHOOK h) : h_(h) {}
  ~HookRef();
  HookRef(const HookRef&) = delete;
  HookRef& operator=(const HookRef&) = delete;
  HHOOK handle() const { return h_; }
  /// Passes the call on down the chain.
  LRESULT CallNext(int code, WPARAM wp, LPARAM lp) const { return CallNextHookEx(h_, code, wp, lp); }

 private:
  HHOOK h_;
};
/// Installs a hook procedure of the calling thread and returns its shared owner.
PLATFORM_WINAPI_API std::shared_ptr<HookRef> InstallHook(int kind, std::function<LRESULT(int, WPARAM, LPARAM)> fn);

}  // namespace platform::winapi
