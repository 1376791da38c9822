// The calibration member of a study controller: the owner of the study's background task
// group. Tasks see the closing flag; destruction sets it, cancels the group and waits, so no
// task outlives the study it works for.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include <tbb/task_group.h>

#include "study/fileio/project_settings.h"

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

  /// The measurement file and how it is placed, kept in the study's "Calibration" node.
  struct Measurement {
    double extent = 0;  ///< used only when 0 < extent < the largest double
    double fileOffset = 0;
    std::wstring experimentFile;
    double baseOffset = 0;
  };
  Measurement measurement;
  /// The "Calibration" node of the study settings.
  CZNQProjectSettings SaveSettings() const;
  /// Reads a "Calibration" node into out; false (out unchanged) when a key is missing or a
  /// value is not finite. An extent outside (0, largest double) reads as 0 (not used).
  static bool ReadSettings(const CZNQProjectSettings& node, Measurement& out);

 private:
  std::atomic<bool> m_closing{false};
  tbb::task_group m_tasks;
};
