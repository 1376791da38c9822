// The adapter's re-entrant critical section: one per library, held while a filled lock pointer
// lives. A holder can step out of it completely for a call that must not run inside it (the
// product core's callbacks) and come back at the same depth.
#pragma once

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CZNQCriticalSectionLock;

class CZNQCriticalSection {
 public:
  /// Takes the section (again, when this thread holds it); released with the lock pointer.
  void Lock(boost::shared_ptr<CZNQCriticalSectionLock>& lock);
  /// Takes it only when free or held by this thread; false otherwise.
  bool TryLock(boost::shared_ptr<CZNQCriticalSectionLock>& lock);
  /// True when the calling thread holds the section.
  bool HeldByThisThread() const;

  void Enter();
  bool TryEnter();
  void Leave();
  /// Leaves completely and returns the depth left behind (0 when not held by this thread).
  int LeaveAll();
  /// Re-enters to a depth LeaveAll returned.
  void EnterAgain(int depth);

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::thread::id owner_;
  int depth_ = 0;
};

class CZNQCriticalSectionLock {
 public:
  explicit CZNQCriticalSectionLock(CZNQCriticalSection& s) : s_(s) {}
  ~CZNQCriticalSectionLock() { s_.Leave(); }
  CZNQCriticalSectionLock(const CZNQCriticalSectionLock&) = delete;
  CZNQCriticalSectionLock& operator=(const CZNQCriticalSectionLock&) = delete;

 private:
  CZNQCriticalSection& s_;
};

/// Steps out of the section for its lifetime (a callback into the caller), then back in.
class CriticalSectionExit {
 public:
  explicit CriticalSectionExit(CZNQCriticalSection& s) : s_(s), depth_(s.LeaveAll()) {}
  ~CriticalSectionExit() { s_.EnterAgain(depth_); }
  CriticalSectionExit(const CriticalSectionExit&) = delete;
  CriticalSectionExit& operator=(const CriticalSectionExit&) = delete;

 private:
  CZNQCriticalSection& s_;
  int depth_;
};
