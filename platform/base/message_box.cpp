/*
 * Routes every message box, wide or narrow, through one function that hands the request to the
 * installed sink or, with none installed, to a default that prints, logs and answers at once. The
 * sink and the active-window provider share one state behind a mutex. Both are copied out under
 * the lock and called after its release, so a callback may itself show a box or swap the sink
 * without deadlock.
 */
#include "platform/base/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/base/product_log.h"
#include "platform/base/text.h"

namespace platform {

namespace {

struct BoxState {
  std::mutex mutex;
  MessageBoxSink sink;
  std::function<HWND()> active_window;
};

BoxState& box_state() {
  static BoxState s;
  return s;
}

int default_sink(const MessageBoxRequest& r) {
  const std::string line = ToUtf8(r.caption) + ": " + ToUtf8(r.text);
  std::fprintf(stderr, "%s\n", line.c_str());
  WriteProductLog(kLogProgress, L"message box: " + r.caption + L": " + r.text);
  // Unattended: the first button of the style answers.
  switch (r.style & 0xF) {
    // The mask keeps only the button set: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 0xF is 4,
    // MB_YESNO.
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    default:
      return IDOK;
  }
}

}  // namespace

int ShowMessageBox(const MessageBoxRequest& request) {
  MessageBoxSink sink;
  {
    std::lock_guard lock(box_state().mutex);
    sink = box_state().sink;
  }
  return sink ? sink(request) : default_sink(request);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
  std::lock_guard lock(box_state().mutex);
  // After the swap the parameter holds the previous sink, ready to be returned.
  std::swap(box_state().sink, sink);
  return sink;
}

HWND GetActiveWindow() {
  std::function<HWND()> provider;
  {
    std::lock_guard lock(box_state().mutex);
    provider = box_state().active_window;
  }
  return provider ? provider() : nullptr;
}

void SetActiveWindowProvider(std::function<HWND()> provider) {
  std::lock_guard lock(box_state().mutex);
  box_state().active_window = std::move(provider);
}

}  // namespace platform

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
  return platform::ShowMessageBox({owner, text ? text : L"", caption ? caption : L"", style});
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT style) {
  return platform::ShowMessageBox(
      {owner, platform::FromUtf8(text ? text : ""), platform::FromUtf8(caption ? caption : ""), style});
}
