// Internal state of the window layer: the window table, per-thread queues, timers and hooks.
// Callers outside platform/winapi must not use this header.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/winapi/winapi.h"

namespace platform::winapi::internal {

using Clock = platform::runtime::Clock;

pid_t CurrentTid();
std::shared_ptr<Clock> TheClock();
DWORD NowMs();

struct WndClass {
  std::wstring name;  // as registered
  WNDCLASSEXW wc;
  ATOM atom = 0;
  bool system = false;  // registered by the layer itself, never unregistered
};

struct Subclass {
  SUBCLASSPROC proc = nullptr;
  UINT_PTR id = 0;
  DWORD_PTR ref = 0;
  bool removed = false;
};

struct ScrollBar {
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  UINT disabled = 0;  // ESB_ flags
  int pressed = -1;   // the part held down, as ScrollBarHit numbers it
};

struct Queue;

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WndClass> cls;
  std::atomic<WNDPROC> proc{nullptr};  // written under the lock, read without it by sends
  DWORD style = 0;
  DWORD exstyle = 0;
  HWND parent = nullptr;  // null: top level
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first
  RECT rect;                   // window rectangle in the parent's client coordinates (screen for top level)
  RECT client;                 // client rectangle relative to the window rectangle's origin
  std::wstring text;
  LONG_PTR id = 0;
  LONG_PTR userdata = 0;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  std::vector<unsigned char> extra;
  std::map<std::wstring, HANDLE> props;
  std::vector<std::shared_ptr<Subclass>> subclasses;  // last added is called first
  std::atomic<std::size_t> subclass_count{0};         // subclasses.size(), readable without the lock
  ScrollBar scroll[3];  // SB_HORZ, SB_VERT, SB_CTL
  bool redraw_off = false;  // WM_SETREDRAW FALSE: invalidations wait
  bool redraw_was_visible = false;
  HICON icon_big = nullptr, icon_small = nullptr;
  WORD ui_state = 0;  // UISF_HIDEFOCUS | UISF_HIDEACCEL bits that are set
  int caption_pressed = 0;  // the caption button held down (its hit-test code)
  int menu_pressed = -1;    // the menu-bar item whose menu is open
  bool maximized = false;
  RECT normal_rect{};  // where a maximised window goes back to
  std::shared_ptr<Queue> queue;  // owner thread; null for the layer's own shell windows
  pid_t tid = 0;
  bool destroying = false;
  bool created = false;
  // Invalid area (bounding rectangle in client coordinates) and whether it wants erasing.
  bool dirty = false;
  bool erase = false;
  RECT update;
  bool message_only = false;
  bool uncounted = false;  // left out of LiveCounts (a thread's own hidden window)
};

/// A cross-thread send waiting for its receiver.
struct SentItem {
  MSG msg;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<Queue> sender;
};

struct Timer {
  std::shared_ptr<Queue> queue;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period_ms = 0;
  TIMERPROC proc = nullptr;
  Clock::time_point due;
  std::uint64_t wake_call = 0;  // executor delayed call that wakes the main thread at `due`
};

struct Hook {
  int kind = 0;
  HOOKPROC proc = nullptr;
  std::function<LRESULT(int, WPARAM, LPARAM)> fn;
  std::shared_ptr<Queue> queue;
  HHOOK handle = nullptr;
  bool removed = false;
};

/// One thread's message queue.
struct Queue {
  pid_t tid = 0;
  int eventfd = -1;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::deque<std::shared_ptr<SentItem>> sent;  // from other threads
  bool quit = false;
  int quit_code = 0;
  int loop_depth = 0;   // inside GetMessage/PeekMessage/Pump
  int in_send = 0;      // handling a cross-thread send
  bool ended = false;   // the owner thread has ended (under the lock): sends to it fail at once
  std::vector<std::shared_ptr<Hook>> hooks;  // installation order; called last first
  std::atomic<int> hook_count{0};            // hooks.size(), readable without the lock
  MSG last;              // last retrieved message (time, position)
  // A wake written to the descriptor and not yet drained: further wakes need no write (a
  // repaint that dirties hundreds of windows would otherwise make as many system calls).
  std::atomic<bool> wake_pending{false};
  ~Queue();
  void Wake();
  void Drain();
};

struct State {
  std::recursive_mutex mu;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows;
  std::atomic<std::uint64_t> windows_removed{0};              // bumped whenever a window leaves `windows`
  std::map<std::wstring, std::shared_ptr<WndClass>> classes;  // key: lower-case name
  std::map<std::wstring, UINT> registered;                    // lower-case name -> id
  UINT next_registered = 0xC000;
  ATOM next_atom = 0xC000;
  std::uintptr_t next_handle = 0x10000;
  std::vector<HWND> toplevels;  // z-order, top first
  std::map<pid_t, std::weak_ptr<Queue>> queues;
  std::vector<std::shared_ptr<Timer>> timers;
  std::uintptr_t next_thread_timer = 0x7FF0;
  std::uintptr_t next_hook = 1;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  POINT cursor{960, 540};
  BYTE keys[256] = {};
  HWND mouse_leave_track = nullptr;
  HCURSOR cursor_shape = nullptr;
  // Double-click detection.
  HWND last_click_hwnd = nullptr;
  UINT last_click_msg = 0;
  POINT last_click_pt;
  DWORD last_click_time = 0;
  bool last_click_valid = false;
};

State& S();

std::shared_ptr<Window> Find(HWND h);                // null when not a window
std::shared_ptr<Queue> QueueFor(pid_t tid, bool create);
std::shared_ptr<Queue> CurrentQueue();
POINT ClientOriginOnScreen(const Window& w);       // caller holds the lock
RECT WindowRectOnScreen(const Window& w);          // caller holds the lock
bool IsDescendant(HWND ancestor, HWND h);          // h == ancestor counts
LRESULT CallProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);  // subclasses, then the window proc
LRESULT CallProcOf(std::shared_ptr<Window> w, HWND h, UINT msg, WPARAM wp, LPARAM lp);  // w: Find(h)
LRESULT SendSameThread(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool from_current);
void KillTimersOf(HWND h);
void DropMessagesOf(HWND h);
void CallHooksCallWndProc(const std::shared_ptr<Queue>& q, HWND h, UINT msg, WPARAM wp, LPARAM lp, bool current);
void InvalidateAll(HWND h);
/// The window that gets mouse input at a screen point, with its WM_NCHITTEST answer in *hit.
HWND HitTest(POINT screen, LRESULT* hit);
/// MsgWaitForMultipleObjects with handles: the first signalled object or input in the queue.
DWORD MsgWaitOnHandles(DWORD count, const HANDLE* handles, BOOL all, DWORD ms);
void ShellWindowsEnsure();
bool IsShellWindow(HWND h);
void ReportStorm(const std::string& what);
/// The text a key-down message of InjectKey carries for TranslateMessage; empty for none. Each
/// text is given out once.
std::u16string TakeKeyText(const MSG& m);
/// Hands a dispatched message to the thread's mouse tracker; true when the tracker took it.
bool OfferToTracker(const MSG& m);
/// The default procedure's frame, icon, redraw, help and keyboard-cue handling; false when the
/// message is not one of those.
bool DefaultNonClient(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

}  // namespace platform::winapi::internal
