/*
 * Implements a re-entrant lock from a mutex, a condition variable, an owner id and a depth count,
 * so the holding thread can enter again without blocking. The mutex is held just while that state
 * is read or changed, not for as long as the section is held. Depth zero means free, and reaching
 * it wakes the waiters.
 */
#include "topology/critical_section.h"

void CZNQCriticalSection::Lock(boost::shared_ptr<CZNQCriticalSectionLock>& lock) {
  Enter();
  // If the pointer was the sole owner of an earlier lock on this section, that lock leaves after
  // the new entry, so the depth goes 1, 2, 1 and the section is not let go in between.
  lock.reset(new CZNQCriticalSectionLock(*this));
}

bool CZNQCriticalSection::TryLock(boost::shared_ptr<CZNQCriticalSectionLock>& lock) {
  if (!TryEnter()) return false;
  lock.reset(new CZNQCriticalSectionLock(*this));
  return true;
}

bool CZNQCriticalSection::HeldByThisThread() const {
  std::lock_guard<std::mutex> l(m_);
  return depth_ > 0 && owner_ == std::this_thread::get_id();
}

void CZNQCriticalSection::Enter() {
  std::unique_lock<std::mutex> l(m_);
  const auto me = std::this_thread::get_id();
  cv_.wait(l, [&] { return depth_ == 0 || owner_ == me; });
  owner_ = me;
  ++depth_;
}

bool CZNQCriticalSection::TryEnter() {
  std::lock_guard<std::mutex> l(m_);
  const auto me = std::this_thread::get_id();
  if (depth_ > 0 && owner_ != me) return false;
  owner_ = me;
  ++depth_;
  return true;
}

void CZNQCriticalSection::Leave() {
  std::lock_guard<std::mutex> l(m_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    cv_.notify_all();
  }
}

int CZNQCriticalSection::LeaveAll() {
  std::lock_guard<std::mutex> l(m_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return 0;
  const int depth = depth_;
  depth_ = 0;
  owner_ = std::thread::id();
  cv_.notify_all();
  return depth;
}

void CZNQCriticalSection::EnterAgain(int depth) {
  if (depth <= 0) return;
  std::unique_lock<std::mutex> l(m_);
  const auto me = std::this_thread::get_id();
  cv_.wait(l, [&] { return depth_ == 0 || owner_ == me; });
  owner_ = me;
  depth_ += depth;
}
