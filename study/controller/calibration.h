// The calibration member of a study controller: the owner of the study's background task
// group. Tasks see the closing flag; destruction sets it, cancels the group and waits, so no
// task outlives the study it works for.
#pragma once

#include <atomic>
#include <functional>

#include <tbb/task_group.h>

class CCalibration {
 public:
  CCalibration();
  /// Sets the closing flag, cancels the group and waits until every task has finished.
  ~CCalibration();
  CCalibration(const CCalibration&) = delete;
  CCalibration& operator=(const CCalibration&) = delete;

  /// Runs task in the group; nothing once closing. The task may read IsClosing to stop early.
  void RunTask(std::function<void()> task);
  bool IsClosing() const { return m_closing.load(); }
  /// Waits for the tasks started so far.
  void Wait();

  /// The measurement time the host project gives (0 until set).
  double measurementTime = 0.0;

 private:
  std::atomic<bool> m_closing{false};
  tbb::task_group m_tasks;
};
