/*
 * Gives tests windows whose procedure logs each message under a lock and then lets a handler
 * answer before DefWindowProcW. The log and the handler table are shared by every thread, while
 * Log() and Handlers() themselves take no lock. ResetRecorder() must run before Child() or Popup()
 * can create recorder windows, because it registers their classes.
 */
#include <mutex>
#include <optional>

#include "platform/winapi/tests/test_support.h"

namespace wintest {

namespace {
// Windows of worker threads record too (cross-thread tests): appends and reads of the whole log
// through Messages() take this lock.
std::mutex& LogMu() {
  static std::mutex mu;
  return mu;
}
}  // namespace

std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

std::map<UINT, Handler>& Handlers() {
  static std::map<UINT, Handler> h;
  return h;
}

std::vector<UINT> Messages(HWND only) {
  std::vector<UINT> out;
  std::lock_guard lock(LogMu());
  for (auto& l : Log())
    if (!only || l.hwnd == only) out.push_back(l.msg);
  return out;
}

namespace {
LRESULT RecorderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Handler fn;
  {
    std::lock_guard lock(LogMu());
    Log().push_back({h, msg, wp, lp});
    auto it = Handlers().find(msg);
    if (it != Handlers().end()) fn = it->second;  // a copy: the handler may replace itself
  }
  // Called after the lock is released: a handler may send messages that re-enter this procedure,
  // and std::mutex is not recursive. An empty optional falls through to the default procedure.
  if (fn)
    if (auto r = fn(h, msg, wp, lp)) return *r;
  return DefWindowProcW(h, msg, wp, lp);
}
}  // namespace

void ResetRecorder() {
  // The static initializer runs once per process; only the clearing below happens on every call.
  static bool registered = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = L"Recorder";
    RegisterClassExW(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = L"RecorderDbl";
    RegisterClassExW(&wc);
    return true;
  }();
  (void)registered;
  Log().clear();
  Handlers().clear();
}

HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD style, DWORD ex, const wchar_t* cls) {
  return CreateWindowExW(ex, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

HWND Popup(int x, int y, int w, int h, DWORD style, DWORD ex) {
  return CreateWindowExW(ex, L"Recorder", L"top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace wintest
