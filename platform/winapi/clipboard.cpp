// The process clipboard with Global* memory blocks. CF_UNICODETEXT is a NUL-terminated wchar_t
// block; CF_TEXT is made from it on demand as UTF-8.
#include <cstring>
#include <functional>
#include <utility>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/winapi/internal/state.h"

using namespace platform::winapi::internal;

namespace {

// Memory handles here are pointers to heap blocks, kept in a registry that lookups consult under
// one mutex. The clipboard maps a format to such a handle and belongs to the thread that opened it
// until that thread closes it. Changes made in between only set a flag, and closing reports them
// once to the observer. Narrow text is converted from the wide text when first asked for, then
// kept like other formats.
struct Block {
  std::vector<unsigned char> bytes;
};

std::mutex g_mu;
std::set<Block*>& Blocks() {
  // Never deleted, so it stays usable while static objects are destroyed at exit.
  static auto* b = new std::set<Block*>;
  return *b;
}
std::map<UINT, HGLOBAL>& Formats() {
  static auto* f = new std::map<UINT, HGLOBAL>;
  return *f;
}
// Meaningful only while g_open is true; closing leaves the old value.
pid_t g_open_tid = 0;
bool g_open = false;
bool g_changed = false;  // the content changed while the clipboard was open
std::function<void()>& Observer() {
  static auto* o = new std::function<void()>;
  return *o;
}

// Compares the address without reading through it, so a null or freed handle gives null. The
// caller holds g_mu.
Block* AsBlock(HGLOBAL h) {
  auto* b = static_cast<Block*>(h);
  return Blocks().count(b) ? b : nullptr;
}

// For callers already holding g_mu, which is not recursive. An entry in Formats() is left for the
// caller to replace or erase.
void FreeLocked(HGLOBAL h) {
  if (Block* b = AsBlock(h)) {
    Blocks().erase(b);
    delete b;
  }
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
  auto* b = new Block;
  // A request for 0 bytes gets one zero byte, so GlobalSize then reports 1.
  b->bytes.assign(bytes ? bytes : 1, 0);
  std::lock_guard lock(g_mu);
  Blocks().insert(b);
  return b;
}

LPVOID GlobalLock(HGLOBAL h) {
  std::lock_guard lock(g_mu);
  Block* b = AsBlock(h);
  return b ? b->bytes.data() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL h) {
  std::lock_guard lock(g_mu);
  return AsBlock(h) ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  std::lock_guard lock(g_mu);
  if (!AsBlock(h)) return h;
  FreeLocked(h);
  return nullptr;
}

std::size_t GlobalSize(HGLOBAL h) {
  std::lock_guard lock(g_mu);
  Block* b = AsBlock(h);
  return b ? b->bytes.size() : 0;
}

BOOL OpenClipboard(HWND owner) {
  if (owner && !IsWindow(owner)) return FALSE;
  std::lock_guard lock(g_mu);
  // The owning thread may open again, but there is no count: one close ends it.
  if (g_open && g_open_tid != CurrentTid()) return FALSE;
  g_open = true;
  g_open_tid = CurrentTid();
  return TRUE;
}

BOOL CloseClipboard() {
  std::function<void()> notify;
  {
    std::lock_guard lock(g_mu);
    if (!g_open || g_open_tid != CurrentTid()) return FALSE;
    g_open = false;
    // The observer is copied under the lock and called after its release, so it can use the
    // clipboard without deadlocking.
    if (std::exchange(g_changed, false)) notify = Observer();
  }
  if (notify) notify();
  return TRUE;
}

namespace platform::winapi {
void SetClipboardObserver(std::function<void()> observer) {
  std::lock_guard lock(g_mu);
  Observer() = std::move(observer);
}
}  // namespace platform::winapi

BOOL EmptyClipboard() {
  std::lock_guard lock(g_mu);
  if (!g_open || g_open_tid != CurrentTid()) return FALSE;
  for (auto& [f, h] : Formats()) FreeLocked(h);
  Formats().clear();
  g_changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  std::lock_guard lock(g_mu);
  if (!g_open || g_open_tid != CurrentTid() || !AsBlock(data)) return nullptr;
  auto& f = Formats();
  // The clipboard owns the handle from here; setting the same handle again must not free it.
  if (auto it = f.find(format); it != f.end() && it->second != data) FreeLocked(it->second);
  f[format] = data;
  g_changed = true;
  if (format == CF_UNICODETEXT) {
    // A derived narrow copy is made again from the new text when asked.
    if (auto it = f.find(CF_TEXT); it != f.end()) {
      FreeLocked(it->second);
      f.erase(it);
    }
  }
  return data;
}

HANDLE GetClipboardData(UINT format) {
  std::unique_lock lock(g_mu);
  if (!g_open || g_open_tid != CurrentTid()) return nullptr;
  auto& f = Formats();
  if (auto it = f.find(format); it != f.end()) return it->second;
  if (format == CF_TEXT) {
    auto it = f.find(CF_UNICODETEXT);
    if (it == f.end()) return nullptr;
    Block* src = AsBlock(it->second);
    if (!src) return nullptr;
    const auto* w = reinterpret_cast<const wchar_t*>(src->bytes.data());
    // Whole characters only: with a 4-byte wchar_t, 10 bytes give a cap of 2.
    std::size_t n = 0, cap = src->bytes.size() / sizeof(wchar_t);
    while (n < cap && w[n]) ++n;
    std::string utf8 = platform::ToUtf8(std::wstring_view(w, n));
    // GlobalAlloc takes g_mu itself; the text is already copied out of the block.
    lock.unlock();
    HGLOBAL h = GlobalAlloc(GHND, utf8.size() + 1);
    lock.lock();
    std::memcpy(AsBlock(h)->bytes.data(), utf8.c_str(), utf8.size() + 1);
    // g_changed stays untouched, so a read does not notify the observer.
    f[CF_TEXT] = h;
    return h;
  }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  std::lock_guard lock(g_mu);
  auto& f = Formats();
  if (f.count(format)) return TRUE;
  return format == CF_TEXT && f.count(CF_UNICODETEXT) ? TRUE : FALSE;
}
