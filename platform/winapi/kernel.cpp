// Kernel objects that message loops wait on beside their queue: events, threads started with
// _beginthreadex (signalled when they end) and the waits on them, including
// MsgWaitForMultipleObjects with handles.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/runtime/executor.h"
#include "platform/winapi/internal/state.h"

using namespace platform::winapi::internal;

namespace {

// One waitable object: signalled or not, with a descriptor that is readable while signalled so
// that waits can poll it beside the thread's queue.
struct KObject {
  bool manual = true;
  bool signaled = false;
  int fd = -1;
  DWORD exit_code = 0x103;  // STILL_ACTIVE, for threads
  std::wstring name;
  KObject() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~KObject() {
    if (fd >= 0) ::close(fd);
  }
  KObject(const KObject&) = delete;
  KObject& operator=(const KObject&) = delete;
  // Both under Mu().
  void Signal() {
    signaled = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
  }
  void Reset() {
    signaled = false;
    std::uint64_t v;
    [[maybe_unused]] auto n = ::read(fd, &v, sizeof v);
  }
};

std::mutex& Mu() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<std::uintptr_t, std::shared_ptr<KObject>>& Table() {
  static auto* t = new std::map<std::uintptr_t, std::shared_ptr<KObject>>;
  return *t;
}
std::uintptr_t g_next = 0x40000;

HANDLE Add(std::shared_ptr<KObject> o) {
  std::lock_guard lock(Mu());
  const auto h = g_next;
  g_next += 4;
  Table()[h] = std::move(o);
  return reinterpret_cast<HANDLE>(h);
}

std::shared_ptr<KObject> Get(HANDLE h) {
  std::lock_guard lock(Mu());
  auto it = Table().find(reinterpret_cast<std::uintptr_t>(h));
  return it == Table().end() ? nullptr : it->second;
}

// Takes the signal when it is there (auto-reset objects are consumed); under Mu().
bool TryTake(KObject& o) {
  if (!o.signaled) return false;
  if (!o.manual) o.Reset();
  return true;
}

// The index of the object that satisfied the wait (all: 0 once every one was taken), or -1.
int TryWait(const std::vector<std::shared_ptr<KObject>>& objs, bool all) {
  std::lock_guard lock(Mu());
  if (all) {
    for (auto& o : objs)
      if (!o->signaled) return -1;
    for (auto& o : objs) TryTake(*o);
    return 0;
  }
  for (std::size_t i = 0; i < objs.size(); ++i)
    if (TryTake(*objs[i])) return static_cast<int>(i);
  return -1;
}

// Waits until an object (or the queue, when given) is signalled or ms passes; WAIT_* codes.
DWORD Wait(const std::vector<std::shared_ptr<KObject>>& objs, bool all, DWORD ms,
           const std::shared_ptr<Queue>& queue) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
  for (;;) {
    const int got = TryWait(objs, all);
    if (got >= 0) return WAIT_OBJECT_0 + static_cast<DWORD>(got);
    if (queue) {
      if (platform::runtime::Executor::Main().is_main_thread())
        platform::runtime::Executor::Main().run_pending();
      MSG m;
      if (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE))
        return WAIT_OBJECT_0 + static_cast<DWORD>(objs.size());
    }
    int left = -1;
    if (ms != INFINITE) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return WAIT_TIMEOUT;
      left =
          static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1;
    }
    std::vector<pollfd> fds;
    for (auto& o : objs) fds.push_back(pollfd{o->fd, POLLIN, 0});
    if (queue) fds.push_back(pollfd{queue->eventfd, POLLIN, 0});
    // Short slices: a wait for all objects polls until every one is signalled together.
    const int slice = all ? 10 : left;
    if (::poll(fds.data(), fds.size(), left < 0 ? slice : (slice < 0 ? left : std::min(slice, left))) > 0 &&
        queue && (fds.back().revents & POLLIN))
      queue->Drain();
  }
}

}  // namespace

HANDLE CreateEventW(void*, BOOL manual_reset, BOOL initial, LPCWSTR name) {
  if (name && *name) {
    // A named event is one object per process.
    std::lock_guard lock(Mu());
    for (auto& [h, o] : Table())
      if (o->name == name) return reinterpret_cast<HANDLE>(h);
  }
  auto o = std::make_shared<KObject>();
  o->manual = manual_reset != FALSE;
  if (name) o->name = name;
  if (initial) o->Signal();
  return Add(std::move(o));
}

BOOL SetEvent(HANDLE h) {
  auto o = Get(h);
  if (!o) return FALSE;
  std::lock_guard lock(Mu());
  o->Signal();
  return TRUE;
}

BOOL ResetEvent(HANDLE h) {
  auto o = Get(h);
  if (!o) return FALSE;
  std::lock_guard lock(Mu());
  o->Reset();
  return TRUE;
}

BOOL CloseHandle(HANDLE h) {
  std::lock_guard lock(Mu());
  return Table().erase(reinterpret_cast<std::uintptr_t>(h)) ? TRUE : FALSE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL all, DWORD ms) {
  std::vector<std::shared_ptr<KObject>> objs;
  for (DWORD i = 0; i < count; ++i) {
    auto o = handles ? Get(handles[i]) : nullptr;
    if (!o) return WAIT_FAILED;
    objs.push_back(std::move(o));
  }
  if (objs.empty()) return WAIT_FAILED;
  return Wait(objs, all != FALSE, ms, nullptr);
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjects(1, &h, FALSE, ms); }

std::uintptr_t _beginthreadex(void*, unsigned, unsigned (*start)(void*), void* arg, unsigned, unsigned* id) {
  if (!start) return 0;
  auto o = std::make_shared<KObject>();
  HANDLE h = Add(o);
  auto started = std::make_shared<std::promise<unsigned>>();
  auto tid = started->get_future();
  std::thread([o, start, arg, started] {
    started->set_value(static_cast<unsigned>(GetCurrentThreadId()));
    const unsigned code = start(arg);
    std::lock_guard lock(Mu());
    o->exit_code = code;
    o->Signal();
  }).detach();
  const unsigned t = tid.get();
  if (id) *id = t;
  return reinterpret_cast<std::uintptr_t>(h);
}

BOOL GetExitCodeThread(HANDLE h, DWORD* code) {
  auto o = Get(h);
  if (!o || !code) return FALSE;
  std::lock_guard lock(Mu());
  *code = o->exit_code;
  return TRUE;
}

namespace platform::winapi::internal {
DWORD MsgWaitOnHandles(DWORD count, const HANDLE* handles, BOOL all, DWORD ms) {
  std::vector<std::shared_ptr<KObject>> objs;
  for (DWORD i = 0; i < count; ++i) {
    auto o = handles ? Get(handles[i]) : nullptr;
    if (!o) return WAIT_FAILED;
    objs.push_back(std::move(o));
  }
  auto q = CurrentQueue();
  ++q->loop_depth;
  const DWORD r = Wait(objs, all != FALSE, ms, q);
  --q->loop_depth;
  return r;
}
}  // namespace platform::winapi::internal
