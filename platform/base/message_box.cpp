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

BoxState& state() {
  static BoxState s;
  return s;
}

int default_sink(const MessageBoxRequest& r) {
  const std::string line = ToUtf8(r.caption) + ": " + ToUtf8(r.text);
  std::fprintf(stderr, "%s\n", line.c_str());
  WriteProductLog(kLogProgress, L"message box: " + r.caption + L": " + r.text);
  // Unattended: the first button of the style answers.
  switch (r.style & 0xF) {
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
    std::lock_guard lock(state().mutex);
    sink = state().sink;
  }
  return sink ? sink(request) : default_sink(request);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
  std::lock_guard lock(state().mutex);
  std::swap(state().sink, sink);
  return sink;
}

HWND GetActiveWindow() {
  std::function<HWND()> provider;
  {
    std::lock_guard lock(state().mutex);
    provider = state().active_window;
  }
  return provider ? provider() : nullptr;
}

void SetActiveWindowProvider(std::function<HWND()> provider) {
  std::lock_guard lock(state().mutex);
  state().active_window = std::move(provider);
}

}  // namespace platform

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
  return platform::ShowMessageBox({owner, text ? text : L"", caption ? caption : L"", style});
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT style) {
  return platform::ShowMessageBox(
      {owner, platform::FromUtf8(text ? text : ""), platform::FromUtf8(caption ? caption : ""), style});
}
