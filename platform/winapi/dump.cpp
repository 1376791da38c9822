// Observation of the window tree: the stable text dump, the top-level list and live counts.
#include <atomic>
#include <sstream>

#include "platform/base/text.h"
#include "platform/winapi/internal/state.h"

using namespace platform::winapi::internal;

namespace {

// Writes h and then its children, two spaces deeper per level, in the order of the children list.
// A child shown at depth 1 might read: "Button" id=1 "OK" (10,10,85,33) visible enabled. The
// rectangle is the stored one, so a child's numbers count from its parent's client area, not from
// the screen. A handle that Find no longer knows prints nothing.
void DumpOne(std::ostringstream& out, HWND h, int depth) {
  auto w = Find(h);
  if (!w) return;
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << '"' << platform::ToUtf8(w->cls->name) << '"';
  if (w->style & WS_CHILD) out << " id=" << w->id;
  // One line per window: line breaks of a multi-line text are written as \r and \n.
  std::string text = platform::ToUtf8(w->text), shown;
  for (char ch : text)
    shown += ch == '\r' ? std::string("\\r") : ch == '\n' ? std::string("\\n") : std::string(1, ch);
  out << " \"" << shown << "\" (" << w->rect.left << ',' << w->rect.top << ',' << w->rect.right << ','
      << w->rect.bottom << ')';
  out << ((w->style & WS_VISIBLE) ? " visible" : " hidden");
  out << ((w->style & WS_DISABLED) ? " disabled" : " enabled");
  out << '\n';
  for (HWND c : w->children) DumpOne(out, c, depth + 1);
}

}  // namespace

namespace platform::winapi {

// Lists the timers of the calling thread's queue only; LiveCounts counts those of all queues.
std::vector<TimerInfo> Timers() {
  std::vector<TimerInfo> out;
  auto q = CurrentQueue();
  std::lock_guard lock(S().mu);
  for (const auto& t : S().timers)
    if (t->queue == q) out.push_back(TimerInfo{t->hwnd, t->id, t->period_ms, t->proc != nullptr});
  return out;
}

std::vector<HWND> TopLevelWindows() {
  State& s = S();
  std::lock_guard lock(s.mu);
  std::vector<HWND> out;
  // Handles that no longer resolve and windows without a queue are left out, so DumpTree(nullptr)
  // doesn't show them either.
  for (HWND t : s.toplevels)
    if (auto w = Find(t); w && w->queue) out.push_back(t);
  return out;
}

std::string DumpTree(HWND root) {
  State& s = S();
  std::lock_guard lock(s.mu);
  std::ostringstream out;
  if (root) {
    DumpOne(out, root, 0);
  } else {
    // TopLevelWindows locks mu again while this function holds it, so mu must allow one thread to
    // lock it repeatedly.
    for (HWND t : TopLevelWindows()) DumpOne(out, t, 0);
  }
  return out.str();
}

std::string DumpQueues() {
  State& s = S();
  std::lock_guard lock(s.mu);
  std::ostringstream out;
  for (auto& [tid, weak] : s.queues) {
    // The map holds weak references: a queue that is already gone is skipped.
    auto q = weak.lock();
    if (!q) continue;
    std::size_t timers = 0;
    for (auto& t : s.timers) timers += t->queue == q;
    out << "thread " << tid << ": " << q->sent.size() << " sent, " << q->posted.size() << " posted, "
        << q->input.size() << " input, " << timers << " timers, " << q->hooks.size() << " hooks"
        << (q->quit ? ", quit" : "") << '\n';
  }
  return out.str();
}

namespace {
std::atomic<std::size_t (*)()> g_gdi_counter{nullptr};
}  // namespace

void SetGdiObjectCounter(std::size_t (*counter)()) { g_gdi_counter = counter; }

Counts LiveCounts() {
  Counts c;
  // Called before mu is taken, so the counter runs without this lock. With no counter set,
  // gdi_objects keeps its initial value.
  if (auto counter = g_gdi_counter.load()) c.gdi_objects = counter();
  State& s = S();
  std::lock_guard lock(s.mu);
  for (auto& [k, w] : s.windows)
    if (w->queue && !w->uncounted) ++c.windows;
  c.timers = s.timers.size();
  for (auto& [tid, weak] : s.queues)
    if (auto q = weak.lock()) c.hooks += q->hooks.size();
  return c;
}

// Affects LiveCounts alone; the window still appears in DumpTree.
void ExcludeFromLiveCounts(HWND h) {
  if (auto w = Find(h)) {
    std::lock_guard lock(S().mu);
    w->uncounted = true;
  }
}

}  // namespace platform::winapi
