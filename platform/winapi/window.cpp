// Window classes, the window tree, creation and destruction, window procedures with
// subclassing, and DefWindowProc.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <exception>

#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/runtime/executor.h"
#include "platform/winapi/internal/state.h"

namespace platform::winapi::internal {

// The hot thread-locals use the initial-exec model: reached without a call into the dynamic
// loader on every message (the library is loaded with the program, or by a module linked to it,
// which the static TLS surplus covers).
#define TW_HOT_TLS __attribute__((tls_model("initial-exec")))

namespace {
// Zero stands for "not asked yet", which works because the kernel gives no thread the id 0.
thread_local pid_t t_tid TW_HOT_TLS = 0;
// The last window this thread looked up, valid while no window has been removed since.
// Set once the thread's cache is gone: destructors that run later in the thread's (or the
// program's) exit, such as a panel released by a static registry, still look windows up, and
// must not write into the destroyed cache.
thread_local bool t_find_gone TW_HOT_TLS = false;
// One remembered lookup per thread. The entry counts while `removed` still equals the state's
// removal counter. `w` shares ownership, so a destroyed window's object can stay in memory until
// this thread looks up another window or ends.
struct FindCache {
  std::uintptr_t key = 0;
  std::uint64_t removed = 0;
  std::shared_ptr<Window> w;
  ~FindCache() { t_find_gone = true; }
};
thread_local FindCache t_find TW_HOT_TLS;
}  // namespace

pid_t CurrentTid() {
  if (!t_tid) t_tid = static_cast<pid_t>(::syscall(SYS_gettid));
  return t_tid;
}

State& S() {
  // Never destroyed: windows and queues may still be touched by static destructors of modules.
  static State* state = new State;
  return *state;
}

// Repeated lookups of the same window take no lock. An entry stored at removal count 5 is refused
// once some window is destroyed and the count becomes 6, even if it was a different window. Failed
// lookups are not remembered, so they cannot hide a window registered later.
std::shared_ptr<Window> Find(HWND h) {
  if (!h) return nullptr;
  State& s = S();
  const auto key = reinterpret_cast<std::uintptr_t>(h);
  // With the cache destroyed, the lookup goes straight to the table and stores nothing.
  if (t_find_gone) {
    std::lock_guard lock(s.mu);
    auto it = s.windows.find(key);
    return it == s.windows.end() ? nullptr : it->second;
  }
  FindCache& c = t_find;
  // The acquire load pairs with the release increment in NcDestroyTree.
  if (c.key == key && c.removed == s.windows_removed.load(std::memory_order_acquire)) return c.w;
  std::lock_guard lock(s.mu);
  auto it = s.windows.find(key);
  if (it == s.windows.end()) return nullptr;
  c.key = key;
  // Relaxed is enough here: NcDestroyTree raises the counter under the same lock, so count and
  // table entry belong together.
  c.removed = s.windows_removed.load(std::memory_order_relaxed);
  c.w = it->second;
  return it->second;
}

// A window counts as its own descendant, and the walk follows parent links, not owner links. The
// lock is held for the whole walk while Find may take it again, so the mutex has to allow re-entry
// by its holder.
bool IsDescendant(HWND ancestor, HWND h) {
  State& s = S();
  std::lock_guard lock(s.mu);
  while (h) {
    if (h == ancestor) return true;
    auto w = Find(h);
    if (!w) return false;
    h = w->parent;
  }
  return false;
}

// `rect` is relative to the parent's client area and `client` to the window's own corner, so the
// offsets add up along the parent chain. A top-level window at (100,50) with its client area at
// (8,30) gives (108,80); a child at (10,20) without a frame then gives (118,100).
POINT ClientOriginOnScreen(const Window& w) {
  POINT p{w.rect.left + w.client.left, w.rect.top + w.client.top};
  if (w.parent) {
    if (auto pw = Find(w.parent)) {
      POINT o = ClientOriginOnScreen(*pw);
      p.x += o.x;
      p.y += o.y;
    }
  }
  return p;
}

// Adds the parent's client origin but not the window's own client offset, since the frame belongs
// to the result. With a parent origin of (108,80), {10,20,60,40} becomes {118,100,168,120}.
RECT WindowRectOnScreen(const Window& w) {
  RECT r = w.rect;
  if (w.parent) {
    if (auto pw = Find(w.parent)) {
      POINT o = ClientOriginOnScreen(*pw);
      OffsetRect(&r, o.x, o.y);
    }
  }
  return r;
}

namespace {

// Builds the keys for class and property names, which makes those lookups ignore case.
std::wstring Lower(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = platform::ToLowerChar(c);
  return out;
}

// Accepts either a class name or an atom packed into the pointer. Atoms are found by a scan,
// because the table is keyed by lower-case name.
std::shared_ptr<WndClass> FindClass(LPCWSTR name) {
  State& s = S();
  std::lock_guard lock(s.mu);
  if (!name) return nullptr;
  // This test has to come before Lower: an atom is a small number, not an address that can be read
  // as a string.
  if (IS_INTRESOURCE(name)) {
    auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    for (auto& [k, c] : s.classes)
      if (c->atom == atom) return c;
    return nullptr;
  }
  auto it = s.classes.find(Lower(name));
  return it == s.classes.end() ? nullptr : it->second;
}

// Subclass calls in progress on this thread: which window and how far down its chain.
struct SubclassFrame {
  HWND hwnd;
  // Keeps the Window object alive until the call returns, even if a handler destroys the window
  // meanwhile.
  std::shared_ptr<Window> w;
  std::vector<std::shared_ptr<Subclass>> chain;  // snapshot, called from the back
  std::size_t next;                              // index + 1 of the next to call; 0: the window proc
  WNDPROC proc;
  SubclassFrame* outer;  // the call this one runs inside
};
// The innermost call: a plain pointer (the frames live on the stack), so that it stays usable
// for windows destroyed while the thread or the program ends.
thread_local SubclassFrame* t_subclass_top TW_HOT_TLS = nullptr;

// Lowers `next` before each call, so that a DefSubclassProc made inside the handler continues with
// the one below it. With the chain {A, B}, `next` starts at 2: B runs with `next` at 1, its
// DefSubclassProc runs A with `next` at 0, and A's reaches the window procedure.
LRESULT RunChain(SubclassFrame& f, UINT msg, WPARAM wp, LPARAM lp) {
  while (f.next > 0) {
    // The copied pointer keeps the entry alive while its handler runs, even if the handler removes
    // itself.
    auto sc = f.chain[--f.next];
    if (!sc->removed) return sc->proc(f.hwnd, msg, wp, lp, sc->id, sc->ref);
  }
  return f.proc ? f.proc(f.hwnd, msg, wp, lp) : DefWindowProcW(f.hwnd, msg, wp, lp);
}

// Climbs from the child, telling one parent after another, and stops at a window that is not
// WS_CHILD or has WS_EX_NOPARENTNOTIFY. The parent is looked up again after the message because
// its handler may have destroyed it.
void NotifyParents(HWND child, WPARAM event_and_id, LPARAM lp) {
  auto w = Find(child);
  while (w && (w->style & WS_CHILD) && !(w->exstyle & WS_EX_NOPARENTNOTIFY) && w->parent) {
    HWND parent = w->parent;
    SendMessageW(parent, WM_PARENTNOTIFY, event_and_id, lp);
    w = Find(parent);
  }
}

// First pass of destruction, parent before children. The child list is copied after WM_DESTROY, so
// children the handler destroyed itself are left out, and the messages go out with the lock
// released.
void SendDestroyTree(HWND h) {
  auto w = Find(h);
  if (!w) return;
  // Set before the message so that a DestroyWindow call from the WM_DESTROY handler returns FALSE
  // instead of starting over.
  w->destroying = true;
  SendMessageW(h, WM_DESTROY, 0, 0);
  std::vector<HWND> kids;
  {
    std::lock_guard lock(S().mu);
    kids = w->children;
  }
  for (HWND c : kids) SendDestroyTree(c);
}

// Second pass, children before parent. Each window is still registered while it handles
// WM_NCDESTROY; after that its handle leaves the tree, the focus, capture and similar slots, and
// finally the table.
void NcDestroyTree(HWND h) {
  auto w = Find(h);
  if (!w) return;
  std::vector<HWND> kids;
  {
    std::lock_guard lock(S().mu);
    kids = w->children;
  }
  for (HWND c : kids) NcDestroyTree(c);
  KillTimersOf(h);
  DropMessagesOf(h);
  SendMessageW(h, WM_NCDESTROY, 0, 0);
  State& s = S();
  std::lock_guard lock(s.mu);
  if (w->parent) {
    if (auto pw = Find(w->parent)) std::erase(pw->children, h);
  } else {
    std::erase(s.toplevels, h);
  }
  if (s.focus == h) s.focus = nullptr;
  if (s.capture == h) s.capture = nullptr;
  if (s.active == h) s.active = nullptr;
  if (s.mouse_leave_track == h) s.mouse_leave_track = nullptr;
  if (s.last_click_hwnd == h) s.last_click_valid = false;
  // The counter moves only when an entry was really erased. The increment makes the remembered
  // lookups of other threads fail their check, so they stop finding this window.
  if (s.windows.erase(reinterpret_cast<std::uintptr_t>(h)))
    s.windows_removed.fetch_add(1, std::memory_order_release);
}

}  // namespace

LRESULT CallProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return CallProcOf(Find(h), h, msg, wp, lp); }

// Runs one message through the subclass chain and then the window procedure. A null window answers
// 0. The frame lives on this stack and is linked into the thread's list, where DefSubclassProc
// finds it.
LRESULT CallProcOf(std::shared_ptr<Window> w, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  SubclassFrame f{h, std::move(w), {}, 0, nullptr, t_subclass_top};
  if (!f.w) return 0;
  if (f.w->subclass_count.load(std::memory_order_acquire) == 0) {
    f.proc = f.w->proc.load(std::memory_order_acquire);  // no chain to copy: no lock either
  } else {
    std::lock_guard lock(S().mu);
    // Handlers may add or remove subclasses while the chain runs, so it works on a copy. One added
    // now takes part from the next message on; one removed now is skipped through its `removed`
    // flag.
    if (!f.w->subclasses.empty()) f.chain = f.w->subclasses;
    f.next = f.chain.size();
    f.proc = f.w->proc;
  }
  t_subclass_top = &f;
  LRESULT r = 0;
  // An exception from a handler ends here: it is logged and the message gets the default answer.
  // Both paths reach the line that unlinks the frame, so `t_subclass_top` is not left pointing at
  // a dead stack frame.
  try {
    r = RunChain(f, msg, wp, lp);
  } catch (const std::exception& e) {
    platform::WriteProductLog(platform::kLogProblem, "window procedure of class " + platform::ToUtf8(f.w->cls->name) +
                                                         " failed on message " + std::to_string(msg) + ": " + e.what());
    r = DefWindowProcW(h, msg, wp, lp);
  } catch (...) {
    platform::WriteProductLog(platform::kLogProblem, "window procedure of class " + platform::ToUtf8(f.w->cls->name) +
                                                         " failed on message " + std::to_string(msg));
    r = DefWindowProcW(h, msg, wp, lp);
  }
  t_subclass_top = f.outer;
  return r;
}

// A live window without a message queue counts as a shell window; an unknown handle does not.
bool IsShellWindow(HWND h) {
  auto w = Find(h);
  return w && !w->queue;
}

}  // namespace platform::winapi::internal

using namespace platform::winapi::internal;

// Returns 0 for a missing name, an atom in place of a name, or a name already registered in
// another letter case.
ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) return 0;
  State& s = S();
  std::lock_guard lock(s.mu);
  std::wstring key = Lower(wc->lpszClassName);
  if (s.classes.count(key)) return 0;
  auto c = std::make_shared<WndClass>();
  c->name = wc->lpszClassName;
  c->wc = *wc;
  // The two name pointers belong to the caller and may not outlive this call. The class name is
  // kept in `c->name`; GetClassInfoExW hands out null for both.
  c->wc.lpszClassName = nullptr;
  c->wc.lpszMenuName = nullptr;
  c->atom = s.next_atom++;
  s.classes[key] = c;
  return c->atom;
}

// Refuses system classes and classes that a registered window still uses.
BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) {
  State& s = S();
  std::lock_guard lock(s.mu);
  auto c = FindClass(name);
  if (!c || c->system) return FALSE;
  for (auto& [k, w] : s.windows)
    if (w->cls == c) return FALSE;
  s.classes.erase(Lower(c->name));
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR name, WNDCLASSEXW* out) {
  auto c = FindClass(name);
  if (!c || !out) return FALSE;
  *out = c->wc;
  return TRUE;
}

// Registers the window first and then sends the creation messages, since they can be delivered
// only to a handle Find knows. A handler may destroy the window during these steps, which is why
// the handle is looked up again before going on.
HWND CreateWindowExW(DWORD exstyle, LPCWSTR cls_name, LPCWSTR name, DWORD style, int x, int y, int w, int h,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto cls = FindClass(cls_name);
  if (!cls) return nullptr;
  State& s = S();
  auto win = std::make_shared<Window>();
  // HWND_MESSAGE is a marker, not a window, so it is replaced by null before the parent checks.
  // Such a window enters the table but not the top-level list.
  bool message_only = parent == HWND_MESSAGE;
  if (message_only) parent = nullptr;
  if (style & WS_CHILD) {
    if (!Find(parent)) return nullptr;
  } else if (parent) {
    // A top-level window with a parent is owned by that parent's root.
    win->owner = GetAncestor(parent, GA_ROOT);
    parent = nullptr;
  }
  const bool child = (style & WS_CHILD) != 0;
  // A default x decides y as well, whatever y was passed; the width does the same for the height
  // below. A top-level window with both defaults gets the rectangle {100,100,900,700}.
  if (x == CW_USEDEFAULT) x = y = child ? 0 : 100;
  if (w == CW_USEDEFAULT) {
    w = child ? 0 : 800;
    h = child ? 0 : 600;
  }
  w = std::max(w, 0);
  h = std::max(h, 0);
  const bool want_visible = (style & WS_VISIBLE) != 0;
  // Keyboard cues start hidden; a child takes its parent's state.
  win->ui_state = UISF_HIDEFOCUS | UISF_HIDEACCEL;
  if (child)
    if (auto p = Find(parent)) win->ui_state = p->ui_state;
  {
    std::lock_guard lock(s.mu);
    // The counter only moves forward here, so a destroyed window's handle is not given to the next
    // window.
    win->hwnd = reinterpret_cast<HWND>(s.next_handle);
    s.next_handle += 4;
    win->cls = cls;
    win->proc = cls->wc.lpfnWndProc;
    // The visible bit is held back until the ShowWindow call at the end, so the creation messages
    // arrive at a window still marked hidden.
    win->style = style & ~WS_VISIBLE;
    win->exstyle = exstyle;
    win->parent = parent;
    win->rect = {x, y, x + w, y + h};
    // The client area covers the whole window until WM_NCCALCSIZE is answered.
    win->client = {0, 0, w, h};
    win->instance = instance;
    win->message_only = message_only;
    // For a child, the menu argument carries the control id.
    if (child)
      win->id = reinterpret_cast<LONG_PTR>(menu);
    else
      win->menu = menu;
    // A negative extra size counts as none; the bytes start as zero.
    win->extra.assign(static_cast<std::size_t>(std::max(cls->wc.cbWndExtra, 0)), 0);
    win->queue = CurrentQueue();
    win->tid = CurrentTid();
    s.windows[reinterpret_cast<std::uintptr_t>(win->hwnd)] = win;
    if (parent)
      Find(parent)->children.push_back(win->hwnd);  // a new child goes to the bottom: creation order
    else if (!message_only)
      s.toplevels.insert(s.toplevels.begin(), win->hwnd);
  }
  HWND hwnd = win->hwnd;
  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  // An owned top-level window has no parent by now, so its handlers are shown the owner instead.
  cs.hwndParent = parent ? parent : win->owner;
  cs.x = x;
  cs.y = y;
  cs.cx = w;
  cs.cy = h;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = name;
  cs.lpszClass = cls_name;
  cs.dwExStyle = exstyle;
  if (!child && (style & (WS_THICKFRAME | WS_CAPTION))) {
    MINMAXINFO mmi;
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  // A refusal here skips WM_DESTROY: only the second pass runs, and only if the handler has not
  // already destroyed the window.
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (Find(hwnd)) NcDestroyTree(hwnd);
    return nullptr;
  }
  if (!Find(hwnd)) return nullptr;
  // The handler shrinks the window rectangle to the client area, in the same coordinates as
  // `rect`. If {100,100,900,700} comes back as {108,130,892,692}, the stored client rectangle is
  // {8,30,792,592}. One that comes back inverted is cut to zero size.
  RECT nc = win->rect;
  SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&nc));
  {
    std::lock_guard lock(s.mu);
    win->client = {nc.left - win->rect.left, nc.top - win->rect.top, nc.right - win->rect.left,
                   nc.bottom - win->rect.top};
    if (win->client.right < win->client.left) win->client.right = win->client.left;
    if (win->client.bottom < win->client.top) win->client.bottom = win->client.top;
  }
  // After WM_NCCREATE has succeeded, a refusal goes through the full DestroyWindow, so the window
  // does get WM_DESTROY.
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!Find(hwnd)) return nullptr;
  win->created = true;
  RECT cr;
  GetClientRect(hwnd, &cr);
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(cr.right), static_cast<WORD>(cr.bottom)));
  POINT origin{win->rect.left + win->client.left, win->rect.top + win->client.top};
  // The casts keep the low 16 bits, so an origin of -5 travels as 0xFFFB and the receiver has to
  // read it as signed.
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
  if (!Find(hwnd)) return nullptr;
  if (child) NotifyParents(hwnd, MAKEWPARAM(WM_CREATE, static_cast<WORD>(win->id)), reinterpret_cast<LPARAM>(hwnd));
  if (want_visible && Find(hwnd)) ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
  return Find(hwnd) ? hwnd : nullptr;
}

// Works in a fixed order: tell the parents, destroy owned windows, give up capture and focus, then
// run the two passes over the tree. A window already being destroyed gives FALSE.
BOOL DestroyWindow(HWND h) {
  auto w = Find(h);
  if (!w || w->destroying) return FALSE;
  State& s = S();
  if (w->queue && w->tid != CurrentTid()) {
    // Only the owner destroys its windows, unless it has ended and left them behind.
    std::lock_guard lock(s.mu);
    if (!w->queue->ended) return FALSE;
  }
  if ((w->style & WS_CHILD) && !(w->exstyle & WS_EX_NOPARENTNOTIFY))
    NotifyParents(h, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(w->id)), reinterpret_cast<LPARAM>(h));
  // Owned windows go first.
  std::vector<HWND> owned;
  {
    std::lock_guard lock(s.mu);
    for (HWND t : s.toplevels)
      if (auto tw = Find(t); tw && tw->owner == h) owned.push_back(t);
  }
  // The handles were collected under the lock but are destroyed without it, because this runs
  // window procedures and changes the list just scanned.
  for (HWND o : owned) DestroyWindow(o);
  // A handler run for an owned window may have destroyed this one too, which counts as success.
  if (!Find(h)) return TRUE;
  HWND lose_focus = nullptr;
  HWND lose_capture = nullptr;
  {
    std::lock_guard lock(s.mu);
    w->style &= ~WS_VISIBLE;
    // IsDescendant also accepts the window itself, so this covers focus in the window and anywhere
    // below it. The change is made after the lock is released.
    if (s.focus && IsDescendant(h, s.focus)) lose_focus = s.focus;
    if (s.capture && IsDescendant(h, s.capture)) lose_capture = s.capture;
  }
  if (lose_capture) ReleaseCapture();
  if (lose_focus) {
    HWND next = nullptr;
    // The parent gets the focus unless it is being destroyed as well; otherwise no window has it.
    if (auto pw = Find(w->parent); pw && !pw->destroying) next = w->parent;
    SetFocus(next);
  }
  {
    std::lock_guard lock(s.mu);
    if (s.active == h) s.active = nullptr;
  }
  // Two passes let every handler of WM_DESTROY still reach its parents and children; handles start
  // to disappear in the second pass.
  SendDestroyTree(h);
  NcDestroyTree(h);
  return TRUE;
}

BOOL IsWindow(HWND h) { return Find(h) != nullptr; }

// Calls the given procedure directly, past the subclass chain.
LRESULT CallWindowProcW(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return proc ? proc(h, msg, wp, lp) : 0;
}

// Continues the innermost running call for this window; frames of other windows, left by messages
// sent from inside a handler, are passed over. Outside such a call it goes straight to the window
// procedure.
LRESULT DefSubclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  for (SubclassFrame* f = t_subclass_top; f; f = f->outer) {
    if (f->hwnd == h) return RunChain(*f, msg, wp, lp);
  }
  auto w = Find(h);
  if (!w) return 0;
  const WNDPROC proc = w->proc;
  return proc ? proc(h, msg, wp, lp) : DefWindowProcW(h, msg, wp, lp);
}

// Procedure and id together identify a subclass. Setting the same pair again replaces its
// reference value and keeps its place; a new pair goes to the back and is therefore called first.
BOOL SetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR ref) {
  auto w = Find(h);
  if (!w || !proc) return FALSE;
  std::lock_guard lock(S().mu);
  for (auto& sc : w->subclasses)
    if (sc->proc == proc && sc->id == id && !sc->removed) {
      sc->ref = ref;
      return TRUE;
    }
  auto sc = std::make_shared<Subclass>();
  sc->proc = proc;
  sc->id = id;
  sc->ref = ref;
  w->subclasses.push_back(sc);
  // CallProcOf reads this count without the lock to decide whether there is a chain at all, so it
  // has to follow each change of the list.
  w->subclass_count.store(w->subclasses.size(), std::memory_order_release);
  return TRUE;
}

BOOL GetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR* ref) {
  auto w = Find(h);
  if (!w) return FALSE;
  std::lock_guard lock(S().mu);
  for (auto& sc : w->subclasses)
    if (sc->proc == proc && sc->id == id && !sc->removed) {
      if (ref) *ref = sc->ref;
      return TRUE;
    }
  return FALSE;
}

BOOL RemoveWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id) {
  auto w = Find(h);
  if (!w) return FALSE;
  std::lock_guard lock(S().mu);
  for (auto it = w->subclasses.begin(); it != w->subclasses.end(); ++it)
    if ((*it)->proc == proc && (*it)->id == id) {
      (*it)->removed = true;  // a chain running now skips it
      w->subclasses.erase(it);
      w->subclass_count.store(w->subclasses.size(), std::memory_order_release);
      return TRUE;
    }
  return FALSE;
}

// Negative indexes name fields; an index from zero up is a byte offset into the window's extra
// bytes.
LONG_PTR GetWindowLongPtrW(HWND h, int index) {
  auto w = Find(h);
  if (!w) return 0;
  std::lock_guard lock(S().mu);
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc.load());
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exstyle);
    case GWLP_USERDATA: return w->userdata;
    default:
      // The whole value has to fit: with 16 extra bytes and an 8-byte LONG_PTR, offsets 0 to 8 are
      // accepted. The offset need not be aligned, hence memcpy.
      if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

// Style changes take a path of their own because they send messages, which must not happen under
// the lock. A WM_STYLECHANGING handler can alter `new_style` through the pointer, and the altered
// value is what gets stored.
LONG_PTR SetWindowLongPtrW(HWND h, int index, LONG_PTR value) {
  auto w = Find(h);
  if (!w) return 0;
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    struct {
      DWORD old_style;
      DWORD new_style;
    } ss{static_cast<DWORD>(GetWindowLongPtrW(h, index)), static_cast<DWORD>(value)};
    WPARAM which = index == GWL_STYLE ? static_cast<WPARAM>(-16) : static_cast<WPARAM>(-20);
    SendMessageW(h, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&ss));
    {
      std::lock_guard lock(S().mu);
      if (index == GWL_STYLE)
        w->style = ss.new_style;
      else
        w->exstyle = ss.new_style;
    }
    SendMessageW(h, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&ss));
    return static_cast<LONG_PTR>(ss.old_style);
  }
  std::lock_guard lock(S().mu);
  LONG_PTR old = GetWindowLongPtrW(h, index);
  switch (index) {
    // Takes effect from the next message; a call already running keeps the procedure copied into
    // its frame.
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      // A window with a parent keeps its links unchanged here, and the call still returns the old
      // value.
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      break;
    case GWLP_ID: w->id = value; break;
    case GWLP_USERDATA: w->userdata = value; break;
    default:
      if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size())
        std::memcpy(w->extra.data() + index, &value, sizeof value);
      else
        return 0;
  }
  return old;
}

LONG GetWindowLongW(HWND h, int index) { return static_cast<LONG>(GetWindowLongPtrW(h, index)); }
LONG SetWindowLongW(HWND h, int index, LONG value) { return static_cast<LONG>(SetWindowLongPtrW(h, index, value)); }

int GetClassNameW(HWND h, LPWSTR out, int capacity) {
  auto w = Find(h);
  if (!w || !out || capacity <= 0) return 0;
  // One place is kept for the terminator: "Button" with a capacity of 4 gives "But" and returns 3.
  int n = std::min<int>(static_cast<int>(w->cls->name.size()), capacity - 1);
  std::wmemcpy(out, w->cls->name.data(), static_cast<std::size_t>(n));
  out[n] = 0;
  return n;
}

// A window without WS_CHILD reports its owner, so the result need not be a parent in the tree.
HWND GetParent(HWND h) {
  auto w = Find(h);
  if (!w) return nullptr;
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

// Moves the handle from one sibling list to the front, that is the top, of another; a null parent
// makes it top-level. Style bits, owner and rectangle stay as they are, and no message is sent.
HWND SetParent(HWND h, HWND parent) {
  auto w = Find(h);
  if (!w) return nullptr;
  if (parent && !Find(parent)) return nullptr;
  State& s = S();
  std::lock_guard lock(s.mu);
  HWND old = w->parent;
  if (old) {
    if (auto pw = Find(old)) std::erase(pw->children, h);
  } else {
    std::erase(s.toplevels, h);
  }
  w->parent = parent;
  if (parent)
    Find(parent)->children.insert(Find(parent)->children.begin(), h);
  else
    s.toplevels.insert(s.toplevels.begin(), h);
  return old;
}

// GA_PARENT gives the direct parent, other flags climb to the root. GA_ROOTOWNER then follows
// owner links, stopping at an owner that no longer exists.
HWND GetAncestor(HWND h, UINT flags) {
  auto w = Find(h);
  if (!w) return nullptr;
  if (flags == GA_PARENT) return w->parent;
  while (w->parent) w = Find(w->parent);
  if (flags == GA_ROOTOWNER)
    while (w->owner && Find(w->owner)) w = Find(w->owner);
  return w->hwnd;
}

HWND GetWindow(HWND h, UINT rel) {
  auto w = Find(h);
  if (!w) return nullptr;
  State& s = S();
  std::lock_guard lock(s.mu);
  if (rel == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (rel == GW_OWNER) return w->owner;
  const std::vector<HWND>* sib = &s.toplevels;
  if (w->parent) sib = &Find(w->parent)->children;
  if (sib->empty()) return nullptr;
  // A message-only window is in no sibling list, so the search can fail; next and previous then
  // give null.
  auto it = std::find(sib->begin(), sib->end(), h);
  switch (rel) {
    case GW_HWNDFIRST: return sib->front();
    case GW_HWNDLAST: return sib->back();
    case GW_HWNDNEXT: return (it == sib->end() || it + 1 == sib->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == sib->end() || it == sib->begin()) ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND h) {
  if (!h) {
    State& s = S();
    std::lock_guard lock(s.mu);
    return s.toplevels.empty() ? nullptr : s.toplevels.front();
  }
  return GetWindow(h, GW_CHILD);
}

// Looks at direct children only. If two share an id, the one nearer the top wins.
HWND GetDlgItem(HWND dlg, int id) {
  auto w = Find(dlg);
  if (!w) return nullptr;
  std::lock_guard lock(S().mu);
  for (HWND c : w->children)
    if (auto cw = Find(c); cw && static_cast<int>(cw->id) == id) return c;
  return nullptr;
}

int GetDlgCtrlID(HWND h) {
  auto w = Find(h);
  return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

// Unlike IsDescendant, a window is not its own child, and the climb ends at a window without
// WS_CHILD.
BOOL IsChild(HWND parent, HWND h) {
  auto w = Find(h);
  if (!w || !parent) return FALSE;
  while (w && (w->style & WS_CHILD) && w->parent) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

namespace {
// Visits a window before its children. The callback may destroy windows, so it works on a copy of
// the list, without the lock, and skips handles that are gone. One false from the callback ends
// the whole walk.
bool EnumDescendants(HWND parent, WNDENUMPROC fn, LPARAM lp) {
  std::vector<HWND> kids;
  if (auto w = Find(parent)) {
    std::lock_guard lock(S().mu);
    kids = w->children;
  }
  for (HWND c : kids) {
    if (!Find(c)) continue;
    if (!fn(c, lp)) return false;
    if (!EnumDescendants(c, fn, lp)) return false;
  }
  return true;
}

// A null class or text matches everything. Class names ignore case, while the text has to match
// exactly.
bool Matches(const Window& w, LPCWSTR cls, LPCWSTR text) {
  if (cls) {
    if (IS_INTRESOURCE(cls)) {
      if (FindClass(cls) != w.cls) return false;
    } else if (Lower(cls) != Lower(w.cls->name)) {
      return false;
    }
  }
  return !text || w.text == text;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp) {
  if (!fn) return FALSE;
  return EnumDescendants(parent, fn, lp) ? TRUE : FALSE;
}

// The search starts just behind `after`, so passing the previous result steps through the matches.
// If `after` is not among the siblings, nothing is found. A null parent and the desktop handle
// both mean the top-level windows.
HWND FindWindowExW(HWND parent, HWND after, LPCWSTR cls, LPCWSTR text) {
  ShellWindowsEnsure();
  State& s = S();
  std::lock_guard lock(s.mu);
  std::vector<HWND> list;
  if (parent && parent != GetDesktopWindow()) {
    auto pw = Find(parent);
    if (!pw) return nullptr;
    list = pw->children;
  } else {
    list = s.toplevels;
  }
  auto it = list.begin();
  if (after) {
    it = std::find(list.begin(), list.end(), after);
    if (it == list.end()) return nullptr;
    ++it;
  }
  for (; it != list.end(); ++it)
    if (auto w = Find(*it); w && Matches(*w, cls, text)) return *it;
  return nullptr;
}

HWND FindWindowW(LPCWSTR cls, LPCWSTR text) { return FindWindowExW(nullptr, nullptr, cls, text); }

DWORD GetWindowThreadProcessId(HWND h, DWORD* pid) {
  auto w = Find(h);
  if (!w) return 0;
  // Handles resolve in this process's own table, so the process id is the current one.
  if (pid) *pid = static_cast<DWORD>(::getpid());
  return static_cast<DWORD>(w->tid);
}

BOOL SetPropW(HWND h, LPCWSTR name, HANDLE value) {
  auto w = Find(h);
  if (!w || !name) return FALSE;
  std::lock_guard lock(S().mu);
  // An integer name is stored as "#" and its number: 42 becomes "#42", the same entry as the
  // string "#42". Other names are stored in lower case.
  w->props[IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name)) : Lower(name)] = value;
  return TRUE;
}

HANDLE GetPropW(HWND h, LPCWSTR name) {
  auto w = Find(h);
  if (!w || !name) return nullptr;
  std::lock_guard lock(S().mu);
  auto it = w->props.find(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name))
                                               : Lower(name));
  // A property set to null looks the same as one that was not set.
  return it == w->props.end() ? nullptr : it->second;
}

// Forgets the entry and hands the value back; the handle itself is not closed.
HANDLE RemovePropW(HWND h, LPCWSTR name) {
  auto w = Find(h);
  if (!w || !name) return nullptr;
  std::lock_guard lock(S().mu);
  auto key = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name)) : Lower(name);
  auto it = w->props.find(key);
  if (it == w->props.end()) return nullptr;
  HANDLE v = it->second;
  w->props.erase(it);
  return v;
}

HWND GetDesktopWindow() {
  // The desktop is the root of the tree, not a window of its own; a fixed non-null handle
  // lets callers pass it where the platform accepts it.
  return reinterpret_cast<HWND>(0x10);
}
